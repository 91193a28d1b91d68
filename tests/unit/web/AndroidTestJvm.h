#pragma once
// The one JVM of an Android-path test program, with the class path the build
// gave it (the recording host classes, or none), handed to the engine's JNI
// helper as JNI_OnLoad would. Null when no JVM could be made.

#include <jni.h>

#include <string>

namespace webtest {

JNIEnv* androidTestEnv();

// The recording host's calls since the last take, one per line.
std::string takeHostCalls();
void setNextHostId(int id);
// The recording host's next GET answers with `json` inside the start call,
// through NativeHelper (whose natives this binds to the entry points).
void answerNextStartWith(const std::string& json);

}  // namespace webtest
