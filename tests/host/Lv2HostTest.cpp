#include "HostedPlugin.h"
#include "MessagePump.h"
#include "OrvikFixture.h"
#include "formats/lv2/Lv2Ports.h"

#if defined (ORVIK_LV2_BUNDLE)

using namespace orvik_test;

namespace
{
    juce::String savedState (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock block;
        instance.getStateInformation (block);
        return block.toString();
    }

    void restoreState (juce::AudioPluginInstance& instance, const juce::String& state)
    {
        instance.setStateInformation (state.toRawUTF8(), (int) state.getNumBytesAsUTF8());
    }

    // The host keeps the plug-in's own state block as the text of its "StateString" property.
    const juce::String stateStringKey = juce::String (ORVIK_LV2_URI) + ":StateString> \"";

    juce::String pluginStateText (const juce::String& hostState)
    {
        return hostState.fromFirstOccurrenceOf (stateStringKey, false, false).upToFirstOccurrenceOf ("\"", false, false);
    }

    std::unique_ptr<juce::XmlElement> pluginDocument (const juce::String& hostState)
    {
        juce::MemoryBlock block;
        if (! block.fromBase64Encoding (pluginStateText (hostState)))
            return nullptr;
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    juce::String withPluginStateText (const juce::String& hostState, const juce::String& text)
    {
        return hostState.replace (stateStringKey + pluginStateText (hostState) + "\"", stateStringKey + text + "\"");
    }

    juce::String encode (const juce::XmlElement& document)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (document, block);
        return block.toBase64Encoding();
    }

    double savedValue (const juce::XmlElement& document, const juce::String& id)
    {
        const auto* entry = document.getChildByAttribute ("id", id);
        return entry != nullptr ? entry->getDoubleAttribute ("value") : std::numeric_limits<double>::quiet_NaN();
    }
}

TEST (HostedLv2, IdentityAndTheFortyEightParameters)
{
    const auto description = hosted_lv2::describe();
    EXPECT_EQ (description.name, "KOBU Orvik");
    EXPECT_EQ (description.manufacturerName, "KOBU Audio");
    EXPECT_EQ (description.pluginFormatName, "LV2");
    EXPECT_EQ (description.fileOrIdentifier, ORVIK_LV2_URI);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);

    auto instance = hosted_lv2::load();
    ASSERT_NE (instance, nullptr);
    // The module running is the build tree's, never an installed copy.
    EXPECT_EQ (loadedLv2ModuleFiles(), juce::StringArray { hosted_lv2::bundle().getChildFile ("libKOBU Orvik.so").getFullPathName() });
    Orvik reference;
    EXPECT_EQ (instance->getParameters().size(), ParameterIndex::count + 1) << "the 48 and the host's bypass";

    for (int index = 0; index < ParameterIndex::count; ++index)
    {
        auto& expected = parameter (reference, index);
        SCOPED_TRACE (expected.getParameterID());
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (hostedParameterByName (*instance, expected.getName (100)));
        ASSERT_NE (hosted, nullptr);

        // The parameter's LV2 identity is its control port's symbol.
        EXPECT_EQ (hosted->getParameterID(), "sym:" + lv2_ports::parameterSymbol (expected.getParameterID()));
        EXPECT_FLOAT_EQ (hosted->getDefaultValue(), expected.getDefaultValue());
        EXPECT_EQ (hosted->isBoolean(), expected.isBoolean());
        if (expected.isBoolean())
        {
            EXPECT_EQ (hosted->getText (0.0f, 100), expected.getText (0.0f, 100));
            EXPECT_EQ (hosted->getText (1.0f, 100), expected.getText (1.0f, 100));
        }
        else if (expected.isDiscrete())
        {
            // A choice is an integer port with a named scale point per index.
            EXPECT_EQ (hosted->getText (0.0f, 100), expected.getText (0.0f, 100));
            EXPECT_EQ (hosted->getText (1.0f, 100), expected.getText (1.0f, 100));
        }
        else
        {
            EXPECT_FLOAT_EQ (hosted->getText (0.0f, 100).getFloatValue(), expected.getNormalisableRange().start);
            EXPECT_FLOAT_EQ (hosted->getText (1.0f, 100).getFloatValue(), expected.getNormalisableRange().end);
        }
    }
}

