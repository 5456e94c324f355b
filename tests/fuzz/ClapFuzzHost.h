#pragma once

// What the CLAP fuzz targets share: a reader of the fuzz bytes, a fake host without a thread check (every call
// is on the right thread), and one plug-in instance per process reached only through clap_entry, the factory and
// the plug-in's extensions, as a host reaches the module.

#include "formats/clap/ClapAbi.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

extern "C" const clap_plugin_entry_t clap_entry;

// libFuzzer calls this once per input.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace clap_fuzz
{
    // A broken invariant: says which, then aborts so that libFuzzer keeps the input.
    [[noreturn]] inline void fail (const char* format, ...)
    {
        std::fprintf (stderr, "\n==== CLAP invariant broken: ");
        va_list arguments;
        va_start (arguments, format);
        std::vfprintf (stderr, format, arguments);
        va_end (arguments);
        std::fprintf (stderr, "\n");
        std::abort();
    }

    // Where two blocks of bytes differ, first and last (a state's length field differs before its text does), with
    // the text around each place in both, for a failure's message.
    inline std::string describeDifference (const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        const auto shorter = std::min (a.size(), b.size());
        size_t first = 0, fromEnd = 0;
        while (first < shorter && a[first] == b[first])
            ++first;
        while (fromEnd < shorter - first && a[a.size() - 1 - fromEnd] == b[b.size() - 1 - fromEnd])
            ++fromEnd;
        const auto around = [] (const std::vector<uint8_t>& bytes, size_t at) {
            std::string text;
            for (size_t i = at > 30 ? at - 30 : 0; i < std::min (bytes.size(), at + 30); ++i)
                text += bytes[i] >= 0x20 && bytes[i] < 0x7f ? (char) bytes[i] : '.';
            return text;
        };
        return "sizes " + std::to_string (a.size()) + " and " + std::to_string (b.size()) + "; first difference at byte "
               + std::to_string (first) + ":\n  " + around (a, first) + "\n  " + around (b, first) + "\nlast, "
               + std::to_string (fromEnd) + " bytes before the end:\n  " + around (a, a.size() - 1 - fromEnd) + "\n  "
               + around (b, b.size() - 1 - fromEnd);
    }

    // The fuzz bytes read front to back, so a hand-made seed reads as it is written; past the end every read is 0.
    class Bytes
    {
    public:
        Bytes (const uint8_t* dataToRead, size_t sizeToRead) : data (dataToRead), size (sizeToRead) {}

        bool atEnd() const { return position >= size; }
        size_t remaining() const { return atEnd() ? 0 : size - position; }

        uint8_t byte() { return atEnd() ? 0 : data[position++]; }

        template <typename Integer>
        Integer integer()
        {
            Integer value = 0;
            for (size_t i = 0; i < sizeof (Integer); ++i)
                value = (Integer) (value | (Integer) ((Integer) byte() << (8 * i)));
            return value;
        }

        double rawDouble()
        {
            const auto bits = integer<uint64_t>();
            double value;
            std::memcpy (&value, &bits, sizeof (value));
            return value;
        }

        // Copies up to count bytes, and zeros where the input has run out.
        void copy (void* destination, size_t count)
        {
            const auto available = std::min (count, remaining());
            if (available > 0)
                std::memcpy (destination, data + position, available);
            std::memset (static_cast<uint8_t*> (destination) + available, 0, count - available);
            position += available;
        }

        const uint8_t* rest (size_t& count)
        {
            count = remaining();
            const auto* start = data + std::min (position, size);
            position = size;
            return start;
        }

    private:
        const uint8_t* data;
        size_t size;
        size_t position = 0;
    };

    // A value for a parameter of range [min, max], chosen by the input: the edges, just outside them, values no
    // parameter can hold (NaN, infinities, the largest doubles), a point inside, or any 64 bits.
    inline double chooseValue (Bytes& bytes, double minimum, double maximum)
    {
        const auto choice = bytes.byte();
        switch (choice % 16)
        {
            case 0: return std::numeric_limits<double>::quiet_NaN();
            case 1: return -std::numeric_limits<double>::quiet_NaN();
            case 2: return std::numeric_limits<double>::infinity();
            case 3: return -std::numeric_limits<double>::infinity();
            case 4: return minimum;
            case 5: return maximum;
            case 6: return std::nextafter (minimum, -std::numeric_limits<double>::infinity());
            case 7: return std::nextafter (maximum, std::numeric_limits<double>::infinity());
            case 8: return minimum - 1.0e6;
            case 9: return maximum + 1.0e6;
            case 10: return (choice & 0x80) != 0 ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
            case 11: return (choice & 0x80) != 0 ? -std::numeric_limits<double>::denorm_min() : -0.0;
            case 12: return bytes.rawDouble();
            default: return minimum + (maximum - minimum) * bytes.byte() / 255.0;
        }
    }

    // Plain streams for saving and loading whole blocks.
    struct Writer
    {
        std::vector<uint8_t> bytes;
        clap_ostream_t stream { this, [] (const clap_ostream_t* s, const void* buffer, uint64_t count) -> int64_t {
            auto& self = *static_cast<Writer*> (s->ctx);
            const auto* start = static_cast<const uint8_t*> (buffer);
            self.bytes.insert (self.bytes.end(), start, start + count);
            return (int64_t) count;
        } };
    };

    struct Reader
    {
        const std::vector<uint8_t>& bytes;
        size_t position = 0;
        clap_istream_t stream { this, [] (const clap_istream_t* s, void* buffer, uint64_t count) -> int64_t {
            auto& self = *static_cast<Reader*> (s->ctx);
            const auto available = (size_t) std::min<uint64_t> (count, self.bytes.size() - self.position);
            if (available > 0)
                std::memcpy (buffer, self.bytes.data() + self.position, available);
            self.position += available;
            return (int64_t) available;
        } };
    };

    // The host: parameter and timer support, no thread check. The plug-in's callback request is remembered and
    // answered on the "main thread" after the call that made it, as a host's main loop would.
    class Host
    {
    public:
        Host()
        {
            host.clap_version = orvikClapVersion;
            host.host_data = this;
            host.name = "orvik-fuzz-host";
            host.vendor = "KOBU Audio";
            host.url = "";
            host.version = "1";
            host.get_extension = [] (const clap_host_t*, const char* id) -> const void* {
                static const clap_host_params_t params {
                    [] (const clap_host_t*, uint32_t) {},
                    [] (const clap_host_t*, clap_id, uint32_t) {},
                    [] (const clap_host_t*) {}
                };
                static const clap_host_timer_support_t timers {
                    [] (const clap_host_t*, uint32_t, clap_id* timer) {
                        *timer = 1;
                        return true;
                    },
                    [] (const clap_host_t*, clap_id) { return true; }
                };
                if (std::strcmp (id, CLAP_EXT_PARAMS) == 0) return &params;
                if (std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0) return &timers;
                return nullptr;
            };
            host.request_restart = [] (const clap_host_t*) {};
            host.request_process = [] (const clap_host_t*) {};
            host.request_callback = [] (const clap_host_t* h) { static_cast<Host*> (h->host_data)->callbackRequested = true; };
        }

        clap_host_t host {};
        bool callbackRequested = false;
    };

    // The one instance of a fuzz process, initialised, with its parameters' infos and its default state.
    class Instance
    {
    public:
        Instance()
        {
            if (! clap_entry.init ("/orvik-fuzz/KOBU Orvik.clap"))
                fail ("clap_entry.init refused");
            const auto* factory = static_cast<const clap_plugin_factory_t*> (clap_entry.get_factory (CLAP_PLUGIN_FACTORY_ID));
            if (factory == nullptr || factory->get_plugin_count (factory) != 1)
                fail ("no factory with one plug-in");
            plugin = factory->create_plugin (factory, &host.host, factory->get_plugin_descriptor (factory, 0)->id);
            if (plugin == nullptr || ! plugin->init (plugin))
                fail ("the plug-in was not created and initialised");
            params = extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
            state = extension<clap_plugin_state_t> (CLAP_EXT_STATE);

            infos.resize (params->count (plugin));
            for (uint32_t index = 0; index < infos.size(); ++index)
                if (! params->get_info (plugin, index, &infos[index]))
                    fail ("no info for parameter %u", index);
            if (! timers().on_timer)
                fail ("no timer support");
            defaultState = save();
            defaultValues = values();
        }

        template <typename Extension>
        const Extension* extension (const char* id) const
        {
            const auto* found = static_cast<const Extension*> (plugin->get_extension (plugin, id));
            if (found == nullptr)
                fail ("no extension %s", id);
            return found;
        }

        const clap_plugin_timer_support_t& timers() const { return *extension<clap_plugin_timer_support_t> (CLAP_EXT_TIMER_SUPPORT); }

        // The main thread's turn: the plug-in's requested callback, then the timer that runs JUCE's messages.
        void runMainThread()
        {
            if (host.callbackRequested)
            {
                host.callbackRequested = false;
                plugin->on_main_thread (plugin);
            }
            timers().on_timer (plugin, 1);
        }

        std::vector<double> values() const
        {
            std::vector<double> result (infos.size());
            for (size_t index = 0; index < infos.size(); ++index)
                if (! params->get_value (plugin, infos[index].id, &result[index]))
                    fail ("get_value refused parameter %s", infos[index].name);
            return result;
        }

        // Every value the host reads back is finite and inside the range the parameter's info gives.
        void requireValuesInRange (const char* after) const
        {
            const auto current = values();
            for (size_t index = 0; index < infos.size(); ++index)
                if (! std::isfinite (current[index]) || current[index] < infos[index].min_value || current[index] > infos[index].max_value)
                    fail ("after %s, parameter %s reads %.17g, outside [%g, %g]", after, infos[index].name, current[index],
                          infos[index].min_value, infos[index].max_value);
        }

        std::vector<uint8_t> save() const
        {
            Writer writer;
            if (! state->save (plugin, &writer.stream))
                fail ("state.save failed on a stream that takes everything");
            return std::move (writer.bytes);
        }

        bool load (const std::vector<uint8_t>& bytes) const
        {
            Reader reader { bytes };
            return state->load (plugin, &reader.stream);
        }

        // Lives until the process ends: the instance is never destroyed, as JUCE would otherwise shut down
        // among the static objects after its own registry.
        static Instance& get()
        {
            static auto* instance = new Instance();
            return *instance;
        }

        Host host;
        const clap_plugin_t* plugin = nullptr;
        const clap_plugin_params_t* params = nullptr;
        const clap_plugin_state_t* state = nullptr;
        std::vector<clap_param_info_t> infos;
        std::vector<uint8_t> defaultState;
        std::vector<double> defaultValues;
    };

    // A parameter id chosen by the input: mostly one of the plug-in's own, sometimes any 32 bits (the invalid id
    // among them). Sets index to the parameter's, or -1 for an id that is not the plug-in's.
    inline clap_id chooseParameter (Bytes& bytes, const Instance& instance, int& index)
    {
        const auto choice = bytes.byte();
        if (choice < 0xf0)
        {
            index = (int) (choice % instance.infos.size());
            return instance.infos[(size_t) index].id;
        }
        const clap_id id = choice == 0xff ? CLAP_INVALID_ID : bytes.integer<uint32_t>();
        index = -1;
        for (size_t i = 0; i < instance.infos.size(); ++i)
            if (instance.infos[i].id == id)
                index = (int) i;
        return id;
    }
}
