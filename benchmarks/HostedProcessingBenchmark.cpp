#include <benchmark/benchmark.h>

#include "NoiseBlocks.h"
#include "processor/ParameterLayout.h"

#include <cstdlib>
#include <map>

// The cost of a process call through JUCE's VST3 hosting, loading the built "KOBU Orvik.vst3" as a DAW does, so the
// wrapper's share shows beside the in-process figures of processCallCost. Setting ORVIK_COMPARISON_VST3 to the path of
// another build's bundle measures that build in the same run (hostedComparison), for ratios taken on one machine state.
// Arguments: block size, then 0 for every module off or 1 for all seven on at MIX 100.
namespace
{
    constexpr double sampleRate = 48000.0;

    struct LoadedBundle
    {
        std::unique_ptr<juce::AudioPluginInstance> instance;
        juce::String error;
    };

    // One instance per bundle for the whole run, deleted with JUCE's shutdown while the message manager still exists.
    struct LoadedBundles : juce::DeletedAtShutdown
    {
        std::map<juce::String, LoadedBundle> byPath;
    };

    // A hosted processor starts decoding the editor's pictures in the background; the pause after loading lets that
    // finish before anything is timed.
    LoadedBundle& loaded (const juce::String& path)
    {
        static auto* bundles = new LoadedBundles();
        auto& bundle = bundles->byPath[path];
        if (bundle.instance == nullptr && bundle.error.isEmpty())
        {
            juce::VST3PluginFormat format;
            juce::OwnedArray<juce::PluginDescription> types;
            format.findAllTypesForFile (types, path);
            if (types.isEmpty())
                bundle.error = "no plug-in in " + path;
            else
                bundle.instance = format.createInstanceFromDescription (*types[0], sampleRate, 512, bundle.error);
            if (bundle.instance == nullptr && bundle.error.isEmpty())
                bundle.error = "cannot load " + path;
            juce::Thread::sleep (2000);
        }
        return bundle;
    }

    void runHosted (benchmark::State& state, const juce::String& path)
    {
        auto& bundle = loaded (path);
        if (bundle.instance == nullptr)
        {
            state.SkipWithError (bundle.error.toRawUTF8());
            return;
        }

        auto& instance = *bundle.instance;
        const int blockSize = static_cast<int> (state.range (0));
        const float on = state.range (1) != 0 ? 1.0f : 0.0f;
        for (int module = 0; module < moduleCount; ++module)
        {
            instance.getParameters()[ParameterIndex::onSwitch (module)]->setValueNotifyingHost (on);
            instance.getParameters()[ParameterIndex::mix (module)]->setValueNotifyingHost (1.0f);
        }

        // The parameter changes reach the plug-in with its first block; the second prepare makes the smoothers
        // start at their targets, as in the in-process benchmark.
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        instance.enableAllBuses();
        instance.releaseResources();
        instance.prepareToPlay (sampleRate, blockSize);
        buffer.clear();
        instance.processBlock (buffer, midi);
        instance.releaseResources();
        instance.prepareToPlay (sampleRate, blockSize);

        runNoiseBlocks (state, blockSize, sampleRate, [&instance] (auto& block, auto& blockMidi) { instance.processBlock (block, blockMidi); });
    }

    void hostedOrvik (benchmark::State& state)
    {
        runHosted (state, juce::File (ORVIK_VST3_BUNDLE).getFullPathName());
    }

    void hostedComparison (benchmark::State& state)
    {
        const char* path = std::getenv ("ORVIK_COMPARISON_VST3");
        if (path == nullptr || *path == 0)
        {
            state.SkipWithError ("ORVIK_COMPARISON_VST3 is not set");
            return;
        }
        runHosted (state, juce::File (path).getFullPathName());
    }
}

BENCHMARK (hostedOrvik)->ArgsProduct ({ { 1, 8, 16, 32, 512 }, { 0, 1 } })->ArgNames ({ "block", "on" })->Unit (benchmark::kMicrosecond);
BENCHMARK (hostedComparison)->ArgsProduct ({ { 1, 8, 16, 32, 512 }, { 0, 1 } })->ArgNames ({ "block", "on" })->Unit (benchmark::kMicrosecond);
