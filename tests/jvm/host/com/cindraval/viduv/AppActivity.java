package com.cindraval.viduv;

import com.cindraval.viduv.test.Recorder;

// The host activity: the update prompt.
public final class AppActivity {
    private AppActivity() {}

    public static void showUpdateAppTips(String a, String b, String c, String d, String e) {
        Recorder.record("AppActivity.showUpdateAppTips " + a + "|" + b + "|" + c + "|" + d + "|" + e);
    }
}
