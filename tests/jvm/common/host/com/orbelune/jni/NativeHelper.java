package com.orbelune.jni;

// The host's HTTP replies, into the native side. The last argument is not read.
public final class NativeHelper {
    private NativeHelper() {}

    public static native void onRequestSuccess(int requestId, String json, String url, String addressToken, int unused);
    public static native void onRequestFailed(int requestId, String url, String addressToken, int unused);
}
