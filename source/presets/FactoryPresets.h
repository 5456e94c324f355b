#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <vector>

// The reserved name of the empty preset: every parameter at its default.
inline constexpr const char* initPresetName = "Init Preset";

// One setting of a factory preset: a parameter ID and its real value in the parameter's own units.
struct PresetValue
{
    const char* id;
    float value;
};

// A factory preset lists only what it changes; every parameter it does not list goes to its default.
struct FactoryPreset
{
    const char* name;
    std::vector<PresetValue> values;
};

extern const std::array<FactoryPreset, 15> factoryPresets;

// "Init Preset" and the fifteen factory presets' names, in the preset menu's order.
juce::StringArray builtInPresetNames();

// The first factory preset with exactly this name (case-sensitive, whole text), or nullptr.
const FactoryPreset* findFactoryPreset (const juce::String& name);

// Sets every parameter to the preset's value or to its default (nullptr: the "Init Preset" case).
// Each parameter that changes gets its own gesture; one already at its target is not touched.
void applyFactoryPreset (juce::AudioProcessor& processor, const FactoryPreset* preset);

class Orvik;

// Loads "Init Preset" or the factory preset of exactly this name as the preset menu loads it: every parameter
// through applyFactoryPreset, then the preset name, under the processor's state lock. Any other name changes
// nothing and gives false. [message thread]
bool loadFactoryPreset (Orvik& processor, const juce::String& name);
