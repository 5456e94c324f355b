#pragma once

#include "processor/Orvik.h"

#include <utility>
#include <vector>

// Parameter settings by id, in each parameter's own units ("FOGGO DECAY", 2.0f).
using Settings = std::vector<std::pair<juce::String, float>>;

// ON 1 and MIX 100 for one module: its effect fully in the chain.
Settings moduleFullyOn (int module);

struct StereoSignal
{
    std::vector<float> left, right;
};

// The plug-in as a host drives it, at 48 kHz in blocks of 512 samples: every module off, FX AMOUNT 100 and
// the rest of the master section neutral (TONUS 0, OUTPUT 0 dB, MONO off), then the given settings. All are
// set before prepareToPlay, so the smoothers start at them and no ramp shows in a measurement.
class MeasuredProcessor
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    explicit MeasuredProcessor (const Settings& settings);

    // Processes the signal on both inputs and returns both outputs; the signal state carries over from one
    // call to the next. Throws when an output sample is not finite.
    StereoSignal process (const std::vector<float>& input);

private:
    Orvik processor;

    void set (const juce::String& id, float value);
};

// One fresh processor with the settings, run on the input: the usual single measurement.
StereoSignal measure (const Settings& settings, const std::vector<float>& input);
