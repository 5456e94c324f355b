#pragma once

#include "formats/clap/ClapAbi.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// A small CLAP host: loads the built "KOBU Orvik.clap" with dlopen, as a DAW does, and offers the host
// extensions a plug-in may ask for, recording what the plug-in asks of them.
namespace clap_test_host
{
    // The module stays loaded and initialised for the whole run, as in a host that keeps its plug-ins.
    inline const clap_plugin_entry_t& entry()
    {
        static const clap_plugin_entry_t* loaded = [] {
            void* handle = dlopen (ORVIK_CLAP_MODULE, RTLD_NOW | RTLD_LOCAL);
            EXPECT_NE (handle, nullptr) << dlerror();
            auto* found = handle != nullptr ? static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry")) : nullptr;
            EXPECT_NE (found, nullptr);
            if (found != nullptr)
            {
                EXPECT_TRUE (found->init (ORVIK_CLAP_MODULE));
            }
            return found;
        }();
        return *loaded;
    }

    inline const clap_plugin_factory_t& factory()
    {
        return *static_cast<const clap_plugin_factory_t*> (entry().get_factory (CLAP_PLUGIN_FACTORY_ID));
    }

    struct Host
    {
        Host()
        {
            host.clap_version = orvikClapVersion;
            host.host_data = this;
            host.name = "orvik-test-host";
            host.vendor = "KOBU Audio";
            host.url = "https://kobu.audio";
            host.version = "1";
            host.get_extension = [] (const clap_host_t* h, const char* id) { return self (h)->extension (id); };
            host.request_restart = [] (const clap_host_t* h) { ++self (h)->restartRequests; };
            host.request_process = [] (const clap_host_t*) {};
            host.request_callback = [] (const clap_host_t* h) { ++self (h)->callbackRequests; };
        }

        static Host* self (const clap_host_t* h) { return static_cast<Host*> (h->host_data); }

        const void* extension (const char* id)
        {
            static const clap_host_params_t params {
                [] (const clap_host_t* h, uint32_t flags) { self (h)->rescans.push_back (flags); },
                [] (const clap_host_t*, clap_id, uint32_t) {},
                [] (const clap_host_t* h) { ++self (h)->flushRequests; }
            };
            static const clap_host_thread_check_t threadCheck {
                [] (const clap_host_t* h) { return self (h)->onMainThread; },
                [] (const clap_host_t* h) { return ! self (h)->onMainThread; }
            };
            static const clap_host_timer_support_t timerSupport {
                [] (const clap_host_t* h, uint32_t period, clap_id* timer) {
                    *timer = (clap_id) self (h)->timers.size() + 7;
                    self (h)->timers[*timer] = period;
                    return true;
                },
                [] (const clap_host_t* h, clap_id timer) { return self (h)->timers.erase (timer) == 1; }
            };
            static const clap_host_posix_fd_support_t fdSupport {
                [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t) { return self (h)->fds.insert (fd).second; },
                [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t) { return self (h)->fds.count (fd) == 1; },
                [] (const clap_host_t* h, int fd) { return self (h)->fds.erase (fd) == 1; }
            };
            static const clap_host_gui_t gui {
                [] (const clap_host_t*) {},
                [] (const clap_host_t* h, uint32_t width, uint32_t height) {
                    self (h)->resizeRequests.push_back ({ width, height });
                    return true;
                },
                [] (const clap_host_t*) { return false; },
                [] (const clap_host_t*) { return false; },
                [] (const clap_host_t*, bool) {}
            };

            static const clap_host_preset_load_t presetLoad {
                [] (const clap_host_t* h, uint32_t, const char*, const char* loadKey, int32_t, const char* message) {
                    self (h)->presetLoadErrors.push_back (std::string (loadKey != nullptr ? loadKey : "") + ": " + message);
                },
                [] (const clap_host_t* h, uint32_t, const char*, const char* loadKey) {
                    self (h)->loadedPresets.push_back (loadKey != nullptr ? loadKey : "");
                }
            };

            static const clap_host_latency_t latency {
                [] (const clap_host_t* h) { ++self (h)->latencyChanges; }
            };

            const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };
            if (is (CLAP_EXT_PARAMS)) return &params;
            if (is (CLAP_EXT_LATENCY) && offerLatency) return &latency;
            if (is (CLAP_EXT_PRESET_LOAD)) return &presetLoad;
            if (is (CLAP_EXT_THREAD_CHECK) && offerThreadCheck) return &threadCheck;
            if (is (CLAP_EXT_TIMER_SUPPORT) && offerEventLoop) return &timerSupport;
            if (is (CLAP_EXT_POSIX_FD_SUPPORT) && offerEventLoop) return &fdSupport;
            if (is (CLAP_EXT_GUI)) return &gui;
            return nullptr;
        }

