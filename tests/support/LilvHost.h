#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The built LV2 bundle loaded through lilv, the LV2 project's own host library, on which Ardour's, jalv's and
// lv2apply's LV2 support is built: only this bundle is loaded, never an installed copy.
namespace lilv_host
{
    // URIDs as a host maps them: one number per URI, from 1.
    class UridMap
    {
    public:
        UridMap()
        {
            map.handle = this;
            map.map = [] (LV2_URID_Map_Handle handle, const char* uri) -> LV2_URID {
                auto& known = static_cast<UridMap*> (handle)->uris;
                const auto found = known.find (uri);
                if (found != known.end())
                    return found->second;
                const auto urid = (LV2_URID) known.size() + 1;
                known.emplace (uri, urid);
                return urid;
            };
            unmap.handle = this;
            unmap.unmap = [] (LV2_URID_Unmap_Handle handle, LV2_URID urid) -> const char* {
                for (const auto& [uri, id] : static_cast<UridMap*> (handle)->uris)
                    if (id == urid)
                        return uri.c_str();
                return nullptr;
            };
        }

        LV2_URID operator() (const char* uri) { return map.map (map.handle, uri); }

        LV2_URID_Map map {};
        LV2_URID_Unmap unmap {};
        LV2_Feature mapFeature { LV2_URID__map, &map };
        LV2_Feature unmapFeature { LV2_URID__unmap, &unmap };
        const LV2_Feature* features[3] { &mapFeature, &unmapFeature, nullptr };

    private:
        std::map<std::string, LV2_URID> uris;
    };

    struct World
    {
        World()
        {
            world = lilv_world_new();
            auto* bundle = lilv_new_file_uri (world, nullptr, (std::string (ORVIK_LV2_BUNDLE) + "/").c_str());
            lilv_world_load_bundle (world, bundle);
            lilv_node_free (bundle);
            auto* uri = lilv_new_uri (world, ORVIK_LV2_URI);
            plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
            lilv_node_free (uri);
        }

        ~World() { lilv_world_free (world); }

        LilvNode* uri (const char* text) const { return lilv_new_uri (world, text); }

        LilvWorld* world = nullptr;
        const LilvPlugin* plugin = nullptr;
    };

    // One instance with its own buffers: every control port holds its Turtle default until a test sets it.
    class Instance
    {
    public:
        static constexpr uint32_t audioIn = 0, audioOut = 2, firstControl = 4;

        Instance (World& worldToUse, double sampleRate, int maximumBlock)
            : world (worldToUse), blockCapacity (maximumBlock)
        {
            const auto portCount = lilv_plugin_get_num_ports (world.plugin);
            controls.assign (portCount, 0.0f);
            std::vector<float> defaults (portCount, 0.0f);
            lilv_plugin_get_port_ranges_float (world.plugin, nullptr, nullptr, defaults.data());
            for (uint32_t port = 0; port < portCount; ++port)
                if (! std::isnan (defaults[port]))
                    controls[port] = defaults[port];
            audio.assign (4, std::vector<float> ((size_t) maximumBlock, 0.0f));

            instance = lilv_plugin_instantiate (world.plugin, sampleRate, urids.features);
            EXPECT_NE (instance, nullptr);
            if (instance == nullptr)
                return;
            for (uint32_t port = 0; port < portCount; ++port)
                lilv_instance_connect_port (instance, port, port < 4 ? (void*) audio[port].data() : (void*) &controls[port]);
            lilv_instance_activate (instance);
        }

        ~Instance()
        {
            if (instance != nullptr)
            {
                lilv_instance_deactivate (instance);
                lilv_instance_free (instance);
            }
        }

        float& control (uint32_t port) { return controls[port]; }
        float& parameter (int index) { return controls[firstControl + (uint32_t) index]; }
        float* input (int channel) { return audio[(size_t) channel].data(); }
        float* output (int channel) { return audio[2 + (size_t) channel].data(); }

        LV2_Handle handle() const { return lilv_instance_get_handle (instance); }
        void connect (uint32_t port, void* data) { lilv_instance_connect_port (instance, port, data); }
        void run (int frames) { lilv_instance_run (instance, (uint32_t) frames); }

        const LV2_State_Interface& stateInterface() const
        {
            return *static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
        }

        // The plug-in's state as a host's project keeps it: the port values and the state interface's keys.
        LilvState* saveState()
        {
            return lilv_state_new_from_instance (world.plugin, instance, &urids.map, nullptr, nullptr, nullptr, nullptr,
                                                 portValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
        }

        // Ports and state interface, as lilv restores a project's state or a preset.
        void restoreState (const LilvState* state)
        {
            lilv_state_restore (state, instance, setPortValue, this, 0, nullptr);
        }

        // One key of the state interface, handed over alone; the status the plug-in returns.
        LV2_State_Status restoreKey (const char* key, const void* value, size_t size, const char* type)
        {
            struct Retrieval
            {
                LV2_URID key, type;
                const void* value;
                size_t size;
            } retrieval { urids (key), urids (type), value, size };
            const auto retrieve = [] (LV2_State_Handle from, uint32_t asked, size_t* sizeOut, uint32_t* typeOut, uint32_t* flagsOut) -> const void* {
                const auto& r = *static_cast<const Retrieval*> (from);
                if (asked != r.key)
                    return nullptr;
                *sizeOut = r.size;
                *typeOut = r.type;
                *flagsOut = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
                return r.value;
            };
            return stateInterface().restore (lilv_instance_get_handle (instance), retrieve, &retrieval, 0, nullptr);
        }

        // The state interface's text for one key, as the plug-in saves it.
        std::string savedText (const char* key)
        {
            struct Store
            {
                LV2_URID key;
                std::string text;
            } store { urids (key), {} };
            const auto keep = [] (LV2_State_Handle to, uint32_t stored, const void* value, size_t size, uint32_t, uint32_t) {
                auto& s = *static_cast<Store*> (to);
                if (stored == s.key)
                    s.text.assign (static_cast<const char*> (value), strnlen (static_cast<const char*> (value), size));
                return LV2_STATE_SUCCESS;
            };
            stateInterface().save (lilv_instance_get_handle (instance), keep, &store, 0, nullptr);
            return store.text;
        }

        UridMap urids;

    private:
        static const void* portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type)
        {
            auto& instance = *static_cast<Instance*> (self);
            auto* node = lilv_new_string (instance.world.world, symbol);
            const auto* port = lilv_plugin_get_port_by_symbol (instance.world.plugin, node);
            lilv_node_free (node);
            if (port == nullptr || lilv_port_get_index (instance.world.plugin, port) < firstControl)
                return nullptr;
            *size = sizeof (float);
            *type = instance.urids (LV2_ATOM__Float);
            return &instance.controls[lilv_port_get_index (instance.world.plugin, port)];
        }

        static void setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type)
        {
            auto& instance = *static_cast<Instance*> (self);
            auto* node = lilv_new_string (instance.world.world, symbol);
            const auto* port = lilv_plugin_get_port_by_symbol (instance.world.plugin, node);
            lilv_node_free (node);
            if (port != nullptr && size == sizeof (float) && type == instance.urids (LV2_ATOM__Float))
                std::memcpy (&instance.controls[lilv_port_get_index (instance.world.plugin, port)], value, sizeof (float));
        }

        World& world;
        int blockCapacity;
        LilvInstance* instance = nullptr;
        std::vector<float> controls;
        std::vector<std::vector<float>> audio;
    };
}