TEST (HostedLv2, RendersSampleForSampleLikeTheInProcessProcessorAtOddBlockSizes)
{
    constexpr int maximumBlockSize = 512;
    const int blockSizes[] { 173, 512, 7, 333, 1, 64, 511 };

    // Both take the settings before their first block, so both play them from the first sample. (JUCE's LV2
    // hosting sets its parameters from the ports when it prepares: values set before that are lost.)
    Orvik reference;
    auto instance = hosted_lv2::load (48000.0, maximumBlockSize);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, maximumBlockSize);

    const std::pair<const char*, float> settings[] { { "FOGGO DECAY", 3.8f }, { "TEXTURE", 5.0f }, { "SHAPER", 3.0f },
                                                     { "BITGNAW BITS", 9.0f }, { "TONUS", -35.0f }, { "FX AMOUNT", 90.0f } };
    const auto set = [&] (juce::RangedAudioParameter& p, float value) {
        p.setValueNotifyingHost (p.convertTo0to1 (value));
        hostedParameterByName (*instance, p.getName (100))->setValueNotifyingHost (p.getValue());
    };
    for (int module = 0; module < moduleCount; ++module)
        set (parameter (reference, ParameterIndex::onSwitch (module)), 1.0f);
    for (const auto& [id, value] : settings)
        set (*reference.parameters.getParameter (id), value);
    reference.setRateAndBufferSizeDetails (48000.0, maximumBlockSize);
    reference.prepareToPlay (48000.0, maximumBlockSize);

    juce::MidiBuffer midi;
    const auto signal = makeTestSignal (48000);
    double peak = 0.0;
    for (int start = 0, which = 0; start < signal.getNumSamples(); ++which)
    {
        const int length = juce::jmin (blockSizes[which % std::size (blockSizes)], signal.getNumSamples() - start);
        juce::AudioBuffer<float> hosted (2, length);
        juce::AudioBuffer<float> expected (2, length);
        for (int channel = 0; channel < 2; ++channel)
        {
            hosted.copyFrom (channel, 0, signal, channel, start, length);
            expected.copyFrom (channel, 0, signal, channel, start, length);
        }
        instance->processBlock (hosted, midi);
        reference.processBlock (expected, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < length; ++n)
            {
                ASSERT_EQ (hosted.getSample (channel, n), expected.getSample (channel, n)) << "channel " << channel << " sample " << start + n;
                peak = std::max (peak, (double) std::abs (expected.getSample (channel, n)));
            }
        start += length;
    }
    EXPECT_GT (peak, 0.05);
    instance->releaseResources();
}

TEST (HostedLv2, StateSavedByOneInstanceRestoresIntoAnother)
{
    // Values set once prepared: JUCE's LV2 hosting sets its parameters from the ports when it prepares.
    auto original = hosted_lv2::load (48000.0, 64);
    ASSERT_NE (original, nullptr);
    original->prepareToPlay (48000.0, 64);
    Orvik reference;
    for (const auto& [id, value] : { std::pair<const char*, float> { "DUOVOX ON", 1.0f }, { "FOGGO DECAY", 0.3f }, { "OUTPUT", -12.0f }, { "TEXTURE", 7.0f } })
    {
        auto* p = reference.parameters.getParameter (id);
        hostedParameterByName (*original, p->getName (100))->setValueNotifyingHost (p->convertTo0to1 (value));
    }
    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;
    block.clear();
    original->processBlock (block, midi); // delivers the changes to the plug-in

    const auto saved = savedState (*original);
    const auto document = pluginDocument (saved);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (savedValue (*document, "DUOVOX ON"), 1.0);
    EXPECT_FLOAT_EQ ((float) savedValue (*document, "FOGGO DECAY"), 0.3f);
    EXPECT_EQ (savedValue (*document, "OUTPUT"), -12.0);
    EXPECT_EQ (savedValue (*document, "TEXTURE"), 7.0);

    auto restored = hosted_lv2::load();
    ASSERT_NE (restored, nullptr);
    restoreState (*restored, saved);
    const auto restoredDocument = pluginDocument (savedState (*restored));
    ASSERT_NE (restoredDocument, nullptr);
    EXPECT_EQ (restoredDocument->toString(), document->toString());
}

// A state the host did not save, or one taken from the VST3 (the same document), goes through the same
// checks: values that are not finite numbers keep the parameter as it was, unreadable blocks change nothing.
TEST (HostedLv2, ForeignAndDamagedStatesAreCheckedAsInEveryFormat)
{
    auto instance = hosted_lv2::load();
    ASSERT_NE (instance, nullptr);
    const auto fresh = savedState (*instance);
    const auto document = pluginDocument (fresh);
    ASSERT_NE (document, nullptr);

    auto edited = std::make_unique<juce::XmlElement> (*document);
    edited->setAttribute ("preset", "From: elsewhere");
    edited->getChildByAttribute ("id", "OUTPUT")->setAttribute ("value", "nan");
    edited->getChildByAttribute ("id", "TONUS")->setAttribute ("value", "1.1E4294967297");
    edited->getChildByAttribute ("id", "FOGGO DECAY")->setAttribute ("value", "3");
    restoreState (*instance, withPluginStateText (fresh, encode (*edited)));

    auto restored = pluginDocument (savedState (*instance));
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getStringAttribute ("preset"), "From elsewhere");
    EXPECT_EQ (savedValue (*restored, "OUTPUT"), 0.0);
    EXPECT_EQ (savedValue (*restored, "TONUS"), 0.0);
    EXPECT_FLOAT_EQ ((float) savedValue (*restored, "FOGGO DECAY"), 3.0f);

    for (const auto* damaged : { "", "12.abc", "99999.QUJD", "1.", "-5.AAAA" })
    {
        restoreState (*instance, withPluginStateText (fresh, damaged));
        const auto after = pluginDocument (savedState (*instance));
        ASSERT_NE (after, nullptr) << damaged;
        EXPECT_FLOAT_EQ ((float) savedValue (*after, "FOGGO DECAY"), 3.0f) << damaged;
    }
}

// A real window on the test display (the test command runs a window manager there).
TEST (HostedLv2, EditorOpensAndCloses)
{
    auto instance = hosted_lv2::load();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());
    for (int round = 0; round < 3; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1296);
        EXPECT_EQ (editor->getHeight(), 648);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        pumpMessages (300);
        EXPECT_TRUE (editor->isShowing());
        editor->setVisible (false);
        editor->removeFromDesktop();
    }
}

#endif
