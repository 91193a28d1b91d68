package com.cindraval.viduv;

import com.cindraval.viduv.test.Recorder;

// The platform's vibration service.
public final class VibrationService {
    private VibrationService() {}

    public static void start(int milliseconds) { Recorder.record("VibrationService.start " + milliseconds); }

    public static void cancel() { Recorder.record("VibrationService.cancel"); }
}
