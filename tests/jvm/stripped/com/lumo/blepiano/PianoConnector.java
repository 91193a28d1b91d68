package com.lumo.blepiano;

import com.cindraval.viduv.test.Recorder;

// A host whose piano link lacks most of the contract: only the constructor,
// autoConnect and writeAllLightOn are there.
public class PianoConnector {
    public static boolean connectedAnswer = true;
    public static float waterflowAnswer = 1f;
    public static int totalKeysAnswer = 61;

    public PianoConnector() { Recorder.record("PianoConnector.<init>"); }

    public void autoConnect() { Recorder.record("PianoConnector.autoConnect"); }
    public void writeAllLightOn(boolean on) { Recorder.record("PianoConnector.writeAllLightOn " + on); }

    // A method of the right name with the wrong signature is no match.
    public void writeLightOn(int key) { Recorder.record("PianoConnector.writeLightOn(int) " + key); }
    public int isConnected(int unused) { Recorder.record("PianoConnector.isConnected(int)"); return 1; }

    public static native void onConnected();
    public static native void onDisconnected(int error);
}
