// Drives the CLAP plug-in's state extension: state.load from streams that read short, end early, fail, report
// more bytes than were asked for, or hold any bytes at all (real saved states among the seeds), and state.save
// into streams that take a few bytes at a time or fail. Checks that a stream's failure refuses the state, that a
// refused state changes nothing (the parameters and the saved bytes stay the defaults'), that a loaded state
// leaves every parameter in range and saves bytes that load and save again unchanged, and that a save reported
// as done wrote exactly the state.
//
// An input: a byte n, then n read behaviours of two bytes (see ScriptedReader), two bytes of write behaviour
// (see ScriptedWriter), then the stream's bytes up to the end. A saved state with three zero bytes in front is a
// valid input.

#include "ClapFuzzHost.h"

namespace
{
using namespace clap_fuzz;

// Each of the first reads does what its behaviour says; the reads after them return what is asked, up to the end.
class ScriptedReader
{
public:
    explicit ScriptedReader (Bytes& bytes)
    {
        const auto count = bytes.byte() % 8;
        for (int i = 0; i < count; ++i)
        {
            const auto kind = bytes.byte();
            const auto amount = bytes.byte();
            script.push_back ({ kind, amount });
        }
    }

    void setContent (const uint8_t* data, size_t size)
    {
        content = data;
        contentSize = size;
    }

    clap_istream_t stream { this, [] (const clap_istream_t* s, void* buffer, uint64_t count) {
        return static_cast<ScriptedReader*> (s->ctx)->read (buffer, count);
    } };

    // The stream said something no state may be read from: an error or a count larger than asked for.
    bool failed = false;

private:
    int64_t read (void* buffer, uint64_t count)
    {
        const auto behaviour = calls < script.size() ? script[calls] : std::pair<uint8_t, uint8_t> { 0, 0 };
        ++calls;
        auto available = (size_t) std::min<uint64_t> (count, contentSize - position);
        switch (behaviour.first % 6)
        {
            case 1: available = std::min<size_t> (available, behaviour.second + 1u); break;  // short
            case 2: return 0;                                                                  // ends early
            case 3: failed = true; return -1;                                                  // error
            case 5: failed = true; return behaviour.second % 2 == 0 ? std::numeric_limits<int64_t>::min() : -2;
            default: break;
        }
        if (available > 0)
            std::memcpy (buffer, content + position, available);
        position += available;
        if (behaviour.first % 6 == 4)  // copies what it has, says more than was asked
        {
            failed = true;
            return (int64_t) (count + 1 + behaviour.second);
        }
        return (int64_t) available;
    }

    std::vector<std::pair<uint8_t, uint8_t>> script;
    size_t calls = 0;
    const uint8_t* content = nullptr;
    size_t contentSize = 0;
    size_t position = 0;
};

// Takes at most a chunk per write when the input sets one, and fails once at a chosen write: returns 0, -1, or
// more than it was given.
class ScriptedWriter
{
public:
    explicit ScriptedWriter (Bytes& input) : chunk (input.byte()), failure (input.byte()) {}

    std::vector<uint8_t> bytes;
    bool failed = false;

    clap_ostream_t stream { this, [] (const clap_ostream_t* s, const void* buffer, uint64_t count) {
        return static_cast<ScriptedWriter*> (s->ctx)->write (buffer, count);
    } };

private:
    int64_t write (const void* buffer, uint64_t count)
    {
        if (failure % 4 != 0 && calls++ == (failure / 4u) % 16u)
        {
            failed = true;
            return failure % 4 == 1 ? 0 : failure % 4 == 2 ? -1 : (int64_t) (count + 1);
        }
        const auto taken = (size_t) (chunk == 0 ? count : std::min<uint64_t> (count, chunk));
        const auto* start = static_cast<const uint8_t*> (buffer);
        bytes.insert (bytes.end(), start, start + taken);
        return (int64_t) taken;
    }

    const uint8_t chunk;
    const uint8_t failure;
    unsigned calls = 0;
};

// A save through the input's writer: when it reports success, it wrote the state a plain stream receives.
void checkSave (const Instance& instance, ScriptedWriter& writer, const std::vector<uint8_t>& expected)
{
    const bool saved = instance.state->save (instance.plugin, &writer.stream);
    if (saved && writer.failed)
        fail ("state.save reported success through a stream that failed");
    if (saved && writer.bytes != expected)
        fail ("state.save wrote other bytes a few at a time than at once: %s", describeDifference (writer.bytes, expected).c_str());
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static auto& instance = Instance::get();
    Bytes bytes (data, size);
    ScriptedReader reader (bytes);
    ScriptedWriter writer (bytes);
    size_t contentSize = 0;
    const auto* content = bytes.rest (contentSize);
    reader.setContent (content, contentSize);

    const bool loaded = instance.state->load (instance.plugin, &reader.stream);
    instance.runMainThread();
    if (loaded && reader.failed)
        fail ("state.load accepted a state from a stream that failed");

    if (! loaded)
    {
        if (instance.values() != instance.defaultValues)
            fail ("a refused state changed parameter values");
        checkSave (instance, writer, instance.defaultState);
        if (const auto after = instance.save(); after != instance.defaultState)
            fail ("a refused state changed the saved state: %s", describeDifference (instance.defaultState, after).c_str());
        return 0;
    }

    instance.requireValuesInRange ("state.load");
    const auto saved = instance.save();
    checkSave (instance, writer, saved);
    if (! instance.load (saved))
        fail ("state.load refused the %zu bytes state.save had just written", saved.size());
    instance.runMainThread();
    if (const auto again = instance.save(); again != saved)
        fail ("saving, loading and saving again changed the state: %s", describeDifference (saved, again).c_str());

    // Back to the defaults for the next input, which the checks of a refused state compare with.
    if (! instance.load (instance.defaultState) || instance.values() != instance.defaultValues)
        fail ("the default state did not restore the default values");
    instance.runMainThread();
    if (const auto after = instance.save(); after != instance.defaultState)
        fail ("loading the default state after another did not restore it whole: %s",
              describeDifference (instance.defaultState, after).c_str());
    return 0;
}
