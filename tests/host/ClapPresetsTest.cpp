#include "ClapHost.h"
#include "OrvikFixture.h"

#include "editor/Panel.h"
#include "formats/clap/ClapParameterIds.h"
#include "presets/FactoryPresets.h"

#include <set>

// The factory presets in a CLAP host's own browser: the module's preset-discovery factory lists them, and the
// plug-in's preset-load extension loads the one the host names.

using clap_test_host::OutputEvents;
using clap_test_host::Plugin;

namespace
{
    std::vector<std::string> menuPresetNames()
    {
        std::vector<std::string> names { initPresetName };
        for (const auto& preset : factoryPresets)
            names.push_back (preset.name);
        return names;
    }

    // What a host's indexer hears from a provider.
    struct Indexer
    {
        Indexer()
        {
            indexer.clap_version = orvikClapVersion;
            indexer.name = "orvik-test-indexer";
            indexer.indexer_data = this;
            indexer.declare_filetype = [] (const clap_preset_discovery_indexer_t*, const clap_preset_discovery_filetype_t*) { return true; };
            indexer.declare_location = [] (const clap_preset_discovery_indexer_t* i, const clap_preset_discovery_location_t* location) {
                static_cast<Indexer*> (i->indexer_data)->locations.push_back (*location);
                return true;
            };
            indexer.declare_soundpack = [] (const clap_preset_discovery_indexer_t*, const clap_preset_discovery_soundpack_t*) { return true; };
            indexer.get_extension = [] (const clap_preset_discovery_indexer_t*, const char*) -> const void* { return nullptr; };
        }

        clap_preset_discovery_indexer_t indexer {};
        std::vector<clap_preset_discovery_location_t> locations;
    };

    struct DiscoveredPreset
    {
        std::string name, loadKey;
        std::vector<std::string> pluginIds;
        uint32_t flags = 0;
    };

    // What a host's metadata receiver records of a crawl; stopAfter makes it refuse the presets after that many.
    struct Receiver
    {
        explicit Receiver (size_t stopAfterToUse = 1000) : stopAfter (stopAfterToUse)
        {
            receiver.receiver_data = this;
            receiver.on_error = [] (const clap_preset_discovery_metadata_receiver_t* r, int32_t, const char* message) {
                self (r).errors.push_back (message);
            };
            receiver.begin_preset = [] (const clap_preset_discovery_metadata_receiver_t* r, const char* name, const char* loadKey) {
                auto& me = self (r);
                if (me.presets.size() == me.stopAfter)
                    return false;
                me.presets.push_back ({ name != nullptr ? name : "", loadKey != nullptr ? loadKey : "", {}, 0 });
                return true;
            };
            receiver.add_plugin_id = [] (const clap_preset_discovery_metadata_receiver_t* r, const clap_universal_plugin_id_t* id) {
                self (r).presets.back().pluginIds.push_back (std::string (id->abi) + ":" + id->id);
            };
            receiver.set_soundpack_id = [] (const clap_preset_discovery_metadata_receiver_t*, const char*) {};
            receiver.set_flags = [] (const clap_preset_discovery_metadata_receiver_t* r, uint32_t flags) { self (r).presets.back().flags = flags; };
            receiver.add_creator = [] (const clap_preset_discovery_metadata_receiver_t*, const char*) {};
            receiver.set_description = [] (const clap_preset_discovery_metadata_receiver_t*, const char*) {};
            receiver.set_timestamps = [] (const clap_preset_discovery_metadata_receiver_t*, clap_timestamp_t, clap_timestamp_t) {};
            receiver.add_feature = [] (const clap_preset_discovery_metadata_receiver_t*, const char*) {};
            receiver.add_extra_info = [] (const clap_preset_discovery_metadata_receiver_t*, const char*, const char*) {};
        }

        static Receiver& self (const clap_preset_discovery_metadata_receiver_t* r) { return *static_cast<Receiver*> (r->receiver_data); }

        clap_preset_discovery_metadata_receiver_t receiver {};
        size_t stopAfter;
        std::vector<DiscoveredPreset> presets;
        std::vector<std::string> errors;
    };

