package com.cindraval.viduv.test;

// What the native side saw, from a test-only library (libviduvprobe.so) that
// sits beside libviduv.so and looks into it.
public final class ViduvTestProbe {
    private ViduvTestProbe() {}

    // Starts collecting the engine's debug log and the Android log.
    public static native void captureLogs();
    // Engine log lines since the last call ("start with handler", ...).
    public static native String[] takeLog();
    // Android log lines since the last call, as "tag: text".
    public static native String[] takeAndroidLog();

    // Whether the piano connector exists yet.
    public static native boolean connectorExists();
    // Makes a recording delegate the connector's delegate and observes the six
    // piano notifications.
    public static native void watchPiano();
    // Delegate calls and notifications since the last call, in order
    // ("bleConnect", "onConnected", "onCommand 49 3 1", ...).
    public static native String[] takeEvents();

    // The connector's commands.
    public static native void start();
    public static native void stop();
    public static native void pause();
    public static native void resume();
    public static native void autoConnect();
    public static native void autoDisconnect();
    public static native boolean isConnected();
    public static native float standardWaterflowLightOnTime();
    public static native int getTotalKeyNum();
    public static native void writeAllLightOn(boolean on);
    public static native void writeLightOn(int key, boolean on);

    // Methods of the host contract that the loaded Java classes lack, as
    // "class.name signature".
    public static native String[] missingContractMethods();

    // The engine: frames run, the GL view's frame and design sizes, and a
    // listener on the running scene that records touches ("began x y" in
    // design points) and keys ("released back").
    public static native long totalFrames();
    public static native float[] frameSize();
    public static native boolean hasRunningScene();
    public static native void recordInput();
    public static native String[] takeInput();
}
