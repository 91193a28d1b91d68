package com.cindraval.viduv.test;

import java.util.ArrayList;
import java.util.List;

// Every call the piano, sound and vibration host classes receive from the
// native side, in order, as "Class.method arg arg ...". (The request and update
// classes, shared with the request path's tests, keep their own record.)
public final class Recorder {
    private static final List<String> calls = new ArrayList<>();

    private Recorder() {}

    public static synchronized void record(String call) { calls.add(call); }

    // The calls so far; the record starts empty again.
    public static synchronized List<String> take() {
        List<String> taken = new ArrayList<>(calls);
        calls.clear();
        return taken;
    }
}
