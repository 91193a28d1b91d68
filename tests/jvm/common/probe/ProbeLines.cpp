/*
 * Copies lines of text into a new Java String array, and for take also empties the source list, so
 * the next take reports only new lines.
 */
#include "tests/jvm/common/probe/ProbeLines.h"

#include <cstddef>

#include "engine/platform/jni/JniHelper.h"

namespace probe {

jobjectArray toJava(JNIEnv* env, const std::vector<std::string>& lines) {
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(lines.size()), stringClass, nullptr);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        jstring s = engine::JniHelper::newString(env, lines[i]);
        env->SetObjectArrayElement(array, static_cast<jsize>(i), s);
        // The array keeps the string alive, so its local reference can go at once; otherwise a
        // long list could fill the local reference table.
        env->DeleteLocalRef(s);
    }
    env->DeleteLocalRef(stringClass);
    return array;
}

jobjectArray take(JNIEnv* env, std::vector<std::string>& lines) {
    jobjectArray array = toJava(env, lines);
    lines.clear();
    return array;
}

}  // namespace probe
