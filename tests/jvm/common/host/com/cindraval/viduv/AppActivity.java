package com.cindraval.viduv;

import java.util.ArrayList;
import java.util.List;

// The host activity's update prompt, recording each call as one line
// "showUpdateAppTips|title|details|link|bvrs|required".
public final class AppActivity {
    private static final List<String> calls = new ArrayList<>();

    private AppActivity() {}

    public static synchronized void showUpdateAppTips(String title, String details, String link, String bvrs,
                                                      String required) {
        calls.add(String.join("|", "showUpdateAppTips", title, details, link, bvrs, required));
    }

    // Test hook: the calls since the last take, one per line ("" for none);
    // the record starts empty again.
    public static synchronized String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }
}