    const clap_preset_discovery_factory_t* discoveryFactory (const char* id)
    {
        return static_cast<const clap_preset_discovery_factory_t*> (clap_test_host::entry().get_factory (id));
    }

    // The plug-in's own block at the start of its saved state, as a document.
    std::unique_ptr<juce::XmlElement> documentOf (const std::vector<char>& state)
    {
        return juce::AudioProcessor::getXmlFromBinary (state.data(), (int) state.size());
    }
}

// Each preset has a provider of its own: its one location is the plug-in, and it describes its one preset by name,
// for this plug-in, as factory content. Together they list the sixteen presets of the editor's menu in its order.
TEST (ClapPresets, DiscoveryListsInitPresetAndTheFifteenFactoryPresets)
{
    const auto* factory = discoveryFactory (CLAP_PRESET_DISCOVERY_FACTORY_ID);
    ASSERT_NE (factory, nullptr);
    EXPECT_EQ (discoveryFactory (CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT), factory);
    const auto count = factory->count (factory);
    EXPECT_EQ (factory->get_descriptor (factory, count), nullptr);

    std::vector<std::string> names;
    std::set<std::string> providerIds;
    for (uint32_t index = 0; index < count; ++index)
    {
        const auto* descriptor = factory->get_descriptor (factory, index);
        ASSERT_NE (descriptor, nullptr);
        SCOPED_TRACE (descriptor->id);
        EXPECT_TRUE (providerIds.insert (descriptor->id).second);

        Indexer indexer;
        const auto* provider = factory->create (factory, &indexer.indexer, descriptor->id);
        ASSERT_NE (provider, nullptr);
        EXPECT_EQ (provider->desc, descriptor);
        ASSERT_TRUE (provider->init (provider));
        ASSERT_EQ (indexer.locations.size(), 1u);
        EXPECT_EQ (indexer.locations[0].kind, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN);
        EXPECT_EQ (indexer.locations[0].location, nullptr);
        EXPECT_EQ (indexer.locations[0].flags, (uint32_t) CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);

        Receiver receiver;
        ASSERT_TRUE (provider->get_metadata (provider, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, &receiver.receiver));
        ASSERT_EQ (receiver.presets.size(), 1u);
        const auto& preset = receiver.presets[0];
        names.push_back (preset.name);
        EXPECT_EQ (preset.loadKey, preset.name);
        EXPECT_EQ (preset.pluginIds, std::vector<std::string> { "clap:audio.kobu.orvik" });
        EXPECT_EQ (preset.flags, (uint32_t) CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);

        // A receiver that refuses the preset hears nothing more of it; a location that is not the plug-in has none.
        Receiver refusing (0);
        EXPECT_TRUE (provider->get_metadata (provider, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, &refusing.receiver));
        EXPECT_TRUE (refusing.presets.empty());
        Receiver elsewhere;
        EXPECT_FALSE (provider->get_metadata (provider, CLAP_PRESET_DISCOVERY_LOCATION_FILE, "/tmp", &elsewhere.receiver));
        EXPECT_TRUE (elsewhere.presets.empty());
        EXPECT_EQ (elsewhere.errors.size(), 1u);
        provider->destroy (provider);
    }
    EXPECT_EQ (names, menuPresetNames());
    EXPECT_EQ (*providerIds.begin(), "audio.kobu.orvik.preset.00");

    Indexer indexer;
    EXPECT_EQ (factory->create (factory, &indexer.indexer, "audio.kobu.orvik.preset.16"), nullptr);
    EXPECT_EQ (factory->create (factory, &indexer.indexer, "audio.kobu.orvik"), nullptr);
}

