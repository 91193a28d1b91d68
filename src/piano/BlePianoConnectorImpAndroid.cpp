/*
 * Turns connector commands into JNI calls on one Java object. The constructor creates that object
 * and then looks up each method once, so that a command later needs no lookup, just its stored
 * descriptor and connector_. Failures are absorbed at this stage: a null object or an empty
 * descriptor stays in its member, and the calls made with it do nothing. The operations therefore
 * have no checks of their own.
 */
#include "piano/BlePianoConnectorImpAndroid.h"

#include "engine/base/Log.h"
#include "host/JavaHostContract.h"

using engine::JniHelper;
using engine::JniMethodInfo;

namespace {

// Leaves `info` empty when the method is missing.
void lookUp(JniMethodInfo& info, const JavaHost::Method& method) {
    // The result of findMethod is ignored on purpose: the state of `info` itself tells later calls
    // whether the method exists.
    JniHelper::findMethod(info, method.className, method.name, method.signature);
}

}  // namespace

BlePianoConnectorImp* createBlePianoConnectorImp() { return new BlePianoConnectorImpAndroid(); }

// Runs the Java no-argument constructor and returns a reference that outlives the current JNI
// call. The caller owns the result. Null means the class or constructor was not found, or that
// construction failed.
jobject BlePianoConnectorImpAndroid::getJConnector() {
    const JavaHost::Method& init = JavaHost::kPianoConnectorInit;
    JniMethodInfo info;
    if (!JniHelper::findMethod(info, init.className, init.name, init.signature)) return nullptr;
    jobject local = info.env->NewObject(info.classRef, info.method);
    // A Java constructor that throws leaves an exception pending, and NewGlobalRef may not be
    // called in that state, so the exception is dealt with first. The null test covers an
    // allocation that gave no object.
    if (JniHelper::clearException(info.env, true) || local == nullptr) {
        if (local != nullptr) info.env->DeleteLocalRef(local);
        return nullptr;
    }
    // A local reference ends when the native call returns to Java, while connector_ is used by
    // much later commands. The global reference is taken before the local one is released, so the
    // object stays reachable throughout.
    jobject global = info.env->NewGlobalRef(local);
    info.env->DeleteLocalRef(local);
    return global;
}

// The lookups go on even when getJConnector() returned null. Each descriptor stands alone, so one
// missing method disables that operation and leaves the others working.
BlePianoConnectorImpAndroid::BlePianoConnectorImpAndroid() : connector_(getJConnector()) {
    lookUp(scan_, JavaHost::kPianoScan);
    lookUp(disconnecte_, JavaHost::kPianoDisconnecte);
    lookUp(pause_, JavaHost::kPianoPause);
    lookUp(autoConnect_, JavaHost::kPianoAutoConnect);
    lookUp(autoDisconnect_, JavaHost::kPianoAutoDisconnect);
    lookUp(resume_, JavaHost::kPianoResume);
    lookUp(isConnected_, JavaHost::kPianoIsConnected);
    lookUp(standardWaterflowLightOnTime_, JavaHost::kPianoStandardWaterflowLightOnTime);
    lookUp(getTotalKeyNum_, JavaHost::kPianoGetTotalKeyNum);
    lookUp(getPitchValue_, JavaHost::kPianoGetPitchValue);
    lookUp(getModValue_, JavaHost::kPianoGetModValue);
    lookUp(writeAllLightOn_, JavaHost::kPianoWriteAllLightOn);
    lookUp(writeLightOn_, JavaHost::kPianoWriteLightOn);
}

// JniHelper::call makes no call for an empty descriptor or a null object and
// returns the result type's zero.

void BlePianoConnectorImpAndroid::bleAndroidStart() {
    engine::log("start with handler");
    JniHelper::call(scan_, connector_);
    engine::log("start");
}

void BlePianoConnectorImpAndroid::bleAndroidStop() {
    engine::log("stop");
    JniHelper::call(disconnecte_, connector_);
}

void BlePianoConnectorImpAndroid::bleAndroidPause() {
    engine::log("pause");
    JniHelper::call(pause_, connector_);
}

void BlePianoConnectorImpAndroid::bleAndroidResume() {
    engine::log("resume");
    JniHelper::call(resume_, connector_);
}

void BlePianoConnectorImpAndroid::bleAndroidAutoConnect() {
    engine::log("autoConnect");
    JniHelper::call(autoConnect_, connector_);
}

void BlePianoConnectorImpAndroid::bleAndroidAutoDisconnect() {
    engine::log("autoDisconnect");
    JniHelper::call(autoDisconnect_, connector_);
}

bool BlePianoConnectorImpAndroid::bleAndroidIsConnected() { return JniHelper::call<bool>(isConnected_, connector_); }

float BlePianoConnectorImpAndroid::bleAndroidStandardWaterflowLightOnTime() {
    return JniHelper::call<float>(standardWaterflowLightOnTime_, connector_);
}

int BlePianoConnectorImpAndroid::readTotalKeyNum() { return JniHelper::call<int>(getTotalKeyNum_, connector_); }

void BlePianoConnectorImpAndroid::readPitchValue() { JniHelper::call(getPitchValue_, connector_); }

void BlePianoConnectorImpAndroid::readModValue() { JniHelper::call(getModValue_, connector_); }

void BlePianoConnectorImpAndroid::bleAndroidWriteAllLightOn(bool on) {
    engine::log("allight on %d", on ? 1 : 0);
    JniHelper::call(writeAllLightOn_, connector_, on);
}

void BlePianoConnectorImpAndroid::bleAndroidWriteLightOn(int key, bool on) {
    engine::log("alllight on %d:%d", key, on ? 1 : 0);
    JniHelper::call(writeLightOn_, connector_, key, on);
}
