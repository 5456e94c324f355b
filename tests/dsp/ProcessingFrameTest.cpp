#include "OrvikFixture.h"
#include "AllocationCounter.h"

using namespace orvik_test;

namespace
{
    void prepare (Orvik& processor, double rate = 48000.0, int blockSize = 512)
    {
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    juce::AudioBuffer<float> constantStereo (int numSamples, float left, float right)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), left, numSamples);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), right, numSamples);
        return buffer;
    }

    void expectBuffersEqual (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < a.getNumSamples(); ++n)
                ASSERT_EQ (a.getSample (channel, n), b.getSample (channel, n)) << "channel " << channel << " sample " << n;
    }
}

TEST (ProcessingFrame, AllModulesOffPassesInputAtAnyFxAmount)
{
    for (float fxAmount : { 0.0f, 75.0f, 100.0f })
    {
        Orvik processor;
        setReal (processor, ParameterIndex::fxAmount, fxAmount);
        prepare (processor);
        const auto input = makeTestSignal (4096);
        auto output = input;
        processInBlocks (processor, output, 256);
        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < input.getNumSamples(); ++n)
                ASSERT_NEAR (output.getSample (channel, n), input.getSample (channel, n), 1.0e-6f);
    }
}

TEST (ProcessingFrame, FxAmountZeroLeavesOnlyTheDrySignalButModulesKeepRunning)
{
    Orvik processor;
    switchOnAllModules (processor);
    setReal (processor, ParameterIndex::fxAmount, 0.0f);
    prepare (processor);
    const auto input = makeTestSignal (2048);
    auto output = input;
    processInBlocks (processor, output, 128);

    for (int channel = 0; channel < 2; ++channel)
        for (int n = 0; n < input.getNumSamples(); ++n)
            ASSERT_NEAR (output.getSample (channel, n), input.getSample (channel, n), 1.0e-6f);

    // The chain still ran: the drift generator drew its first target and counts down.
    EXPECT_GT (processor.drifter.driftCountdown, 0);
}

TEST (ProcessingFrame, OutputAtMinus90GivesExactZerosAndSilentScope)
{
    Orvik processor;
    switchOnAllModules (processor);
    setReal (processor, ParameterIndex::output, -90.0f);
    prepare (processor);
    auto buffer = makeTestSignal (1024);
    processInBlocks (processor, buffer, 100);

    for (int channel = 0; channel < 2; ++channel)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            ASSERT_EQ (buffer.getSample (channel, n), 0.0f);
    for (const auto& slot : processor.scopeBuffer)
        EXPECT_EQ (slot.load(), 0.0f);
}

TEST (ProcessingFrame, MonoRampsOverFifteenMillisecondsThenBothSidesAreEqual)
{
    Orvik processor;
    prepare (processor);
    auto settle = constantStereo (64, 1.0f, -1.0f);
    processInBlocks (processor, settle, 64);

    setReal (processor, ParameterIndex::mono, 1.0f);
    auto buffer = constantStereo (1000, 1.0f, -1.0f);
    processInBlocks (processor, buffer, 1000);

    // The tilt is neutral, so left = 1 - mono and right = -(1 - mono) while MONO ramps from 0 to 1 in 720 steps.
    for (int n : { 0, 359, 718 })
    {
        EXPECT_NEAR (buffer.getSample (0, n), 1.0f - (float) (n + 1) / 720.0f, 1.0e-5f) << n;
        EXPECT_GT (buffer.getSample (0, n), 0.0f);
    }
    for (int n = 719; n < 1000; ++n)
    {
        ASSERT_EQ (buffer.getSample (0, n), 0.0f) << n;
        ASSERT_EQ (buffer.getSample (1, n), 0.0f) << n;
    }
}

TEST (ProcessingFrame, RampLengthFollowsTheSampleRate)
{
    // Steps of the 15 ms ramp: floor(rate * 0.015).
    const std::pair<double, int> cases[] = { { 48000.0, 720 }, { 44100.0, 661 }, { 96000.0, 1440 } };
    for (const auto& [rate, steps] : cases)
    {
        Orvik processor;
        prepare (processor, rate);
        setReal (processor, ParameterIndex::mono, 1.0f);
        auto buffer = constantStereo (steps + 1, 1.0f, -1.0f);
        processInBlocks (processor, buffer, 256);
        EXPECT_GT (buffer.getSample (0, steps - 2), 0.0f) << rate;
        EXPECT_EQ (buffer.getSample (0, steps - 1), 0.0f) << rate;
    }
}

