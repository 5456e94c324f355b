#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A built-in stereo loop of drums and a short melody (two bars at 120 BPM), generated in code so the
// renderer needs no input file. Identical for a given sample rate on every run.
juce::AudioBuffer<float> makeDemoSignal (double sampleRate);
