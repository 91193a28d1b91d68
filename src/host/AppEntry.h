#pragma once
// The library's start-up entry function. The engine's Android glue calls it
// once, with the calling thread's JNI environment, before the GL view exists:
// it writes its name to the Android log under the tag "main" and creates the
// application object (createApplication()).

#include <jni.h>

void viduv_app_init(JNIEnv* env);
