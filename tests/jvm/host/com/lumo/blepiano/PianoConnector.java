package com.lumo.blepiano;

import com.cindraval.viduv.test.Recorder;

// The host's Bluetooth LE piano link as the native side sees it: every method
// of the contract records its call; the answers come from the static fields.
public class PianoConnector {
    public static boolean connectedAnswer = false;
    public static float waterflowAnswer = 0f;
    public static int totalKeysAnswer = 0;

    public PianoConnector() { Recorder.record("PianoConnector.<init>"); }

    public void scan() { Recorder.record("PianoConnector.scan"); }
    public void disconnecte() { Recorder.record("PianoConnector.disconnecte"); }
    public void pause() { Recorder.record("PianoConnector.pause"); }
    public void resume() { Recorder.record("PianoConnector.resume"); }
    public void autoConnect() { Recorder.record("PianoConnector.autoConnect"); }
    public void autoDisconnect() { Recorder.record("PianoConnector.autoDisconnect"); }
    public void getPitchValue() { Recorder.record("PianoConnector.getPitchValue"); }
    public void getModValue() { Recorder.record("PianoConnector.getModValue"); }

    public boolean isConnected() {
        Recorder.record("PianoConnector.isConnected");
        return connectedAnswer;
    }

    public float standardWaterflowLightOnTime() {
        Recorder.record("PianoConnector.standardWaterflowLightOnTime");
        return waterflowAnswer;
    }

    public int getTotalKeyNum() {
        Recorder.record("PianoConnector.getTotalKeyNum");
        return totalKeysAnswer;
    }

    public void writeAllLightOn(boolean on) { Recorder.record("PianoConnector.writeAllLightOn " + on); }
    public void writeLightOn(int key, boolean on) { Recorder.record("PianoConnector.writeLightOn " + key + " " + on); }

    // Link events, into the native side.
    public static native void onConnected();
    public static native void onDisconnected(int error);
}
