#include "HostedPlugin.h"
#include "MessagePump.h"
#include "QualityStates.h"

namespace
{
    using hosted_plugin::saveState;
    using hosted_plugin::componentBlock;
    using hosted_plugin::pluginState;

    juce::MemoryBlock withComponentBlock (const juce::MemoryBlock& hostState, const juce::MemoryBlock& component)
    {
        auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        auto* element = head->getChildByName ("IComponent");
        element->deleteAllChildElements();
        element->addTextElement (component.toBase64Encoding());

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*head, block);
        return block;
    }

}

TEST (HostState, BlockSavedByTheHostRestoresIntoAFreshInstance)
{
    auto original = hosted_plugin::load();
    ASSERT_NE (original, nullptr);

    const auto freshState = pluginState (saveState (*original));
    ASSERT_NE (freshState, nullptr);
    EXPECT_EQ (freshState->getTagName(), "ORVIK");
    EXPECT_EQ (freshState->getStringAttribute ("preset"), "Init Preset");
    EXPECT_EQ (freshState->getStringAttribute ("active"), "0");

    const std::initializer_list<std::pair<const char*, float>> changes {
        { "DUOVOX ON", 1.0f }, { "FOGGO DECAY", 0.3f }, { "OUTPUT", 0.1f }, { "Noise texture", 1.0f }
    };
    for (const auto& [id, normalised] : changes)
    {
        auto* parameter = hostedParameterByName (*original, id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (normalised);
    }

    const auto saved = saveState (*original);
    auto restored = hosted_plugin::load();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());

    const auto& originalParameters = original->getParameters();
    const auto& restoredParameters = restored->getParameters();
    ASSERT_EQ (restoredParameters.size(), originalParameters.size());
    for (int index = 0; index < originalParameters.size(); ++index)
        EXPECT_FLOAT_EQ (restoredParameters[index]->getValue(), originalParameters[index]->getValue())
            << originalParameters[index]->getName (100);

    EXPECT_EQ (pluginState (saveState (*restored))->toString(), pluginState (saved)->toString());
}

TEST (HostState, NameAndCompareSlotTravelThroughTheHost)
{
    auto first = hosted_plugin::load();
    ASSERT_NE (first, nullptr);
    const auto hostState = saveState (*first);

    auto state = pluginState (hostState);
    state->setAttribute ("preset", "Host: Take 2");
    state->setAttribute ("active", "1");
    state->createNewChildElement ("Other")->createNewChildElement ("SLOT")->setAttribute ("note", "kept");
    state->getChildByAttribute ("id", "TONUS")->setAttribute ("value", "nan");
    state->getChildByAttribute ("id", "OUTPUT")->setAttribute ("value", "-12");
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*state, edited);

    auto second = hosted_plugin::load();
    ASSERT_NE (second, nullptr);
    const auto restoredState = withComponentBlock (hostState, edited);
    second->setStateInformation (restoredState.getData(), (int) restoredState.getSize());

    const auto saved = pluginState (saveState (*second));
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("preset"), "Host Take 2");
    EXPECT_EQ (saved->getStringAttribute ("active"), "1");
    const auto* other = saved->getChildByName ("Other");
    ASSERT_NE (other, nullptr);
    ASSERT_NE (other->getChildByName ("SLOT"), nullptr);
    EXPECT_EQ (other->getChildByName ("SLOT")->getStringAttribute ("note"), "kept");
    EXPECT_EQ (saved->getChildByAttribute ("id", "TONUS")->getDoubleAttribute ("value"), 0.0);
    EXPECT_EQ (saved->getChildByAttribute ("id", "OUTPUT")->getDoubleAttribute ("value"), -12.0);

    auto* tonus = hostedParameterByName (*second, "TONUS");
    ASSERT_NE (tonus, nullptr);
    EXPECT_FLOAT_EQ (tonus->getValue(), 0.5f);
}

// The quality setting is the project's: a state that holds it sets the latency the hosted plug-in reports once the
// host prepares it, playing or rendering offline, and it comes back with the state in a fresh instance.
TEST (HostState, QualityTravelsWithTheStateAndSetsTheReportedLatency)
{
    const auto hostStateTemplate = saveState (*hosted_plugin::load());
    for (const auto& c : orvik_test::qualityLatencyCases)
    {
        SCOPED_TRACE (orvik_test::describe (c));
        // JUCE's VST3 host reads the latency before it activates the plug-in, so a latency the plug-in sets in its
        // prepare (the offline mode reaches it only then) comes as the wrapper's restart request, through the
        // plug-in's message thread and the host's message loop, as in a DAW.
        const auto prepared = [&c] (juce::AudioPluginInstance& instance) {
            instance.setNonRealtime (c.renderingOffline);
            instance.prepareToPlay (48000.0, 512);
            orvik_test::pumpMessagesUntil ([&] { return instance.getLatencySamples() == c.latency; }, 20000);
            const auto latency = instance.getLatencySamples();
            instance.releaseResources();
            return latency;
        };

        auto first = hosted_plugin::load();
        ASSERT_NE (first, nullptr);
        const auto state = withComponentBlock (hostStateTemplate, orvik_test::stateWithQuality (c.quality));
        first->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (prepared (*first), c.latency);

        // Saved and reopened, as a project is.
        const auto saved = saveState (*first);
        const auto component = componentBlock (saved);
        EXPECT_EQ (orvik_test::savedQuality (component.getData(), component.getSize()), qualityStateText (c.quality));
        auto reopened = hosted_plugin::load();
        ASSERT_NE (reopened, nullptr);
        EXPECT_EQ (reopened->getLatencySamples(), 0);
        reopened->setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (prepared (*reopened), c.latency);
        EXPECT_EQ (pluginState (saveState (*reopened))->toString(), pluginState (saved)->toString());
    }
}
