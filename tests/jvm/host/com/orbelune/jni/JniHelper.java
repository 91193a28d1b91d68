package com.orbelune.jni;

import com.cindraval.viduv.test.Recorder;

// HTTP with a response cache, and page opening. Each started request gets the
// next id (from 1).
public final class JniHelper {
    private static int nextRequestId = 1;

    private JniHelper() {}

    public static int startGetRequest(String url, int cachePolicy, int storagePolicy, String tag, String zero,
                                      String empty, String version, String kind, float cacheSeconds,
                                      String addressToken) {
        Recorder.record("JniHelper.startGetRequest " + url + " " + cachePolicy + " " + storagePolicy + " " + tag
                        + " " + zero + " [" + empty + "] " + version + " " + kind + " " + cacheSeconds + " "
                        + addressToken);
        return nextRequestId++;
    }

    public static int startPostRequest(String url, String json, String tag, String zero, String empty,
                                       String version, String kind, String addressToken) {
        Recorder.record("JniHelper.startPostRequest " + url + " " + json + " " + tag + " " + zero + " [" + empty
                        + "] " + version + " " + kind + " " + addressToken);
        return nextRequestId++;
    }

    public static void removeDataFromCache(String url) { Recorder.record("JniHelper.removeDataFromCache " + url); }

    public static void transWith(String url) { Recorder.record("JniHelper.transWith " + url); }
}
