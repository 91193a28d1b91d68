#include "AndroidTestJvm.h"

#include "engine/platform/jni/JniHelper.h"

namespace webtest {

JNIEnv* androidTestEnv() {
    static JavaVM* vm = []() -> JavaVM* {
        std::string classPath = std::string("-Djava.class.path=") + VIDUV_WEB_HOST_CLASSES;
        JavaVMOption options[] = {{classPath.data(), nullptr}, {const_cast<char*>("-Xcheck:jni"), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 2;
        args.options = options;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK) return nullptr;
        engine::JniHelper::setJavaVM(created);
        return created;
    }();
    return vm != nullptr ? engine::JniHelper::getEnv() : nullptr;
}

std::string takeHostCalls() {
    engine::JniMethodInfo take;
    if (!engine::JniHelper::findStaticMethod(take, "com/orbelune/jni/JniHelper", "takeCalls", "()Ljava/lang/String;")) {
        return "<no recording host>";
    }
    return engine::JniHelper::callStatic<std::string>(take);
}

void setNextHostId(int id) {
    engine::JniMethodInfo set;
    if (engine::JniHelper::findStaticMethod(set, "com/orbelune/jni/JniHelper", "setNextId", "(I)V")) {
        engine::JniHelper::callStatic(set, id);
    }
}

}  // namespace webtest
