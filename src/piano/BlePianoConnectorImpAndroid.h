#pragma once
// The connector's platform implementation on Android: one Java
// "com/lumo/blepiano/PianoConnector" object, made at construction and kept by
// a global reference for the rest of the process, and one method call on it
// per connector command. A method the Java class lacks is never called: its
// operation returns false, 0 or 0.0. Without the class or its no-argument
// constructor every operation behaves so. Nothing is reported.
// The piano's events come back through the JNI entry points of src/host/.
// Main thread only: each method descriptor holds that thread's JNIEnv.

#include <jni.h>

#include "engine/platform/jni/JniHelper.h"
#include "piano/BlePianoConnectorImp.h"

class BlePianoConnectorImpAndroid : public BlePianoConnectorImp {
public:
    BlePianoConnectorImpAndroid();
    // Never destroyed while the process runs; the global reference is kept.
    ~BlePianoConnectorImpAndroid() override = default;

    // A new Java piano object as a global reference, or null.
    static jobject getJConnector();

    void bleAndroidStart();  // logs "start with handler", then "start"
    void bleAndroidStop();
    void bleAndroidPause();
    void bleAndroidResume();
    void bleAndroidAutoConnect();
    void bleAndroidAutoDisconnect();
    bool bleAndroidIsConnected();
    float bleAndroidStandardWaterflowLightOnTime();
    void bleAndroidWriteAllLightOn(bool on);
    void bleAndroidWriteLightOn(int key, bool on);

    // BlePianoConnectorImp
    void start() override { bleAndroidStart(); }
    void stop() override { bleAndroidStop(); }
    void pause() override { bleAndroidPause(); }
    void resume() override { bleAndroidResume(); }
    void autoConnect() override { bleAndroidAutoConnect(); }
    void autoDisconnect() override { bleAndroidAutoDisconnect(); }
    bool isConnected() override { return bleAndroidIsConnected(); }
    float standardWaterflowLightOnTime() override { return bleAndroidStandardWaterflowLightOnTime(); }
    int readTotalKeyNum() override;
    void readPitchValue() override;
    void readModValue() override;
    void writeAllLightOn(bool on) override { bleAndroidWriteAllLightOn(on); }
    void writeLightOn(int key, bool on) override { bleAndroidWriteLightOn(key, on); }

private:
    jobject connector_ = nullptr;  // global reference, never deleted
    engine::JniMethodInfo scan_;
    engine::JniMethodInfo disconnecte_;
    engine::JniMethodInfo resume_;
    engine::JniMethodInfo pause_;
    engine::JniMethodInfo autoConnect_;
    engine::JniMethodInfo autoDisconnect_;
    engine::JniMethodInfo isConnected_;
    engine::JniMethodInfo standardWaterflowLightOnTime_;
    engine::JniMethodInfo getTotalKeyNum_;
    engine::JniMethodInfo getPitchValue_;
    engine::JniMethodInfo getModValue_;
    engine::JniMethodInfo writeAllLightOn_;
    engine::JniMethodInfo writeLightOn_;
};
