// Writes the seed corpora of the CLAP fuzz targets into DIR/clap_events, DIR/clap_text and DIR/clap_state: a few
// inputs each, in the formats the targets' headers describe, with real parameter ids and states saved by the
// plug-in. Run it again when the parameters or the state format change.
// Usage: clap_fuzz_seeds DIR

#include "ClapFuzzHost.h"

#include <fstream>
#include <string>

namespace
{
using namespace clap_fuzz;
using Seed = std::vector<uint8_t>;

void write (const std::string& folder, const char* name, const Seed& seed)
{
    std::ofstream file (folder + "/" + name, std::ios::binary);
    file.write (reinterpret_cast<const char*> (seed.data()), (std::streamsize) seed.size());
    if (! file)
        fail ("cannot write %s/%s", folder.c_str(), name);
}

uint8_t indexOf (const Instance& instance, const char* name)
{
    for (size_t index = 0; index < instance.infos.size(); ++index)
        if (std::strcmp (instance.infos[index].name, name) == 0)
            return (uint8_t) index;
    fail ("no parameter named %s", name);
}

void append (Seed& seed, std::initializer_list<uint8_t> bytes) { seed.insert (seed.end(), bytes); }

void append (Seed& seed, const std::string& text) { seed.insert (seed.end(), text.begin(), text.end()); }

// Sets parameters to plain values with one params.flush of the inactive plug-in.
void setValues (const Instance& instance, const std::vector<std::pair<const char*, double>>& values)
{
    std::vector<clap_event_param_value_t> events;
    for (const auto& [name, value] : values)
    {
        clap_event_param_value_t event {};
        event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        event.param_id = instance.infos[indexOf (instance, name)].id;
        event.note_id = -1;
        event.port_index = event.channel = event.key = -1;
        event.value = value;
        events.push_back (event);
    }
    clap_input_events_t list { &events,
        [] (const clap_input_events_t* l) { return (uint32_t) static_cast<std::vector<clap_event_param_value_t>*> (l->ctx)->size(); },
        [] (const clap_input_events_t* l, uint32_t index) -> const clap_event_header_t* {
            return &(*static_cast<std::vector<clap_event_param_value_t>*> (l->ctx))[index].header;
        } };
    instance.params->flush (instance.plugin, &list, nullptr);
}

void writeEventSeeds (const Instance& instance, const std::string& folder)
{
    const auto output = indexOf (instance, "OUTPUT");
    const auto foggoOn = indexOf (instance, "FOGGO ON");
    const auto foggoMix = indexOf (instance, "FOGGO MIX");
    const auto bypass = indexOf (instance, "Bypass");

    // 44.1 kHz, 256 frames: one block of noise at full scale with three changes inside it, FOGGO on and at full mix.
    Seed changes { 0x00 };
    append (changes, { 0, 0, 0x00, 0x01, 0x00, 0x04, 3 });
    append (changes, { 0x05, 0x00, foggoOn, 5 });
    append (changes, { 0x05, 0x40, foggoMix, 13, 0xff });
    append (changes, { 0x05, 0x80, output, 13, 0x40 });
    append (changes, { 0, 0 });
    write (folder, "changes-in-a-block", changes);

    // NaN, infinities and values past the range, an unknown id, unpaired gestures, a time past the block and
    // events out of order, in a block of 100 frames.
    Seed nonsense { 0x01 };
    append (nonsense, { 0, 0, 100, 0, 0x00, 0x03, 7 });
    append (nonsense, { 0x05, 0xf0, output, 0 });
    append (nonsense, { 0x05, 0x10, output, 2 });
    append (nonsense, { 0x05, 0x00, 0xf0, 0x39, 0x30, 0x00, 0x00, 13, 0x80 });
    append (nonsense, { 0x07, 0x20, foggoMix });
    append (nonsense, { 0x08, 0x00, output });
    append (nonsense, { 0x06, 0x80, foggoMix, 9 });
    append (nonsense, { 0x45, 0xff, 0xff, 0xff, 0xff, bypass, 5 });
    append (nonsense, { 1, 0 });
    write (folder, "values-no-parameter-holds", nonsense);

    // Every core event type at its own size, then param values cut short, an event of another space and one of
    // an unknown type, with a transport, in a block of 64 frames at 96 kHz.
    Seed types { 0x02 };
    append (types, { 0, 0, 64, 0, 0x00, 0x0c, 21 });
    for (uint8_t type = 0; type <= 12; ++type)
    {
        if (type == 5 || type == 6)
            append (types, { type, (uint8_t) (type * 16), output, 13, 0x10 });
        else if (type == 7 || type == 8)
            append (types, { type, (uint8_t) (type * 16), output });
        else
            append (types, { type, (uint8_t) (type * 16), 8, 1, 2, 3, 4, 5, 6, 7, 8 });
    }
    append (types, { 0x25, 24, 0x10, output, 5 });
    append (types, { 0x25, 55, 0x10, output, 5 });
    append (types, { 0x25, 8, 0x10, output, 5 });
    append (types, { 0x15, 0x07, 0x00, 0x20, output, 5 });
    append (types, { 0x0f, 0x34, 0x12, 0x20, 0 });
    append (types, { 0x2b, 12, 0x30, 4, 1, 2, 3, 4 });
    append (types, { 0x2b, 0, 0x30, 0 });
    append (types, { 0x0e, 0xff, 0xff, 0x30, 0 });
    append (types, { 2, 1, 88 });
    for (int i = 0; i < 88; ++i)
        types.push_back ((uint8_t) (i * 37));
    write (folder, "every-event-type", types);

    // A block past the activated maximum, a flush while active, a reset, a flush while inactive and blocks of 0
    // and 1 frames, one of them in place, one without an input port, one with one output channel.
    Seed calls { 0x08 };
    append (calls, { 0, 0xff, 0x10, 0x00, 0x00, 0x05, 1, 0x05, 0x00, output, 9, 0, 0 });
    append (calls, { 4, 2, 0x05, 0x00, foggoOn, 5, 0x05, 0x00, output, 4, 0 });
    append (calls, { 5 });
    append (calls, { 6, 1, 0x05, 0x00, bypass, 5, 0 });
    append (calls, { 0, 0, 0x00, 0x00, 0x01, 0x03, 0, 0, 0 });
    append (calls, { 0, 0, 0x01, 0x00, 0x02, 0x0c, 0, 0, 0 });
    append (calls, { 0, 0, 0x00, 0x01, 0x0c, 0x03, 0, 0, 0 });
    write (folder, "calls-of-every-kind", calls);

    // 8 kHz, mono input, the largest block, hot square waves through every module switched on.
    Seed mono { 0x3d };
    append (mono, { 0, 0, 0x00, 0x10, 0x00, 0x0e, 7 });
    for (const auto* name : { "DUOVOX ON", "NOISE ON", "DRIFTER ON", "FOGGO ON", "PUNCHFORGE ON", "BITGNAW ON", "BLAZZER ON" })
        append (mono, { 0x05, 0x00, indexOf (instance, name), 5 });
    append (mono, { 0, 0 });
    write (folder, "mono-8k-everything-on", mono);
}

void writeTextSeeds (const Instance& instance, const std::string& folder)
{
    const auto output = indexOf (instance, "OUTPUT");
    const auto texture = indexOf (instance, "Noise texture");
    const auto foggoOn = indexOf (instance, "FOGGO ON");
    const auto bypass = indexOf (instance, "Bypass");

    const auto seed = [] (uint8_t parameter, uint8_t options, std::initializer_list<uint8_t> value, const std::string& text) {
        Seed result { parameter, options };
        append (result, value);
        append (result, text);
        return result;
    };
    write (folder, "decibels", seed (output, 0x0a, { 13, 0x80 }, " -12.5 dB"));
    std::string choice;
    {
        char buffer[CLAP_NAME_SIZE] {};
        instance.params->value_to_text (instance.plugin, instance.infos[texture].id, 1.0, buffer, sizeof (buffer));
        choice = buffer;
    }
    write (folder, "choice-name", seed (texture, 0x04, { 5 }, choice));
    write (folder, "switch-word", seed (foggoOn, 0x02, { 4 }, "Yes"));
    write (folder, "bypass-number", seed (bypass, 0x01, { 12, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f }, "0.7"));
    write (folder, "not-utf8", seed (output, 0x03, { 0 }, "\xff\xfe" "1\xc3\x28\xe2\x82"));
    write (folder, "numbers-no-parameter-holds", seed (output, 0x0c, { 2 }, "1e99999 nan inf -0x10"));
    write (folder, "long-number", seed (output, 0x5d, { 7 }, "9999999999"));
    Seed unknown { 0xf3, 0x01, 0x02, 0x03, 0x04, 0x0f, 9 };
    append (unknown, "50");
    write (folder, "unknown-id", unknown);
}

void writeStateSeeds (const Instance& instance, const std::string& folder)
{
    // Read behaviours: none; write behaviour: everything at once.
    const auto plain = [] (const Seed& state) {
        Seed seed { 0, 0, 0 };
        append (seed, std::string (state.begin(), state.end()));
        return seed;
    };
    const auto withBehaviours = [] (std::initializer_list<uint8_t> behaviours, const Seed& state) {
        Seed seed (behaviours);
        seed.insert (seed.end(), state.begin(), state.end());
        return seed;
    };

    const auto defaults = instance.defaultState;
    setValues (instance, { { "FOGGO ON", 1.0 }, { "FOGGO MIX", 80.0 }, { "OUTPUT", -12.5 }, { "Noise texture", 1.0 },
                           { "DUOVOX ON", 1.0 }, { "BITGNAW BITS", 6.0 }, { "TONUS", -40.0 } });
    const auto changed = instance.save();
    setValues (instance, { { "Bypass", 1.0 }, { "MONO", 1.0 } });
    const auto bypassed = instance.save();
    if (! instance.load (defaults))
        fail ("the default state did not load");

    write (folder, "default", plain (defaults));
    write (folder, "changed", plain (changed));
    write (folder, "bypassed", plain (bypassed));

    // The processor's block without the trailer: eight zero bytes, the private tree, its size and the identifier.
    const std::string identifier = "JUCEPrivateData";
    uint64_t treeSize = 0;
    std::memcpy (&treeSize, changed.data() + changed.size() - identifier.size() - 8, 8);
    const Seed withoutTrailer (changed.begin(), changed.end() - (long) (identifier.size() + 16 + treeSize));
    write (folder, "without-trailer", plain (withoutTrailer));

    // Reads of 7 and 1 bytes, then the rest; saved 16 bytes at a time.
    write (folder, "short-reads", withBehaviours ({ 2, 1, 6, 1, 0, 16, 0 }, changed));
    // Ends after 100 bytes; an error on the second read; a count larger than asked for.
    write (folder, "ends-early", withBehaviours ({ 2, 1, 99, 2, 0, 0, 0 }, changed));
    write (folder, "read-error", withBehaviours ({ 2, 1, 200, 3, 0, 0, 0 }, defaults));
    write (folder, "count-too-large", withBehaviours ({ 1, 4, 10, 0, 0 }, bypassed));
    // The second write of 64 bytes fails.
    write (folder, "write-error", withBehaviours ({ 0, 64, 6 }, changed));
}
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    auto& instance = Instance::get();
    writeEventSeeds (instance, root + "/clap_events");
    writeTextSeeds (instance, root + "/clap_text");
    writeStateSeeds (instance, root + "/clap_state");
    return 0;
}
