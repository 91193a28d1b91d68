package com.orbelune.jni;

import java.util.ArrayList;
import java.util.List;

/**
 * The host's request and page methods as the web tests see them: every call is
 * recorded as one line, "method|arg|arg|...", and requests answer with ids
 * counting up from the one the test set.
 */
public final class JniHelper {
    private static final List<String> calls = new ArrayList<>();
    private static int nextId = 1;

    private JniHelper() {}

    private static void record(String method, Object... args) {
        StringBuilder line = new StringBuilder(method);
        for (Object arg : args) line.append('|').append(String.valueOf(arg));
        calls.add(line.toString());
    }

    public static int startGetRequest(String url, int cachePolicy, int storagePolicy, String tag, String zero,
                                      String empty, String version, String kind, float cacheSeconds,
                                      String address) {
        record("startGetRequest", url, cachePolicy, storagePolicy, tag, zero, empty, version, kind, cacheSeconds,
               address);
        return nextId++;
    }

    public static int startPostRequest(String url, String json, String tag, String zero, String empty,
                                       String version, String kind, String address) {
        record("startPostRequest", url, json, tag, zero, empty, version, kind, address);
        return nextId++;
    }

    public static void removeDataFromCache(String url) { record("removeDataFromCache", url); }

    public static void transWith(String url) { record("transWith", url); }

    /** The calls since the last take, one per line, and forgets them. */
    public static String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    public static void setNextId(int id) { nextId = id; }
}
