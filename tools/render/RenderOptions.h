#pragma once

#include <juce_core/juce_core.h>
#include <vector>

// One setting, applied in the order given on the command line.
struct RenderSetting
{
    enum class Kind { factoryPreset, presetFile, parameter, stateFile, quality };
    Kind kind;
    juce::String text; // preset name, file path, "IDENTIFIER=VALUE", or the quality as the state block words it
};

struct RenderOptions
{
    juce::String inputPath;        // empty: the built-in demo signal
    juce::String outputPath;       // empty: derived from the input name
    juce::String bundlePath;       // empty: the bundle just built, else ~/.vst3
    juce::String saveStatePath;    // where to write the state block after the settings, if anywhere
    juce::String allPresetsFolder; // render "Init Preset" and every factory preset into this folder
    std::vector<RenderSetting> settings;
    int blockSize = 512;
    double demoSampleRate = 48000.0;
    int bitsPerSample = 32;
    bool listPresets = false;
    bool listParameters = false;
    bool showHelp = false;
};

// Parses the arguments (without the program name). On failure returns false and a one-line reason.
bool parseRenderOptions (const juce::StringArray& arguments, RenderOptions& options, juce::String& error);

extern const char* const renderUsage;
