/*
 * Checks that NaN, infinity and overflow do not spread through the plug-in. The delay line is
 * tested alone first, for reads at non-finite delays and for its scan of recent writes.
 * Whole-processor tests then cover two different cases: a non-finite input sample must leave the
 * output identical to that for a zero sample, while finite input large enough to overflow inside
 * may spoil its own blocks but not later ones. A last test checks that bypass passes the signal
 * through unchanged in stereo and mono-to-stereo layouts.
 */
#include "OrvikFixture.h"
#include "presets/FactoryPresets.h"

#include <limits>

using namespace orvik_test;

namespace
{
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    constexpr float floatMaximum = std::numeric_limits<float>::max();

    // ASSERT_TRUE needs a function returning void and leaves only this helper, so a rejected
    // layout is recorded as a failure while the caller carries on. Call it before prepareToPlay(),
    // so that the processor is prepared for the layout in use.
    void setLayout (Orvik& processor, const juce::AudioChannelSet& input)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (processor.setBusesLayout (layout));
    }

    bool blockIsFinite (const juce::AudioBuffer<float>& buffer, int start, int length)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            if (! allFinite (buffer.getReadPointer (channel, start), length))
                return false;
        return true;
    }

    // Half a second of the test signal through a freshly prepared processor with the preset applied.
    juce::AudioBuffer<float> render (const FactoryPreset* preset, const juce::AudioChannelSet& input,
                                     int badSample, float badValue)
    {
        // A new processor per render keeps state from one bad value out of the next comparison. A
        // null preset stands for the initial settings.
        Orvik processor;
        setLayout (processor, input);
        applyFactoryPreset (processor, preset);
        processor.prepareToPlay (48000.0, 300);

        auto buffer = makeTestSignal (24000);
        // The bad value goes into channel 0, the channel that carries the signal in the mono
        // layout too.
        buffer.setSample (0, badSample, badValue);
        processInBlocks (processor, buffer, 300);
        return buffer;
    }
}

TEST (DelayLine, NonFiniteDelaysReadInsideTheLine)
{
    DelayLine line;
    line.prepare (48000.0);
    // Each written value is its own write number, so a read shows which write it came from. Ten
    // writes more than the line holds make sure that it has wrapped.
    for (int n = 1; n <= line.length() + 10; ++n)
        line.write (static_cast<float> (n));

    const auto newest = static_cast<float> (line.length() + 10);
    // NaN has to end up at the newest sample like a delay below the range; a clamp built on plain
    // comparisons can let NaN through, since they are all false for it.
    EXPECT_EQ (line.read (notANumber), newest);
    EXPECT_EQ (line.read (-infinity), newest);
    EXPECT_EQ (line.read (infinity), line.read (static_cast<float> (line.length() - 3)));
}

TEST (DelayLine, RecentWritesAreCheckedAcrossTheWrap)
{
    DelayLine line;
    line.prepare (48000.0);
    // The infinity is the sixth of length - 2 writes, so length - 8 finite ones follow it. A scan
    // of length - 8 writes just misses it and one of length - 7 just reaches it.
    for (int n = 0; n < line.length() - 2; ++n)
        line.write (n == 5 ? infinity : 0.0f);

    EXPECT_FALSE (line.recentWritesFinite (line.length() - 7)); // reaches back to the sixth write
    EXPECT_TRUE (line.recentWritesFinite (line.length() - 8));
    // Two of these writes fill the line and two replace its oldest entries, but the sixth write
    // survives. It is now four writes further back, so the boundary moves from length - 7 to
    // length - 3.
    for (int n = 0; n < 4; ++n)
        line.write (0.0f); // wraps
    EXPECT_TRUE (line.recentWritesFinite (line.length() - 4));
    EXPECT_FALSE (line.recentWritesFinite (line.length() - 3));
    EXPECT_FALSE (line.recentWritesFinite (1000000));

    line.clear();
    EXPECT_TRUE (line.recentWritesFinite (1000000));
}

