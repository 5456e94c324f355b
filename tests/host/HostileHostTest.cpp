#include "HostedPlugin.h"
#include "OrvikFixture.h"

#include <limits>
#include <thread>

using namespace orvik_test;

namespace
{
    void loadSignal (juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& signal, int start)
    {
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, signal, channel, start % (signal.getNumSamples() - block.getNumSamples()), block.getNumSamples());
    }
}

// A host sends NaN or an infinity as the normalised value of each parameter in turn, through the
// parameter changes of a process call, while every module runs: nothing crashes and the output stays
// sample for sample that of an in-process processor whose parameters were never touched, so every
// parameter kept the value it had.
TEST (HostileHost, NonFiniteParameterValuesAreRefusedWhileProcessing)
{
    constexpr int blockSize = 512;
    auto instance = hosted_plugin::load (48000.0, blockSize);
    ASSERT_NE (instance, nullptr);
    Orvik reference;
    const auto& parameters = instance->getParameters();
    for (int module = 0; module < moduleCount; ++module)
    {
        parameters[ParameterIndex::onSwitch (module)]->setValue (1.0f);
        setReal (reference, ParameterIndex::onSwitch (module), 1.0f);
    }

    // The hosted plug-in takes the switches with its first block; then both start from a fresh prepare.
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    instance->enableAllBuses();
    instance->prepareToPlay (48000.0, blockSize);
    block.clear();
    instance->processBlock (block, midi);
    instance->releaseResources();
    instance->prepareToPlay (48000.0, blockSize);
    reference.setRateAndBufferSizeDetails (48000.0, blockSize);
    reference.prepareToPlay (48000.0, blockSize);

    const auto signal = makeTestSignal (48000);
    juce::AudioBuffer<float> expected (2, blockSize);
    int position = 0;
    for (int index = 0; index < ParameterIndex::count; ++index)
    {
        SCOPED_TRACE (reference.getParameters()[index]->getName (100));
        for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity() })
        {
            SCOPED_TRACE (bad);
            // From the host's automation thread, so the value travels with the next process call. (JUCE's host
            // also queues it for the edit controller, whose wrapper clamps values to 0..1 as VST3 prescribes.)
            std::thread automation ([&] { parameters[index]->setValue (bad); });
            automation.join();

            for (int n = 0; n < 2; ++n, position += blockSize)
            {
                loadSignal (block, signal, position);
                loadSignal (expected, signal, position);
                instance->processBlock (block, midi);
                reference.processBlock (expected, midi);
                for (int channel = 0; channel < 2; ++channel)
                    for (int sample = 0; sample < blockSize; ++sample)
                        ASSERT_EQ (block.getSample (channel, sample), expected.getSample (channel, sample))
                            << "channel " << channel << " sample " << sample;
            }
        }
    }
    instance->releaseResources();
}

// The host's soft bypass passes the input through and keeps the channel layout: a mono input reaches
// both outputs, a stereo input passes channel by channel.
TEST (HostileHost, BypassKeepsTheChannelLayout)
{
    for (const auto& input : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        SCOPED_TRACE (input.getDescription());
        constexpr int blockSize = 256;
        auto instance = hosted_plugin::load (48000.0, blockSize);
        ASSERT_NE (instance, nullptr);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (instance->setBusesLayout (layout));
        for (int module = 0; module < moduleCount; ++module)
            instance->getParameters()[ParameterIndex::onSwitch (module)]->setValue (1.0f);
        instance->getBypassParameter()->setValue (1.0f);
        instance->prepareToPlay (48000.0, blockSize);

        const auto signal = makeTestSignal (blockSize * 4);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < signal.getNumSamples(); start += blockSize)
        {
            block.clear();
            block.copyFrom (0, 0, signal, 0, start, blockSize);
            if (input == juce::AudioChannelSet::stereo())
                block.copyFrom (1, 0, signal, 1, start, blockSize);
            instance->processBlock (block, midi);
            if (start == 0)
                continue; // the bypass value arrives with the first block

            const int rightSource = input == juce::AudioChannelSet::mono() ? 0 : 1;
            for (int n = 0; n < blockSize; ++n)
            {
                ASSERT_EQ (block.getSample (0, n), signal.getSample (0, start + n)) << n;
                ASSERT_EQ (block.getSample (1, n), signal.getSample (rightSource, start + n)) << n;
            }
        }
        instance->releaseResources();
    }
}