TEST (ProcessingFrame, ModuleSwitchedOnFadesInLinearly)
{
    // FOGGO outputs only its reverb, so with silence in its line the module's output is zero and
    // the crossfade scales the dry signal down by t: out = (1 - t) * in while its lines are still empty.
    Orvik processor;
    setReal (processor, "FOGGO MIX", 100.0f);
    setReal (processor, ParameterIndex::fxAmount, 100.0f);
    prepare (processor);
    setReal (processor, "FOGGO ON", 1.0f);
    auto buffer = constantStereo (400, 1.0f, 1.0f);
    processInBlocks (processor, buffer, 400);
    for (int n : { 0, 99, 299 })
        EXPECT_NEAR (buffer.getSample (0, n), 1.0f - (float) (n + 1) / 720.0f, 1.0e-5f) << n;
}

TEST (ProcessingFrame, SkippedModuleStandsStill)
{
    Orvik processor;
    setReal (processor, "DRIFTER ON", 1.0f);
    setReal (processor, "DRIFTER MIX", 0.0f);
    prepare (processor);
    auto buffer = makeTestSignal (512);
    processInBlocks (processor, buffer, 512);
    EXPECT_EQ (processor.drifter.driftCountdown, 0);
    EXPECT_EQ (processor.drifter.lfoPhase, 0.0);

    setReal (processor, "DRIFTER MIX", 50.0f);
    processInBlocks (processor, buffer, 512);
    EXPECT_GT (processor.drifter.lfoPhase, 0.0);
}

TEST (ProcessingFrame, MonoInputBusFeedsChannelZeroToBothSides)
{
    Orvik processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (processor.setBusesLayout (layout));
    ASSERT_EQ (processor.getTotalNumInputChannels(), 1);
    prepare (processor);

    auto buffer = makeTestSignal (512);
    const auto input = buffer;
    buffer.clear (1, 0, 512);
    buffer.setSample (1, 7, 123.0f); // whatever the host leaves in the unused channel is ignored
    processInBlocks (processor, buffer, 512);
    for (int n = 0; n < 512; ++n)
    {
        ASSERT_NEAR (buffer.getSample (0, n), input.getSample (0, n), 1.0e-6f);
        ASSERT_EQ (buffer.getSample (1, n), buffer.getSample (0, n));
    }
}

TEST (ProcessingFrame, ScopeTakesEveryFourthLeftSampleAcrossBlocks)
{
    Orvik processor;
    prepare (processor);
    juce::AudioBuffer<float> buffer (2, 1000);
    for (int n = 0; n < 1000; ++n)
    {
        buffer.setSample (0, n, (float) n * 0.001f);
        buffer.setSample (1, n, -1.0f);
    }
    juce::MidiBuffer midi;
    int start = 0;
    for (int length : { 3, 5, 0, 7, 1, 984 })
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, length);
        processor.processBlock (block, midi);
        start += length;
    }
    ASSERT_EQ (start, 1000);
    EXPECT_EQ (processor.scopeWriteCount.load(), 250u);
    // Slot k holds output sample 4k for the latest 256 stores; 250 stores fill slots 0 to 249.
    for (int k : { 0, 1, 2, 100, 249 })
        EXPECT_NEAR (processor.scopeBuffer[(size_t) k].load(), (float) (4 * k) * 0.001f, 1.0e-6f) << k;
}

TEST (ProcessingFrame, PrepareResetsSignalStateButKeepsTheScope)
{
    Orvik processor;
    switchOnAllModules (processor);
    prepare (processor);
    auto first = makeTestSignal (3000);
    processInBlocks (processor, first, 512);
    const auto countBefore = processor.scopeWriteCount.load();
    const float slotBefore = processor.scopeBuffer[5].load();

    prepare (processor, 96000.0);
    EXPECT_EQ (processor.sampleRate, 96000.0);
    EXPECT_EQ (processor.foggo.sampleRate, 96000.0);
    EXPECT_EQ (processor.duovox.lines[0].length(), 15368);
    EXPECT_EQ (processor.scopeWriteCount.load(), countBefore);
    EXPECT_EQ (processor.scopeBuffer[5].load(), slotBefore);
    EXPECT_EQ (processor.tonusLowLeft, 0.0f);
    EXPECT_EQ (processor.scopeDecimation, 0);
    for (const auto& line : processor.foggo.loops)
        for (float x : line.buffer)
            ASSERT_EQ (x, 0.0f);
}

