// Library load: the engine's JNI helper keeps the VM (and the loading
// thread's class loader, for class lookups from other threads).

#include <jni.h>

#include "engine/platform/jni/JniHelper.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved) {
    (void)reserved;
    engine::JniHelper::setJavaVM(vm);
    return JNI_VERSION_1_6;
}
