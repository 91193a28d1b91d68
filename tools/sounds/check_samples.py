#!/usr/bin/python3
"""Checks rendered samples: each has sound, is about as long as asked, does not
clip, and (for the piano notes) sounds at the pitch of its note number.

usage: check_samples.py SECONDS FILE:NOTE... [FILE:-...]
A note of "-" skips the pitch test (the error buzz). Decoding goes through sox.
"""
import subprocess
import sys

import numpy as np

RATE = 22050


def decode(path):
    raw = subprocess.run(["sox", path, "-t", "raw", "-r", str(RATE), "-e", "floating-point",
                          "-b", "32", "-c", "1", "-"], check=True, capture_output=True).stdout
    return np.frombuffer(raw, dtype=np.float32)


def pitch(samples):
    """Fundamental by harmonic product spectrum over the first second after the
    attack: a piano's low notes can have a weaker fundamental than harmonics."""
    seg = samples[int(0.05 * RATE):int(1.0 * RATE)]
    seg = seg * np.hanning(len(seg))
    size = 1 << 19
    spectrum = np.abs(np.fft.rfft(seg, size))
    freqs = np.fft.rfftfreq(size, 1.0 / RATE)
    hps = spectrum.copy()
    for k in (2, 3):
        dec = spectrum[::k]
        hps[:len(dec)] *= dec
        hps[len(dec):] = 0
    band = (freqs > 25) & (freqs < 2500)
    return freqs[band][np.argmax(hps[band])]


def main():
    seconds = float(sys.argv[1])
    failures = 0
    for arg in sys.argv[2:]:
        path, note = arg.rsplit(":", 1)
        s = decode(path)
        length = len(s) / RATE
        peak = float(np.max(np.abs(s))) if len(s) else 0.0
        rms = float(np.sqrt(np.mean(s * s))) if len(s) else 0.0
        problems = []
        if abs(length - seconds) > 0.1:
            problems.append("length %.3f s" % length)
        if rms < 0.01:
            problems.append("too quiet (rms %.4f)" % rms)
        if peak > 0.99:
            problems.append("clips (peak %.3f)" % peak)
        line = "%s: %.3f s, peak %.3f, rms %.3f" % (path, length, peak, rms)
        if note != "-":
            expected = 440.0 * 2 ** ((int(note) - 69) / 12.0)
            found = pitch(s)
            cents = 1200 * np.log2(found / expected)
            line += ", pitch %.1f Hz (note %s wants %.1f Hz, %+.0f cents)" % (found, note, expected, cents)
            if abs(cents) > 30:
                problems.append("pitch off by %+.0f cents" % cents)
        if problems:
            failures += 1
            line += "  FAIL: " + "; ".join(problems)
        print(line)
    print("%d passed, %d failed" % (len(sys.argv) - 2 - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
