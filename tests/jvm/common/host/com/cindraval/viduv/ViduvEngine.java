package com.cindraval.viduv;

// The engine's side of the host: start the system, step its frames, hand it
// touches and keys. Call everything on one thread, the engine's.
public final class ViduvEngine {
    private ViduvEngine() {}

    // Frame size in pixels; dots per inch; the application package's folder
    // and the directory the system may write to.
    public static native void nativeInit(int width, int height, float dpi, String resourceRoot, String writableDir);
    // One frame of dt seconds.
    public static native void nativeStep(double dt);
    // phase 0 began, 1 moved, 2 ended, 3 cancelled; window pixels, origin top-left.
    public static native void nativeTouch(int phase, float x, float y);
    // A key released (Android key codes; 4 is back).
    public static native void nativeKey(int keyCode);
}
