#pragma once

#include <utility>

// A busy setting for the host tests: every module on, with non-default knobs and choices.
inline const std::pair<const char*, float> busyModuleSettings[] = {
    { "DUOVOX ON", 1 }, { "DUOVOX DETUNE", 21 }, { "DUOVOX SPREAD", 80 },
    { "NOISE ON", 1 }, { "NOISE LEVEL", -18 }, { "TEXTURE", 5 },
    { "DRIFTER ON", 1 }, { "DRIFTER RANDOM", 70 },
    { "FOGGO ON", 1 }, { "FOGGO DECAY", 3.8f }, { "FOGGO MIX", 35 },
    { "PUNCHFORGE ON", 1 }, { "SHAPER", 3 }, { "PUNCHFORGE DRIVE", 66 },
    { "BITGNAW ON", 1 }, { "BITGNAW BITS", 9 }, { "BITGNAW JITTER", 40 },
    { "BLAZZER ON", 1 }, { "BLAZZER HEAT", 72 },
};