        clap_host_t host {};
        bool offerThreadCheck = false;
        bool offerEventLoop = true;
        bool onMainThread = true;
        bool offerLatency = true;
        std::atomic<int> restartRequests { 0 }; // the one call a plug-in may make from any thread
        int latencyChanges = 0;
        std::vector<uint32_t> rescans;
        int flushRequests = 0;
        int callbackRequests = 0;
        std::map<clap_id, uint32_t> timers;
        std::set<int> fds;
        std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;
        std::vector<std::string> loadedPresets, presetLoadErrors;
    };

    // Host events for one process or flush call, in time order.
    struct InputEvents
    {
        InputEvents()
        {
            list.ctx = this;
            list.size = [] (const clap_input_events_t* l) { return (uint32_t) static_cast<InputEvents*> (l->ctx)->events.size(); };
            list.get = [] (const clap_input_events_t* l, uint32_t index) -> const clap_event_header_t* {
                auto& stored = static_cast<InputEvents*> (l->ctx)->events;
                return index < stored.size() ? &stored[index].header : nullptr;
            };
        }

        void add (uint32_t time, clap_id id, double value)
        {
            clap_event_param_value_t event {};
            event.header = { sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
            event.param_id = id;
            event.note_id = -1;
            event.port_index = event.channel = event.key = -1;
            event.value = value;
            events.push_back (event);
        }

        std::vector<clap_event_param_value_t> events;
        clap_input_events_t list {};
    };

    struct OutputEvent
    {
        uint16_t type;
        clap_id id;
        double value;
    };

    struct OutputEvents
    {
        OutputEvents()
        {
            list.ctx = this;
            list.try_push = [] (const clap_output_events_t* l, const clap_event_header_t* header) {
                auto& self = *static_cast<OutputEvents*> (l->ctx);
                if (self.events.size() >= self.capacity)
                    return false;
                if (header->type == CLAP_EVENT_PARAM_VALUE)
                {
                    const auto& value = *reinterpret_cast<const clap_event_param_value_t*> (header);
                    self.events.push_back ({ header->type, value.param_id, value.value });
                }
                else
                    self.events.push_back ({ header->type, reinterpret_cast<const clap_event_param_gesture_t*> (header)->param_id, 0.0 });
                return true;
            };
        }

        std::vector<OutputEvent> events;
        size_t capacity = 1 << 20;
        clap_output_events_t list {};
    };

    // One instance of the plug-in on its own host.
    struct Plugin
    {
        explicit Plugin (bool initialise = true)
        {
            plugin = factory().create_plugin (&factory(), &host.host, "audio.kobu.orvik");
            EXPECT_NE (plugin, nullptr);
            if (initialise && plugin != nullptr)
            {
                EXPECT_TRUE (plugin->init (plugin));
            }
        }

        ~Plugin()
        {
            if (plugin != nullptr)
                plugin->destroy (plugin);
        }

        template <typename Extension>
        const Extension& extension (const char* id) const
        {
            auto* found = static_cast<const Extension*> (plugin->get_extension (plugin, id));
            EXPECT_NE (found, nullptr) << id;
            return *found;
        }

        const clap_plugin_params_t& params() const { return extension<clap_plugin_params_t> (CLAP_EXT_PARAMS); }
        const clap_plugin_state_t& state() const { return extension<clap_plugin_state_t> (CLAP_EXT_STATE); }
        const clap_plugin_gui_t& gui() const { return extension<clap_plugin_gui_t> (CLAP_EXT_GUI); }
        const clap_plugin_latency_t& latency() const { return extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY); }
        const clap_plugin_render_t& render() const { return extension<clap_plugin_render_t> (CLAP_EXT_RENDER); }

        // The id of the parameter with the given name, or the invalid id.
        clap_id idOf (const char* name) const
        {
            for (uint32_t i = 0; i < params().count (plugin); ++i)
            {
                clap_param_info_t info {};
                if (params().get_info (plugin, i, &info) && std::strcmp (info.name, name) == 0)
                    return info.id;
            }
            return CLAP_INVALID_ID;
        }

        double value (clap_id id) const
        {
            double v = -12345.0;
            EXPECT_TRUE (params().get_value (plugin, id, &v));
            return v;
        }

        // Processes the stereo signal in place (the host's input and output are separate buffers).
        clap_process_status process (float* left, float* right, uint32_t frames, InputEvents* in = nullptr,
                                     OutputEvents* out = nullptr)
        {
            inputLeft.assign (left, left + frames);
            inputRight.assign (right, right + frames);
            float* inputs[2] { inputLeft.data(), inputRight.data() };
            float* outputs[2] { left, right };
            clap_audio_buffer_t input { inputs, nullptr, 2, 0, 0 };
            clap_audio_buffer_t output { outputs, nullptr, 2, 0, 0 };
            clap_process_t process { (int64_t) steadyTime, frames, nullptr, &input, &output, 1, 1,
                                     in != nullptr ? &in->list : nullptr, out != nullptr ? &out->list : nullptr };
            steadyTime += frames;
            return plugin->process (plugin, &process);
        }

        std::vector<char> saveState() const
        {
            std::vector<char> bytes;
            clap_ostream_t stream { &bytes, [] (const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t {
                auto& target = *static_cast<std::vector<char>*> (s->ctx);
                // A host's stream may take less than it is given: at most 1000 bytes a call here.
                const auto taken = std::min<uint64_t> (size, 1000);
                target.insert (target.end(), static_cast<const char*> (data), static_cast<const char*> (data) + taken);
                return (int64_t) taken;
            } };
            EXPECT_TRUE (state().save (plugin, &stream));
            return bytes;
        }

        Host host;
        const clap_plugin_t* plugin = nullptr;
        std::vector<float> inputLeft, inputRight;
        uint64_t steadyTime = 0;
    };

    // A host's stream over bytes, honest or not.
    struct InputStream
    {
        enum class Kind { honest, reportsMore, fails };

        InputStream (std::vector<char> content, Kind kindToUse = Kind::honest) : bytes (std::move (content)), kind (kindToUse)
        {
            stream.ctx = this;
            stream.read = [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t {
                auto& self = *static_cast<InputStream*> (s->ctx);
                if (self.kind == Kind::fails)
                    return -1;
                // Less than asked for now and then, as a host's file stream may give.
                const auto count = std::min<uint64_t> ({ size, 777, self.bytes.size() - self.position });
                if (count > 0)
                    std::memcpy (buffer, self.bytes.data() + self.position, count);
                self.position += count;
                return self.kind == Kind::reportsMore && count > 0 ? (int64_t) size + 1 : (int64_t) count;
            };
        }

        std::vector<char> bytes;
        Kind kind;
        size_t position = 0;
        clap_istream_t stream {};
    };
}
