package com.cindraval.viduv;

// The engine's side of the host: start the system, step its frames, hand it
// keys. Everything on one thread, the engine's.
public final class ViduvEngine {
    private ViduvEngine() {}

    public static native void nativeInit(int width, int height, float dpi, String resourceRoot, String writableDir);
    public static native void nativeStep(double dt);
    public static native void nativeTouch(int phase, float x, float y);
    public static native void nativeKey(int keyCode);
}
