// The piano's events from the host: each acts only when the connector already
// exists, and never creates it.

#include <jni.h>

#include "piano/BlePianoConnector.h"

extern "C" {

JNIEXPORT void JNICALL Java_com_lumo_blepiano_PianoConnector_onConnected(JNIEnv*, jobject) {
    if (BlePianoConnector* connector = BlePianoConnector::existingInstance()) connector->pianoConnected();
}

JNIEXPORT void JNICALL Java_com_lumo_blepiano_PianoConnector_onDisconnected(JNIEnv*, jobject, jint error) {
    if (BlePianoConnector* connector = BlePianoConnector::existingInstance()) {
        connector->pianoDisconnected(static_cast<BlePianoErrorType>(error));
    }
}

JNIEXPORT void JNICALL Java_com_lumo_blepiano_PianoDevice_onCommand(JNIEnv*, jobject, jint a, jint b, jint c) {
    if (BlePianoConnector* connector = BlePianoConnector::existingInstance()) {
        connector->pianoCommand(static_cast<unsigned>(a), static_cast<unsigned>(b), static_cast<unsigned>(c));
    }
}

}  // extern "C"
