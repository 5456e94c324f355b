#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class Orvik;

// The Turtle files of the LV2 bundle: what an LV2 host reads about the plug-in before loading its binary.
struct Lv2BundleTurtle
{
    juce::String manifest; // manifest.ttl: the plug-in, its UI and its presets, each pointing at its file
    juce::String dsp;      // dsp.ttl: the plug-in, its parameters and ports
    juce::String ui;       // ui.ttl: the editor's features and interfaces
    juce::String presets;  // presets.ttl: "Init Preset" and the factory presets as LV2 presets
};

struct Lv2Preset
{
    juce::String name;
    std::vector<juce::String> symbols; // each parameter's port symbol, in the processor's order
    std::vector<double> values;         // each parameter's value, in its own units
};

// "Init Preset" and the fifteen factory presets, each the values of a fresh processor after the editor's preset
// menu loaded it.
std::vector<Lv2Preset> makeLv2Presets();

// Everything the bundle says, from the processor's parameters and buses. binaryFileName is the plug-in's
// shared object inside the bundle; editorIsResizable is what the editor says of itself.
Lv2BundleTurtle makeLv2BundleTurtle (Orvik& processor, const juce::String& binaryFileName, bool editorIsResizable,
                                     const std::vector<Lv2Preset>& presets);
