#pragma once
// Lines of text the test probes hand to their Java side as String[].

#include <jni.h>

#include <string>
#include <vector>

namespace probe {

// The lines as a new Java String[] (a local reference for the caller).
jobjectArray toJava(JNIEnv* env, const std::vector<std::string>& lines);
// The same, and `lines` is empty again.
jobjectArray take(JNIEnv* env, std::vector<std::string>& lines);

}  // namespace probe
