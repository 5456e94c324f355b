#!/usr/bin/python3
"""Writes source/dsp/oversampling/OversamplingFilterTaps.h: the two linear-phase lowpass filters of the
four-times oversampling in HQ, designed once here and kept as constants, so every platform filters with the
same numbers. Needs Debian's python3-scipy; the build does not run it.

Stage one works at twice the host rate: flat to 0.41 of the host rate (18.1 kHz at 44.1 kHz) and at least
100 dB down from 0.5 (the host's Nyquist), so no harmonic above the host's Nyquist comes back. Stage two, a
halfband at four times the rate, passes what stage one kept and removes the images around twice the rate.
Lengths keep the round trip a whole number of host samples: 2 (110 - 1) + (23 - 1) = 240 samples at four
times the rate, 60 at the host's."""
import sys
import numpy as np
import scipy.signal as signal

def stage_one():
    taps = signal.remez(110, [0, 0.41, 0.5, 1.0], [1, 0], weight=[1, 100], fs=2.0)
    return (taps + taps[::-1]) / 2

def stage_two():
    taps = signal.remez(23, [0, 0.5, 1.5, 2.0], [1, 0], fs=4.0)
    centre = len(taps) // 2
    taps = (taps + taps[::-1]) / 2
    for i in range(len(taps)):
        if i != centre and (i - centre) % 2 == 0:
            taps[i] = 0.0
    taps[centre] = 0.5
    # The odd taps sum to exactly one half, so a constant passes unchanged.
    odd = [i for i in range(len(taps)) if (i - centre) % 2 == 1]
    taps[odd] *= 0.5 / taps[odd].sum()
    return taps

def as_floats(name, taps):
    def literal(t):
        text = "%.9g" % np.float32(t)
        return text if ("." in text or "e" in text) else text + ".0"
    values = ",\n".join("    %sf" % literal(t) for t in taps)
    return "inline constexpr std::array<float, %d> %s {\n%s\n};\n" % (len(taps), name, values)

def main(path):
    with open(path, "w") as out:
        out.write("#pragma once\n\n// Written by tools/oversampling-filters/design_filters.py; change the design there.\n\n")
        out.write("#include <array>\n\n")
        out.write("// Twice the host rate: passes 0 to 0.41 of the host rate, stops from 0.5.\n")
        out.write(as_floats("stageOneTaps", stage_one()))
        out.write("\n// Four times the host rate, a halfband: passes 0 to 0.5 of the host rate, stops from 1.5.\n")
        out.write(as_floats("stageTwoTaps", stage_two()))

if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "source/dsp/oversampling/OversamplingFilterTaps.h")
