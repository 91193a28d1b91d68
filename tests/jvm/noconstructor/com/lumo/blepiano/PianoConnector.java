package com.lumo.blepiano;

import com.cindraval.viduv.test.Recorder;

// A host whose piano link cannot be made with no arguments: every method is
// there, but there is no object to call them on.
public class PianoConnector {
    public static boolean connectedAnswer = true;
    public static float waterflowAnswer = 1f;
    public static int totalKeysAnswer = 61;

    public PianoConnector(int unused) { Recorder.record("PianoConnector.<init>(int)"); }

    public void scan() { Recorder.record("PianoConnector.scan"); }
    public void disconnecte() { Recorder.record("PianoConnector.disconnecte"); }
    public void pause() { Recorder.record("PianoConnector.pause"); }
    public void resume() { Recorder.record("PianoConnector.resume"); }
    public void autoConnect() { Recorder.record("PianoConnector.autoConnect"); }
    public void autoDisconnect() { Recorder.record("PianoConnector.autoDisconnect"); }
    public void getPitchValue() { Recorder.record("PianoConnector.getPitchValue"); }
    public void getModValue() { Recorder.record("PianoConnector.getModValue"); }
    public boolean isConnected() { Recorder.record("PianoConnector.isConnected"); return connectedAnswer; }
    public float standardWaterflowLightOnTime() { Recorder.record("PianoConnector.standardWaterflowLightOnTime"); return waterflowAnswer; }
    public int getTotalKeyNum() { Recorder.record("PianoConnector.getTotalKeyNum"); return totalKeysAnswer; }
    public void writeAllLightOn(boolean on) { Recorder.record("PianoConnector.writeAllLightOn " + on); }
    public void writeLightOn(int key, boolean on) { Recorder.record("PianoConnector.writeLightOn " + key + " " + on); }

    public static native void onConnected();
    public static native void onDisconnected(int error);
}
