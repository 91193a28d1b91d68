package com.orbelune.sound;

import com.cindraval.viduv.test.Recorder;

// The device's volume, one step at a time.
public final class SoundEngine {
    private SoundEngine() {}

    public static void changeVolume(boolean up) { Recorder.record("SoundEngine.changeVolume " + up); }
}
