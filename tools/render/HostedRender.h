#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "RenderOptions.h"
#include "processor/Orvik.h"

// The bundle to load: the one named, else the one this build made, else the installed one.
juce::File findPluginBundle (const juce::String& requested, juce::String& error);

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, double sampleRate, int blockSize,
                                                       juce::String& error);

// JUCE's VST3 host keeps a plug-in's state as the component's own block inside its "VST3PluginState"
// document; this wraps a block of the plug-in's so the hosted instance receives it unchanged.
juce::MemoryBlock wrapStateForVst3Host (const juce::MemoryBlock& pluginState);

// The plug-in's own block out of such a document (empty when the document holds none).
juce::MemoryBlock unwrapStateFromVst3Host (const juce::MemoryBlock& hostState);

// The settings are applied to an in-process model of the plug-in, whose state block then goes to the
// hosted instance, exactly as a host restores a project.
bool applySetting (Orvik& model, const RenderSetting& setting, juce::String& error);

// "05: Glass Halo", "glass halo" or "Init Preset" (any case) to the exact preset name, or empty.
juce::String resolvePresetName (const juce::String& requested);

juce::String describeParameters (Orvik& model);

struct RenderResult
{
    juce::AudioBuffer<float> output;
    double secondsSpent = 0.0;
};

// Renders the input through the hosted plug-in in blocks of blockSize, then feeds silence for up to
// the plug-in's tail, stopping once a block's output stays below -120 dBFS.
RenderResult renderThroughPlugin (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                  double sampleRate, int blockSize, bool showProgress);

// "1.00 s, peak -3.1/-3.4 dBFS, RMS -18.0/-18.2 dBFS, 52.1x real time"; an output holding NaN or infinity
// says so in place of the levels.
juce::String summarise (const RenderResult& result, double sampleRate);
