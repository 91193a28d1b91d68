package com.orbelune.jni;

import java.util.ArrayList;
import java.util.List;

// The host's HTTP and page methods, recording each call as one line
// "method|arg|arg|..."; requests answer with ids counting up from the one the
// test set (1 at start).
public final class JniHelper {
    private static final List<String> calls = new ArrayList<>();
    private static int nextId = 1;
    private static String answerDuringStart = null;

    private JniHelper() {}

    private static synchronized void record(String method, Object... args) {
        StringBuilder line = new StringBuilder(method);
        for (Object arg : args) line.append('|').append(arg);
        calls.add(line.toString());
    }

    public static synchronized int startGetRequest(String url, int cachePolicy, int storagePolicy, String tag,
                                                   String zero, String empty, String version, String kind,
                                                   float cacheSeconds, String addressToken) {
        record("startGetRequest", url, cachePolicy, storagePolicy, tag, zero, empty, version, kind, cacheSeconds,
               addressToken);
        int id = nextId++;
        if (answerDuringStart != null) {
            String json = answerDuringStart;
            answerDuringStart = null;
            NativeHelper.onRequestSuccess(id, json, url, addressToken, 0);
        }
        return id;
    }

    public static synchronized int startPostRequest(String url, String json, String tag, String zero, String empty,
                                                    String version, String kind, String addressToken) {
        record("startPostRequest", url, json, tag, zero, empty, version, kind, addressToken);
        return nextId++;
    }

    public static void removeDataFromCache(String url) { record("removeDataFromCache", url); }

    public static void transWith(String url) { record("transWith", url); }

    // Test hooks.

    // The calls since the last take, one per line ("" for none); the record
    // starts empty again.
    public static synchronized String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    public static synchronized void setNextId(int id) { nextId = id; }

    // The next GET answers with this body before it returns its id, as a host
    // that finds the reply in its own cache does.
    public static synchronized void answerNextStartWith(String json) { answerDuringStart = json; }
}
