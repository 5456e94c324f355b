#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/Parameters.h"

// The seven modules in processing order; the index is also the editor's column.
enum ModuleIndex
{
    duovox = 0,
    noise,
    drifter,
    foggo,
    punchforge,
    bitgnaw,
    blazzer,
    moduleCount
};

extern const char* const moduleNames[moduleCount];
extern const char* const knobLabels[moduleCount][4];

extern const juce::StringArray noiseTextureNames;
extern const juce::StringArray shaperTypeNames;

// Indices into the processor's parameter list, rawParameterValues and smoothers.
namespace ParameterIndex
{
    constexpr int parametersPerModule = 6;
    constexpr int onSwitch (int module) { return parametersPerModule * module; }
    constexpr int mix (int module)      { return parametersPerModule * module + 1; }
    constexpr int knob (int module, int knobNumber) { return parametersPerModule * module + 2 + knobNumber; }

    constexpr int fxAmount = 42;
    constexpr int tonus = 43;
    constexpr int output = 44;
    constexpr int mono = 45;
    constexpr int texture = 46;
    constexpr int shaper = 47;
    constexpr int count = 48;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
