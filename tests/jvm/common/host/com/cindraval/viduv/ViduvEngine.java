package com.cindraval.viduv;

// The engine's side of the host: start the system, step its frames, hand it
// touches and keys. Call everything on one thread, the engine's.
public final class ViduvEngine {
    private ViduvEngine() {}

    // Frame size in pixels; dots per inch; the application package's folder
    // and the directory the system may write to.
    public static native void nativeInit(int width, int height, float dpi, String resourceRoot, String writableDir);
    // One frame of dt seconds. True while the director runs (also while it is
    // paused in the background), false once it has ended (the home scene's
    // back key): the host then finishes its activity.
    public static native boolean nativeStep(double dt);
    // The activity's pause and resume: the application enters the background
    // (no frames run) and comes back to the foreground.
    public static native void nativePause();
    public static native void nativeResume();
    // phase 0 began, 1 moved, 2 ended, 3 cancelled; window pixels, origin top-left.
    public static native void nativeTouch(int phase, float x, float y);
    // A key released (Android key codes; 4 is back).
    public static native void nativeKey(int keyCode);
}
