#include <benchmark/benchmark.h>

#include "NoiseBlocks.h"
#include "processor/Orvik.h"

// Cost of the signal path per block of stereo samples at 48 kHz (512 unless the case names another size), modules at
// MIX 100. The counters report the cost per sample and the real-time factor (seconds of audio processed per second of
// computing). The input is white noise, drawn once and played in a loop, so no time goes into drawing it.
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int defaultBlockSize = 512;

    void setReal (Orvik& processor, int index, float value)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    void runBlocks (benchmark::State& state, Orvik& processor, int blockSize = defaultBlockSize)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        runNoiseBlocks (state, blockSize, sampleRate, [&processor] (auto& buffer, auto& midi) { processor.processBlock (buffer, midi); });
    }

    void masterSectionOnly (benchmark::State& state)
    {
        Orvik processor;
        runBlocks (state, processor);
    }

    void switchOn (Orvik& processor, int module)
    {
        setReal (processor, ParameterIndex::onSwitch (module), 1.0f);
        setReal (processor, ParameterIndex::mix (module), 100.0f);
    }

    void allModulesOn (benchmark::State& state)
    {
        Orvik processor;
        for (int module = 0; module < moduleCount; ++module)
            switchOn (processor, module);
        runBlocks (state, processor, static_cast<int> (state.range (0)));
    }

    // The cost of one process call at small block sizes, where a fixed cost per call weighs most. Arguments: block size,
    // then 0 for every module off or 1 for all seven on.
    void processCallCost (benchmark::State& state)
    {
        Orvik processor;
        if (state.range (1) != 0)
            for (int module = 0; module < moduleCount; ++module)
                switchOn (processor, module);
        runBlocks (state, processor, static_cast<int> (state.range (0)));
    }

    // Standard against HQ, all seven on, blocks of 512; argument 0 Standard, 1 HQ. Run the two in one session
    // (--benchmark_filter=qualityAllModulesOn) and compare their times: HQ's budget is 2.5 times Standard's.
    void qualityAllModulesOn (benchmark::State& state)
    {
        Orvik processor;
        for (int module = 0; module < moduleCount; ++module)
            switchOn (processor, module);
        processor.setQuality (state.range (0) != 0 ? Quality::hq : Quality::standard);
        state.SetLabel (state.range (0) != 0 ? "HQ" : "Standard");
        runBlocks (state, processor);
    }

    // One module in HQ, for the share each oversampled stage takes; argument: the module index.
    void singleModuleHighQuality (benchmark::State& state)
    {
        Orvik processor;
        switchOn (processor, static_cast<int> (state.range (0)));
        processor.setQuality (Quality::hq);
        state.SetLabel (moduleNames[state.range (0)]);
        runBlocks (state, processor);
    }

    void singleModule (benchmark::State& state)
    {
        Orvik processor;
        switchOn (processor, static_cast<int> (state.range (0)));
        state.SetLabel (moduleNames[state.range (0)]);
        runBlocks (state, processor);
    }
}

BENCHMARK (masterSectionOnly)->Unit (benchmark::kMicrosecond);
BENCHMARK (allModulesOn)->Arg (512)->Arg (128)->Arg (64)->Arg (32)->Unit (benchmark::kMicrosecond);
BENCHMARK (processCallCost)->ArgsProduct ({ { 1, 8, 16, 32, 512 }, { 0, 1 } })->ArgNames ({ "block", "on" })->Unit (benchmark::kMicrosecond);
BENCHMARK (singleModule)->DenseRange (0, moduleCount - 1)->Unit (benchmark::kMicrosecond);
BENCHMARK (qualityAllModulesOn)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
BENCHMARK (singleModuleHighQuality)->Arg (ModuleIndex::punchforge)->Arg (ModuleIndex::blazzer)->Unit (benchmark::kMicrosecond);