// One instance loads every preset in the menu's order and back to "Init Preset": each sets all 48 parameters and
// the preset name as the editor's preset menu does on a fresh processor, whatever the preset before it left, and
// the host hears of every change as a gesture, and of the preset as loaded.
TEST (ClapPresets, EachPresetLoadsWhatThePresetMenuLoads)
{
    Plugin clap;
    const auto& presetLoad = clap.extension<clap_plugin_preset_load_t> (CLAP_EXT_PRESET_LOAD);
    EXPECT_EQ (&clap.extension<clap_plugin_preset_load_t> (CLAP_EXT_PRESET_LOAD_COMPAT), &presetLoad);

    auto sequence = menuPresetNames();
    sequence.push_back (initPresetName);
    for (const auto& name : sequence)
    {
        SCOPED_TRACE (name);
        Orvik reference;
        {
            Panel panel (reference, juce::File());
            panel.loadPreset (name);
        }
        juce::MemoryBlock expectedState;
        reference.getStateInformation (expectedState);

        const auto before = documentOf (clap.saveState());
        const auto flushes = clap.host.flushRequests;
        ASSERT_TRUE (presetLoad.from_location (clap.plugin, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, name.c_str()));
        EXPECT_EQ (clap.host.loadedPresets.back(), name);

        const auto loaded = documentOf (clap.saveState());
        ASSERT_NE (loaded, nullptr);
        EXPECT_EQ (loaded->getStringAttribute ("preset"), juce::String (name));
        EXPECT_EQ (loaded->toString(), juce::AudioProcessor::getXmlFromBinary (expectedState.getData(), (int) expectedState.getSize())->toString());

        // Each parameter the preset changed reaches the host as begin, value, end, in the host's own units.
        OutputEvents out;
        clap.params().flush (clap.plugin, nullptr, &out.list);
        int changed = 0;
        for (auto* element : loaded->getChildWithTagNameIterator ("PARAM"))
        {
            const auto id = element->getStringAttribute ("id");
            if (before->getChildByAttribute ("id", id)->getDoubleAttribute ("value") == element->getDoubleAttribute ("value"))
                continue;
            const auto clapId = clapParameterId (id.toStdString());
            std::vector<uint16_t> types;
            for (const auto& event : out.events)
            {
                if (event.id != clapId)
                    continue;
                types.push_back (event.type);
                if (event.type == CLAP_EVENT_PARAM_VALUE)
                {
                    EXPECT_EQ (event.value, clap.value (clapId)) << id;
                }
            }
            EXPECT_EQ (types, (std::vector<uint16_t> { CLAP_EVENT_PARAM_GESTURE_BEGIN, CLAP_EVENT_PARAM_VALUE, CLAP_EVENT_PARAM_GESTURE_END })) << id;
            ++changed;
        }
        EXPECT_EQ (out.events.size(), 3u * (size_t) changed);
        if (changed > 0)
        {
            EXPECT_GT (clap.host.flushRequests, flushes);
        }
    }
    EXPECT_TRUE (clap.host.presetLoadErrors.empty());
}

// A location or load key that names none of the plug-in's presets is refused with the host told why, and nothing
// changes.
TEST (ClapPresets, UnknownPresetsAreRefusedAndChangeNothing)
{
    Plugin clap;
    const auto& presetLoad = clap.extension<clap_plugin_preset_load_t> (CLAP_EXT_PRESET_LOAD);
    ASSERT_TRUE (presetLoad.from_location (clap.plugin, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, factoryPresets[4].name));
    const auto saved = clap.saveState();

    struct Request { uint32_t kind; const char* location; const char* loadKey; };
    const Request refused[] = {
        { CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "No Such Preset" },
        { CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "init preset" },
        { CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "" },
        { CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, nullptr },
        { CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, "/tmp", initPresetName },
        { CLAP_PRESET_DISCOVERY_LOCATION_FILE, "/tmp/Init Preset.kobuorvik", initPresetName },
        { 7, nullptr, initPresetName },
    };
    for (const auto& request : refused)
    {
        const auto errors = clap.host.presetLoadErrors.size();
        EXPECT_FALSE (presetLoad.from_location (clap.plugin, request.kind, request.location, request.loadKey))
            << request.kind << " " << (request.loadKey != nullptr ? request.loadKey : "(null)");
        EXPECT_EQ (clap.host.presetLoadErrors.size(), errors + 1);
    }
    EXPECT_EQ (clap.saveState(), saved);
    EXPECT_EQ (clap.host.loadedPresets.size(), 1u);
}
