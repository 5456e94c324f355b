/*
 * Offers the presets to a CLAP host's preset browser and turns a load key that the host hands back
 * into a preset name. One list, built on first use and unchanged afterwards, feeds the count, the
 * descriptors, the created providers and the key lookup, so they agree on order and names. A host
 * picks a descriptor by index, passes its id to the factory's create function, then works through
 * the returned function table: init declares the location, the metadata call describes the one
 * preset, and destroy frees the object.
 */
#include "ClapPresetDiscovery.h"

#include "ClapPlugin.h"
#include "presets/FactoryPresets.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace clap_presets
{
namespace
{
    // One provider per preset, in the order of the editor's preset menu and of the LV2 bundle's presets. Its id
    // stays the same as long as the preset's place does: "audio.kobu.orvik.preset.00" is "Init Preset".
    struct PresetProvider
    {
        const char* presetName;
        std::string id, name;
        clap_preset_discovery_provider_descriptor_t descriptor {};
    };

    const std::vector<PresetProvider>& presetProviders()
    {
        // A function-local static is initialised once even when several threads make the first
        // call together, so the factory needs no lock of its own.
        static const auto providers = [] {
            std::vector<PresetProvider> list;
            list.reserve (factoryPresets.size() + 1);
            const auto add = [&list] (const char* presetName) {
                // The entry's place is read before it is added, and padded to two digits so that
                // the ids have equal length: place 9 gives "09", place 10 gives "10".
                const auto number = list.size();
                list.push_back ({ presetName, std::string ("audio.kobu.orvik.preset.") + (number < 10 ? "0" : "") + std::to_string (number),
                                  std::string ("KOBU Orvik: ") + presetName });
            };
            add (initPresetName);
            for (const auto& preset : factoryPresets)
                add (preset.name);
            // The descriptors point into the strings, which stay where they are once the list is complete.
            for (auto& provider : list)
                provider.descriptor = { orvikClapVersion, provider.id.c_str(), provider.name.c_str(), "KOBU Audio" };
            // Returning the vector hands over its heap block without relocating the elements, so
            // even a short string stored inside its own std::string object keeps its address. A
            // copy of the list would carry descriptors that still point into the old one.
            return list;
        }();
        return providers;
    }

    // One live provider, created for a host. Its provider_data points back at the object itself,
    // so it must not be copied or moved once filled in. The indexer and the preset are borrowed,
    // not owned.
    struct Provider
    {
        clap_preset_discovery_provider_t clapProvider {};
        const clap_preset_discovery_indexer_t* indexer = nullptr;
        const PresetProvider* preset = nullptr;
    };

    Provider& self (const clap_preset_discovery_provider_t* provider)
    {
        return *static_cast<Provider*> (provider->provider_data);
    }

    bool ORVIK_CLAP_CALL initProvider (const clap_preset_discovery_provider_t* provider)
    {
        const auto* indexer = self (provider).indexer;
        if (indexer->declare_location == nullptr)
            return false;
        // A location of the plug-in kind has no path, hence the nullptr. describePreset and
        // presetNameAt accept exactly this pair of kind and null location, so the three must
        // change together.
        const clap_preset_discovery_location_t location {
            CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, "KOBU Orvik factory presets", CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr
        };
        return indexer->declare_location (indexer, &location);
    }

    void ORVIK_CLAP_CALL destroyProvider (const clap_preset_discovery_provider_t* provider)
    {
        // Ends the ownership that createProvider gave the host. The pointer passed in lies inside
        // the deleted object, so it is dangling afterwards.
        delete &self (provider);
    }

    // The provider's preset, as a preset inside the plug-in is described: its name, its load key, the plug-in it
    // is for, and that it is factory content.
    bool ORVIK_CLAP_CALL describePreset (const clap_preset_discovery_provider_t* provider, uint32_t locationKind, const char* location,
                                         const clap_preset_discovery_metadata_receiver_t* receiver)
    {
        // No preset can be described without these two callbacks; the receiver's others are
        // optional and are tested before use.
        if (receiver == nullptr || receiver->begin_preset == nullptr || receiver->add_plugin_id == nullptr)
            return false;
        if (locationKind != CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN || location != nullptr)
        {
            if (receiver->on_error != nullptr)
                receiver->on_error (receiver, 0, "KOBU Orvik keeps its factory presets inside the plug-in; it has no presets there.");
            return false;
        }

        const auto* name = self (provider).preset->presetName;
        // The name is passed twice, as display name and as load key. A false return is the
        // receiver asking for nothing further, which is not a failure, so the result is still
        // true.
        if (! receiver->begin_preset (receiver, name, name))
            return true;
        const clap_universal_plugin_id_t plugin { "clap", orvik_clap::descriptor.id };
        receiver->add_plugin_id (receiver, &plugin);
        if (receiver->set_flags != nullptr)
            receiver->set_flags (receiver, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
        if (receiver->add_creator != nullptr)
            receiver->add_creator (receiver, "KOBU Audio");
        return true;
    }

    const void* ORVIK_CLAP_CALL providerExtension (const clap_preset_discovery_provider_t*, const char*)
    {
        return nullptr;
    }

    uint32_t ORVIK_CLAP_CALL providerCount (const clap_preset_discovery_factory_t*)
    {
        return (uint32_t) presetProviders().size();
    }

    const clap_preset_discovery_provider_descriptor_t* ORVIK_CLAP_CALL providerDescriptorAt (const clap_preset_discovery_factory_t*,
                                                                                            uint32_t index)
    {
        return index < presetProviders().size() ? &presetProviders()[index].descriptor : nullptr;
    }

    const clap_preset_discovery_provider_t* ORVIK_CLAP_CALL createProvider (const clap_preset_discovery_factory_t*,
                                                                            const clap_preset_discovery_indexer_t* indexer,
                                                                            const char* providerId)
    {
        if (indexer == nullptr || providerId == nullptr)
            return nullptr;
        for (const auto& preset : presetProviders())
        {
            if (preset.id != providerId)
                continue;
            auto provider = std::make_unique<Provider>();
            provider->indexer = indexer;
            provider->preset = &preset;
            // The second field is the provider's own address, from which self() recovers the
            // object in each callback.
            provider->clapProvider = { &preset.descriptor, provider.get(), initProvider, destroyProvider, describePreset, providerExtension };
            // Release comes last, once the table is complete; from here the host owns the provider
            // until it calls destroy.
            return &provider.release()->clapProvider;
        }
        return nullptr;
    }
}

const clap_preset_discovery_factory_t discoveryFactory { providerCount, providerDescriptorAt, createProvider };

juce::String presetNameAt (uint32_t locationKind, const char* location, const char* loadKey)
{
    if (locationKind != CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN || location != nullptr || loadKey == nullptr)
        return {};
    // The match is exact, including case: "init preset" does not find "Init Preset".
    for (const auto& preset : presetProviders())
        if (std::strcmp (preset.presetName, loadKey) == 0)
            return preset.presetName;
    return {};
}
}
