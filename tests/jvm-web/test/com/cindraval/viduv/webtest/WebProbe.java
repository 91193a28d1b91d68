package com.cindraval.viduv.webtest;

// What the native side saw, from a test-only library (libviduvwebprobe.so,
// linked against libviduv.so so that its singletons are the library's).
public final class WebProbe {
    private WebProbe() {}

    // The engine's debug log from now on; lines since the last take.
    public static native void captureLog();
    public static native String[] takeLog();

    // The running scene's layer: "LoadingScene", "HelloWorld", "other" or "none".
    public static native String runningLayer();
    // Effects preloaded through the engine's audio so far, in order.
    public static native String[] preloadedEffects();
    public static native boolean directorEnded();

    // A request of the probe's own with a recording delegate; a handle.
    public static native long newRequest(String tag);
    // variant 0: (url); 1: (url, true); 2: (url, false); 3: (url, policy); 4: (url, policy, storage).
    public static native void startGet(long request, int variant, String url, int policy, int storage);
    public static native void startPost(long request, String url, String json);
    public static native void setCacheSeconds(long request, float seconds);
    public static native void removeCache(long request, String url);
    // Attaches the recording delegate again, or detaches it.
    public static native void setDelegate(long request, boolean attached);
    public static native void deleteRequest(long request);
    public static native String token(long request);
    public static native int requestId(long request);
    // Delegate calls since the last take: "finished TAG URL JSON" or "failed TAG URL".
    public static native String[] takeCalls();

    // QVPageTransControl's transWithUrl.
    public static native void openPage(String url);
    // The home host's showUpdateAppTips, as the home scene calls it.
    public static native void offerUpdate(String title, String details, String link, String bvrs, String required);
}
