#include "BusySettings.h"
#include "HostedPlugin.h"
#include "OrvikFixture.h"

using namespace orvik_test;

TEST (HostedPlugin, FactoryReportsTheIdentity)
{
    const auto description = hosted_plugin::describe();
    EXPECT_EQ (description.name, "KOBU Orvik");
    EXPECT_EQ (description.manufacturerName, "KOBU Audio");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_TRUE (description.category.contains ("Fx")) << description.category;
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST (HostedPlugin, ListsTheFortyEightParametersThenBypass)
{
    auto instance = hosted_plugin::load();
    ASSERT_NE (instance, nullptr);
    Orvik reference;

    const auto& hosted = instance->getParameters();
    ASSERT_EQ (hosted.size(), 49);
    for (int index = 0; index < 48; ++index)
    {
        auto* expected = reference.getParameters()[index];
        EXPECT_EQ (hosted[index]->getName (100), expected->getName (100)) << index;
        EXPECT_FLOAT_EQ (hosted[index]->getDefaultValue(), expected->getDefaultValue()) << index;
        EXPECT_EQ (hosted[index]->getCurrentValueAsText(), expected->getCurrentValueAsText()) << index;
        EXPECT_TRUE (hosted[index]->isAutomatable()) << index;
    }
    EXPECT_EQ (hosted[48]->getName (100), "Bypass");
    EXPECT_EQ (instance->getBypassParameter(), hosted[48]);
}

TEST (HostedPlugin, LayoutsProgramsLatencyAndTail)
{
    auto instance = hosted_plugin::load();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "KOBU Orvik");
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_EQ (instance->getTailLengthSeconds(), 8.0);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_TRUE (instance->hasEditor());
    // JUCE's VST3 host lists no program list for a single program; when it does, the name is fixed.
    EXPECT_LE (instance->getNumPrograms(), 1);
    if (instance->getNumPrograms() == 1)
    {
        EXPECT_EQ (instance->getProgramName (0), "Init Preset");
    }

    using Set = juce::AudioChannelSet;
    struct Case { Set input; Set output; bool accepted; };
    const Case cases[] = {
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::stereo(), false },
        { Set::stereo(), Set::create5point1(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}

TEST (HostedPlugin, RendersSampleForSampleLikeTheInProcessProcessor)
{
    constexpr int blockSize = 256;
    constexpr int numSamples = blockSize * 188;

    Orvik reference;
    for (const auto& [id, value] : busyModuleSettings)
        setReal (reference, id, value);
    reference.setRateAndBufferSizeDetails (48000.0, blockSize);
    reference.prepareToPlay (48000.0, blockSize);
    auto expected = makeTestSignal (numSamples);
    processInBlocks (reference, expected, blockSize);

    auto instance = hosted_plugin::load (48000.0, blockSize);
    ASSERT_NE (instance, nullptr);
    for (const auto& [id, value] : busyModuleSettings)
    {
        const int index = reference.parameters.getParameter (id)->getParameterIndex();
        auto* p = instance->getParameters()[index];
        p->setValueNotifyingHost (reference.parameters.getParameter (id)->convertTo0to1 (value));
    }
    instance->enableAllBuses();
    instance->prepareToPlay (48000.0, blockSize);

    // The hosted plug-in takes parameter changes with its first block; give it one silent block, then
    // compare from a fresh prepare so both start from the same state. Like a DAW, the host side
    // reuses one block buffer.
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    block.clear();
    instance->processBlock (block, midi);
    instance->releaseResources();
    instance->prepareToPlay (48000.0, blockSize);

    auto actual = makeTestSignal (numSamples);
    for (int start = 0; start < numSamples; start += blockSize)
    {
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, actual, channel, start, blockSize);
        instance->processBlock (block, midi);
        for (int channel = 0; channel < 2; ++channel)
            actual.copyFrom (channel, start, block, channel, 0, blockSize);
    }
    instance->releaseResources();

    double peak = 0.0;
    for (int channel = 0; channel < 2; ++channel)
        for (int n = 0; n < numSamples; ++n)
        {
            ASSERT_EQ (actual.getSample (channel, n), expected.getSample (channel, n)) << "channel " << channel << " sample " << n;
            peak = std::max (peak, (double) std::abs (expected.getSample (channel, n)));
        }
    EXPECT_GT (peak, 0.05);
}
