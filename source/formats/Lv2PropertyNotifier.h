#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <vector>

// Keeps an LV2 host's picture of the parameters in step with the plug-in. An LV2 host sees each parameter as a
// property (patch:writable) and learns its value only from patch:Set messages on the notify port. JUCE's LV2
// client sends those only for parameters that change while it runs and ignores the host's patch:Get, so a host
// never learns the values a plug-in starts with or restores. Around each run of JUCE's client this:
// - answers patch:Get (all properties, or the one asked for);
// - sends every value after the first run and after a state restore;
// - sends each value that changed without JUCE reporting it (a preset or compare slot loaded in the editor);
// - never echoes a value the host set itself, nor repeats one JUCE's client sent in the same run.
// Everything runs on the audio thread: no allocation, no lock; messages that do not fit into the host's notify
// buffer wait for the next run.
class Lv2PropertyNotifier
{
public:
    Lv2PropertyNotifier (juce::AudioProcessor& processor, const LV2_URID_Map& map, const char* pluginUri);

    // Before JUCE's run: what the host asked for or set, and how much room its notify buffer has.
    void readHostMessages (const LV2_Atom_Sequence* controlInput, const LV2_Atom_Sequence* notifyOutput) noexcept;

    // After JUCE's run, which has written its own messages into the notify buffer: appends the values the host
    // has not been told.
    void writeValuesTheHostLacks (LV2_Atom_Sequence* notifyOutput) noexcept;

    // Every value again at the next run; from any thread (a state restore).
    void sendAllValues() noexcept { allValuesRequested.store (true, std::memory_order_release); }

    // A parameter's property URI as the plug-in's Turtle and JUCE's client name it.
    static juce::String propertyUri (const char* pluginUri, const juce::AudioProcessorParameter& parameter);

    // One patch:Set message as an event of a sequence, in bytes.
    static constexpr uint32_t messageSize = 72;

private:
    int indexOfProperty (LV2_URID property) const noexcept;
    float currentValue (int index) const noexcept;
    void noteSentValues (const LV2_Atom_Sequence& sequence) noexcept;

    struct Urids
    {
        Urids (const LV2_URID_Map& map, const char* pluginUri);

        LV2_URID atomObject, atomBlank, atomFloat, atomUrid, atomSequence,
                 patchGet, patchSet, patchSubject, patchProperty, patchValue, plugin;
    };

    // Each parameter with its ranged view, found once here rather than on every run.
    struct WatchedParameter
    {
        const juce::AudioProcessorParameter* parameter;
        const juce::RangedAudioParameter* ranged;
    };

    std::vector<WatchedParameter> parameters;
    const Urids urids;
    std::vector<LV2_URID> propertyUrids;
    std::vector<float> valuesTheHostKnows;   // NaN: the host is to be told
    std::vector<bool> setByHostThisRun;
    bool allValuesAskedThisRun = false;
    uint32_t notifyCapacity = 0;
    std::atomic<bool> allValuesRequested { true };
};