TEST (ProcessingFrame, IdenticalRunsAfterPrepareGiveIdenticalOutput)
{
    // Every random-using module on, with settings that make their random sequences audible.
    const auto configure = [] (Orvik& p)
    {
        switchOnAllModules (p);
        setReal (p, "BITGNAW JITTER", 80.0f);
        setReal (p, "NOISE LEVEL", -12.0f);
        setReal (p, "DRIFTER RANDOM", 90.0f);
    };

    Orvik processor;
    configure (processor);
    prepare (processor);
    auto first = makeTestSignal (6000);
    processInBlocks (processor, first, 333);

    prepare (processor);
    auto second = makeTestSignal (6000);
    processInBlocks (processor, second, 333);
    expectBuffersEqual (first, second);

    Orvik other;
    configure (other);
    prepare (other);
    auto third = makeTestSignal (6000);
    processInBlocks (other, third, 333);
    expectBuffersEqual (first, third);
}

TEST (ProcessingFrame, TonusTiltsAroundItsCorner)
{
    // +100 doubles the band above the corner and halves the band below: a constant (DC) input is halved.
    Orvik processor;
    setReal (processor, ParameterIndex::tonus, 100.0f);
    prepare (processor);
    auto buffer = constantStereo (48000, 0.5f, 0.5f);
    processInBlocks (processor, buffer, 512);
    EXPECT_NEAR (buffer.getSample (0, 47999), 0.25f, 1.0e-6f);

    // The first sample is mostly above the corner: low = x * cf, y = low / 2 + 2 * (x - low).
    const float cf = static_cast<float> (1.0 - std::exp (-4400.0 / 48000.0));
    const float low = 0.5f * cf;
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), low / 2.0f + 2.0f * (0.5f - low));
}

TEST (ProcessingFrame, ABlockBeforeAnyPrepareRunsTheMasterSectionOnly)
{
    // Some hosts process before activating; the modules' delay lines have no storage yet.
    Orvik processor;
    switchOnAllModules (processor);
    setReal (processor, ParameterIndex::output, -6.0f);
    auto buffer = makeTestSignal (256);
    const auto input = buffer;
    processInBlocks (processor, buffer, 256);

    const float gain = powf (10.0f, -6.0f * 0.05f);
    for (int n = 0; n < 256; ++n)
        ASSERT_NEAR (buffer.getSample (0, n), gain * input.getSample (0, n), 1.0e-6f) << n;
}

TEST (ProcessingFrame, ChunksAndCachedCoefficientsGiveExactlyThePerSampleArithmetic)
{
    // One processor runs its modules over whole chunks, keeps its coefficients while their inputs stay the
    // same and reads its parameters only after a change; the reference is handed one sample per block and
    // forgets all of that before every sample, which is the plain per-sample arithmetic. Settings change
    // between blocks: in blocks of 1024 samples, once per block, so the smoothers ramp for 15 ms (where
    // modules step sample by sample) and settle; in runs of blocks of 8 and of 1 sample, every 200 samples,
    // so new targets arrive while earlier ramps still run and modules switch on and off between calls.
    struct Case
    {
        int blockSize;
        int samplesPerChange;
    };
    const Case cases[] { { 1024, 1024 }, { 8, 200 }, { 1, 200 } };

    const std::vector<std::vector<std::pair<const char*, float>>> changes {
        {},
        { { "NOISE TONE", 80 }, { "NOISE LEVEL", -20 }, { "FOGGO SIZE", 90 }, { "FOGGO DECAY", 0.4f }, { "TONUS", 60 } },
        { { "PUNCHFORGE DRIVE", 100 }, { "PUNCHFORGE ATTACK", 0.1f }, { "PUNCHFORGE RELEASE", 300 }, { "SHAPER", 2 } },
        { { "BITGNAW BITS", 3 }, { "BITGNAW MIX HP", 100 }, { "BLAZZER HEAT", 100 }, { "BLAZZER SAT", 5 }, { "OUTPUT", -90 } },
        { { "OUTPUT", 6 }, { "TONUS", -100 }, { "FOGGO DECAY", 8 }, { "BLAZZER COMP", 0 }, { "NOISE TONE", 0 } },
        { { "DUOVOX ON", 0 }, { "NOISE MIX", 30 }, { "DRIFTER WOW", 80 }, { "MONO", 1 } },
        { { "DUOVOX ON", 1 }, { "FOGGO ON", 0 }, { "DRIFTER MIX", 0 }, { "FX AMOUNT", 60 }, { "TEXTURE", 3 } },
        { { "FOGGO ON", 1 }, { "BLAZZER ON", 0 }, { "PUNCHFORGE MIX", 50 }, { "MONO", 0 }, { "SHAPER", 4 } },
        { { "BLAZZER ON", 1 }, { "DRIFTER MIX", 100 }, { "BITGNAW ON", 0 }, { "OUTPUT", -3 } },
        { { "BITGNAW ON", 1 }, { "NOISE ON", 0 }, { "FX AMOUNT", 100 } },
        { { "NOISE ON", 1 } },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << testCase.blockSize);
        Orvik cached, reference;
        for (auto* processor : { &cached, &reference })
        {
            switchOnAllModules (*processor);
            for (int module = 0; module < moduleCount; ++module)
                setReal (*processor, ParameterIndex::mix (module), 100.0f);
            prepare (*processor, 48000.0, testCase.blockSize);
        }

        juce::MidiBuffer midi;
        for (const auto& change : changes)
        {
            for (const auto& [id, value] : change)
            {
                setReal (cached, id, value);
                setReal (reference, id, value);
            }

            auto cachedRun = makeTestSignal (testCase.samplesPerChange);
            auto referenceRun = cachedRun;
            processInBlocks (cached, cachedRun, testCase.blockSize);
            for (int n = 0; n < referenceRun.getNumSamples(); ++n)
            {
                reference.forgetCoefficients();
                juce::AudioBuffer<float> oneSample (referenceRun.getArrayOfWritePointers(), 2, n, 1);
                reference.processBlock (oneSample, midi);
            }
            expectBuffersEqual (cachedRun, referenceRun);
        }
    }
}

