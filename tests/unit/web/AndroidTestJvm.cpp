/*
 * Starts one JVM inside the test process and reaches the Java host classes through the engine's
 * JNI helper. The first androidTestEnv() call creates the VM and hands it to the helper, and the
 * later lookups of static Java methods go through that same helper. answerNextStartWith() makes
 * that call itself, while takeHostCalls() and setNextHostId() expect it to have happened already.
 */
#include "AndroidTestJvm.h"

#include "engine/platform/jni/JniHelper.h"
#include "web/QVHTTPRequestImplAndroid.h"

namespace webtest {

JNIEnv* androidTestEnv() {
    // The static's initializer runs once, so a failed creation is remembered as null and later
    // calls don't try again.
    static JavaVM* vm = []() -> JavaVM* {
        // The option below points into this string's buffer, so the string has to stay alive until
        // JNI_CreateJavaVM returns.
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

void answerNextStartWith(const std::string& json) {
    JNIEnv* env = androidTestEnv();
    // A test program is no library the JVM searches for natives: bind them.
    static const bool bound = [env] {
        jclass helper = env->FindClass("com/orbelune/jni/NativeHelper");
        if (helper == nullptr) return false;
        JNINativeMethod methods[] = {
            {const_cast<char*>("onRequestSuccess"),
             const_cast<char*>("(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V"),
             reinterpret_cast<void*>(&Java_com_orbelune_jni_NativeHelper_onRequestSuccess)},
            {const_cast<char*>("onRequestFailed"), const_cast<char*>("(ILjava/lang/String;Ljava/lang/String;I)V"),
             reinterpret_cast<void*>(&Java_com_orbelune_jni_NativeHelper_onRequestFailed)},
        };
        // Registering ties the two Java natives to the C++ entry points by name and signature, so
        // a signature that differs from the Java declaration makes this fail and leaves bound
        // false.
        const bool ok = env->RegisterNatives(helper, methods, 2) == JNI_OK;
        env->DeleteLocalRef(helper);
        return ok;
    }();
    engine::JniMethodInfo answer;
    if (bound && engine::JniHelper::findStaticMethod(answer, "com/orbelune/jni/JniHelper", "answerNextStartWith",
                                                     "(Ljava/lang/String;)V")) {
        engine::JniHelper::callStatic(answer, json);
    }
}

}  // namespace webtest
