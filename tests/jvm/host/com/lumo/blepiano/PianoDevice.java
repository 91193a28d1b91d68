package com.lumo.blepiano;

// The piano's key and button commands, into the native side.
public final class PianoDevice {
    private PianoDevice() {}

    public static native void onCommand(int command, int value, int state);
}