// A NaN or infinite input sample is processed as silence: the output equals, bit for bit, that of the
// same input with the sample set to 0, in both layouts, for every preset (no state keeps it, no mid/side
// stage or MONO carries it into the other channel).
TEST (NonFiniteInput, IsProcessedAsSilenceByEveryPreset)
{
    std::vector<const FactoryPreset*> presets { nullptr };
    for (const auto& preset : factoryPresets)
        presets.push_back (&preset);

    // With blocks of 300 this is sample 45 of block 41, so the value arrives in the middle of a
    // block and after the processor has built up state.
    const int badSample = 12345;
    for (const auto* preset : presets)
    {
        for (const auto& input : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
        {
            SCOPED_TRACE ((preset != nullptr ? juce::String (preset->name) : juce::String (initPresetName)) + ", " + input.getDescription());
            const auto reference = render (preset, input, badSample, 0.0f);
            // Without this check a reference that was itself NaN could match an equally broken
            // output bit for bit.
            ASSERT_TRUE (blockIsFinite (reference, 0, reference.getNumSamples()));

            for (const float badValue : { notANumber, infinity, -infinity })
            {
                SCOPED_TRACE (badValue);
                const auto output = render (preset, input, badSample, badValue);
                for (int channel = 0; channel < 2; ++channel)
                    ASSERT_EQ (std::memcmp (output.getReadPointer (channel), reference.getReadPointer (channel),
                                            sizeof (float) * (size_t) output.getNumSamples()), 0) << "channel " << channel;
            }
        }
    }
}

// Input at the float maximum through FOGGO at full DECAY and OUTPUT +12 dB overflows; whatever state
// overflowed is cleared at the end of that block, so every later block of ordinary input is finite.
TEST (NonFiniteState, IsClearedAtTheEndOfTheBlockInWhichItAppeared)
{
    struct Case
    {
        const char* what;
        bool allModules;
        float fxAmount;
        float outputDb;
        int burstStart, burstLength;
    };

    // With blocks of 256, the 512-sample bursts fill blocks 4 and 5 exactly. Samples 1100 to 1299
    // start partway into block 4 and end partway into block 5, and sample 1300 lies within block
    // 5, so block 6 is the first one checked in each case.
    const Case cases[] {
        { "FOGGO alone, overflowing output", false, 100.0f, 12.0f, 1024, 512 },
        { "all modules, burst inside a block", true, 100.0f, 12.0f, 1100, 200 },
        { "FOGGO alone, one sample", false, 100.0f, 12.0f, 1300, 1 },
        // The dry output stays finite while FOGGO's loops overflow; raising FX AMOUNT later must not bring it back.
        { "FOGGO heard only later", false, 0.0f, -20.0f, 1024, 512 },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        constexpr int blockSize = 256;
        Orvik processor;
        if (testCase.allModules)
            switchOnAllModules (processor);
        setReal (processor, "FOGGO ON", 1.0f);
        setReal (processor, "FOGGO MIX", 100.0f);
        setReal (processor, "FOGGO DECAY", 8.0f);
        setReal (processor, "FX AMOUNT", testCase.fxAmount);
        setReal (processor, "OUTPUT", testCase.outputDb);
        processor.prepareToPlay (48000.0, blockSize);

        auto buffer = makeTestSignal (48000);
        for (int n = testCase.burstStart; n < testCase.burstStart + testCase.burstLength; ++n)
        {
            // The float maximum is still finite, so it tests overflow inside the processor rather
            // than the handling of non-finite input. The sign patterns of period 2 and 3 give
            // samples where the channels agree and others where they are opposed, so that both
            // their sum and their difference can overflow.
            buffer.setSample (0, n, n % 2 == 0 ? floatMaximum : -floatMaximum);
            buffer.setSample (1, n, n % 3 == 0 ? floatMaximum : -floatMaximum);
        }

        juce::MidiBuffer midi;
        const int lastBurstBlock = (testCase.burstStart + testCase.burstLength - 1) / blockSize;
        for (int block = 0; block * blockSize < buffer.getNumSamples(); ++block)
        {
            // This changes something only in the case that starts at FX AMOUNT 0: the effect path
            // becomes audible in the first checked block, exposing anything non-finite still held
            // in its loops.
            if (block == lastBurstBlock + 1)
                setReal (processor, "FX AMOUNT", 100.0f);

            const int length = juce::jmin (blockSize, buffer.getNumSamples() - block * blockSize);
            // The view refers to the samples in buffer and copies nothing, so processBlock()
            // writes its result there for the check below. The last block has 128 samples, as
            // 48000 is 187 x 256 + 128.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, block * blockSize, length);
            processor.processBlock (view, midi);
            if (block > lastBurstBlock)
            {
                ASSERT_TRUE (blockIsFinite (buffer, block * blockSize, length)) << "block " << block;
            }
        }
    }
}

TEST (Bypass, KeepsTheChannelLayout)
{
    for (const auto& input : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        SCOPED_TRACE (input.getDescription());
        Orvik processor;
        setLayout (processor, input);
        switchOnAllModules (processor);
        processor.prepareToPlay (48000.0, 512);

        auto buffer = makeTestSignal (512);
        // The copy is taken before channel 1 is cleared. In the mono layout the right output can
        // then match the original left channel only if bypass copies it there.
        const auto original = buffer;
        if (input == juce::AudioChannelSet::mono())
            buffer.clear (1, 0, 512);

        juce::MidiBuffer midi;
        processor.processBlockBypassed (buffer, midi);
        const int rightSource = input == juce::AudioChannelSet::mono() ? 0 : 1;
        for (int n = 0; n < 512; ++n)
        {
            ASSERT_EQ (buffer.getSample (0, n), original.getSample (0, n));
            ASSERT_EQ (buffer.getSample (1, n), original.getSample (rightSource, n));
        }
    }
}