TEST (ProcessingFrame, ProcessBlockNeverAllocates)
{
    Orvik processor;
    switchOnAllModules (processor);
    for (int module = 0; module < moduleCount; ++module)
        setReal (processor, ParameterIndex::mix (module), 100.0f);
    prepare (processor, 48000.0, 512);
    juce::MidiBuffer midi;

    for (int blockSize : { 1, 64, 512, 4096 })
    {
        auto buffer = makeTestSignal (blockSize);
        allocation_counter::reset();
        allocation_counter::enable (true);
        processor.processBlock (buffer, midi);
        allocation_counter::enable (false);
        EXPECT_EQ (allocation_counter::count(), 0) << blockSize;

        setReal (processor, ParameterIndex::tonus, (float) blockSize / 100.0f); // a target change starts a new ramp
        allocation_counter::enable (true);
        processor.processBlock (buffer, midi);
        allocation_counter::enable (false);
        EXPECT_EQ (allocation_counter::count(), 0) << blockSize << " while ramping";
    }
}

TEST (ProcessingFrame, HostileBlocksAndRatesNeitherCrashNorAllocateAndStayDeterministic)
{
    // Zero-sample blocks, blocks far longer than announced, repeated prepares at every common rate,
    // and input far beyond full scale, with every module on at full mix, in either quality.
    const auto render = [] (Quality quality)
    {
        Orvik processor;
        processor.setQuality (quality);
        switchOnAllModules (processor);
        for (int module = 0; module < moduleCount; ++module)
            setReal (processor, ParameterIndex::mix (module), 100.0f);
        setReal (processor, ParameterIndex::shaper, 3.0f);

        std::vector<float> output;
        juce::MidiBuffer midi;
        for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0, 48000.0 })
        {
            prepare (processor, rate, 64);
            for (int blockSize : { 0, 64, 0, 2048, 1 })
            {
                auto buffer = makeTestSignal (blockSize, rate);
                buffer.applyGain (1000.0f);
                allocation_counter::reset();
                allocation_counter::enable (true);
                processor.processBlock (buffer, midi);
                allocation_counter::enable (false);
                EXPECT_EQ (allocation_counter::count(), 0) << rate << " " << blockSize;
                for (int n = 0; n < blockSize; ++n)
                    output.push_back (buffer.getSample (0, n));
            }
        }
        return output;
    };

    for (const auto quality : { Quality::standard, Quality::hq })
    {
        const auto first = render (quality);
        const auto second = render (quality);
        ASSERT_EQ (first.size(), second.size());
        for (size_t n = 0; n < first.size(); ++n)
        {
            ASSERT_TRUE (std::isfinite (first[n])) << n;
            ASSERT_EQ (first[n], second[n]) << n;
        }
    }
}
