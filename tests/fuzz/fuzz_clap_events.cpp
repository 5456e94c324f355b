// Drives the CLAP plug-in's audio side as a careless host would: process calls of any length (past the activated
// maximum too) with event lists of every core type, any size, space and time, unknown ids and values no parameter
// can hold, params.flush with the same lists, and reset. Checks that the audio thread allocates nothing, that
// finite input gives finite output over the whole block and nothing past it, and that every parameter stays
// finite and in its range.
//
// An input: one byte choosing the activation (sample rate, maximum block, mono or stereo input), then operations
// until the bytes run out (see runOperation). After each input the parameters go back to their defaults and the
// signal state is cleared, so the one instance serves every input.

#include "ClapFuzzHost.h"

#include "../support/AllocationCounter.h"

#include <array>
#include <memory>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #include <sanitizer/allocator_interface.h>
  #define ORVIK_FUZZ_MALLOC_HOOKS 1
 #endif
#endif

namespace
{
using namespace clap_fuzz;

// The core events ClapAbi.h does not declare, laid out as in the CLAP 1.x ABI.
struct NoteEvent
{
    clap_event_header_t header;
    int32_t note_id;
    int16_t port_index, channel, key;
    double velocity;
};

struct NoteExpressionEvent
{
    clap_event_header_t header;
    int32_t expression_id;
    int32_t note_id;
    int16_t port_index, channel, key;
    double value;
};

struct TransportEvent
{
    clap_event_header_t header;
    uint32_t flags;
    int64_t song_pos_beats, song_pos_seconds;
    double tempo, tempo_inc;
    int64_t loop_start_beats, loop_end_beats, loop_start_seconds, loop_end_seconds, bar_start;
    int32_t bar_number;
    uint16_t tsig_num, tsig_denom;
};

struct MidiEvent
{
    clap_event_header_t header;
    uint16_t port_index;
    uint8_t data[3];
};

struct MidiSysexEvent
{
    clap_event_header_t header;
    uint16_t port_index;
    const uint8_t* buffer;
    uint32_t size;
};

struct Midi2Event
{
    clap_event_header_t header;
    uint16_t port_index;
    uint32_t data[4];
};

static_assert (sizeof (NoteEvent) == 40 && sizeof (NoteExpressionEvent) == 40 && sizeof (clap_event_param_value_t) == 56
               && sizeof (clap_event_param_gesture_t) == 20 && sizeof (TransportEvent) == 104 && sizeof (MidiEvent) == 24
               && sizeof (MidiSysexEvent) == 40 && sizeof (Midi2Event) == 36,
               "event layouts as in the CLAP 1.x ABI");

enum : uint16_t
{
    noteOn, noteOff, noteChoke, noteEnd, noteExpression, paramValue, paramMod, gestureBegin, gestureEnd,
    transport, midi, midiSysex, midi2, coreTypeCount
};

constexpr std::array<uint32_t, coreTypeCount> coreEventSizes {
    sizeof (NoteEvent), sizeof (NoteEvent), sizeof (NoteEvent), sizeof (NoteEvent), sizeof (NoteExpressionEvent),
    sizeof (clap_event_param_value_t), sizeof (clap_event_param_value_t),
    sizeof (clap_event_param_gesture_t), sizeof (clap_event_param_gesture_t),
    sizeof (TransportEvent), sizeof (MidiEvent), sizeof (MidiSysexEvent), sizeof (Midi2Event)
};

// Allocations on this thread while the audio thread's calls run: operator new through the test suite's counter,
// and with AddressSanitizer every malloc too (JUCE's HeapBlock allocates with malloc, not new).
thread_local bool countingMallocs = false;
thread_local long mallocs = 0;

void startCounting()
{
    allocation_counter::reset();
    mallocs = 0;
    allocation_counter::enable (true);
    countingMallocs = true;
}

long stopCounting()
{
    allocation_counter::enable (false);
    countingMallocs = false;
    return std::max (allocation_counter::count(), mallocs);
}

void installMallocCounter()
{
   #if ORVIK_FUZZ_MALLOC_HOOKS
    __sanitizer_install_malloc_and_free_hooks ([] (const volatile void*, size_t) { if (countingMallocs) ++mallocs; },
                                               [] (const volatile void*) {});
   #endif

    // Make sure both counters see an allocation here; otherwise "no allocation" would prove nothing.
    static void* volatile sink = nullptr;
    startCounting();
    sink = ::operator new (24);
    ::operator delete (sink);
    const auto newCount = allocation_counter::count();
    sink = std::malloc (24);
    std::free (sink);
    stopCounting();
    if (newCount != 1)
        fail ("the allocation counter does not count operator new in this build");
   #if ORVIK_FUZZ_MALLOC_HOOKS
    if (mallocs != 2)
        fail ("the malloc hook does not count in this build");
   #endif
}

// Events of one process or flush call, each in a heap block of exactly its size (at least a header), so that
// AddressSanitizer sees a read past the size an event declares.
class InputEvents
{
public:
    InputEvents()
    {
        list.ctx = this;
        list.size = [] (const clap_input_events_t* l) { return (uint32_t) static_cast<InputEvents*> (l->ctx)->events.size(); };
        list.get = [] (const clap_input_events_t* l, uint32_t index) -> const clap_event_header_t* {
            const auto& stored = static_cast<InputEvents*> (l->ctx)->events;
            return index < stored.size() ? reinterpret_cast<const clap_event_header_t*> (stored[index].get()) : nullptr;
        };
        events.reserve (256);
    }

    void clear() { events.clear(); }

    // Header, then body bytes, both cut to the memory the declared size gives.
    void add (const clap_event_header_t& header, const void* body, size_t bodySize)
    {
        const size_t memory = std::max<size_t> (sizeof (clap_event_header_t), header.size);
        std::unique_ptr<uint8_t[]> event (new uint8_t[memory]);
        std::memcpy (event.get(), &header, sizeof (header));
        const auto bodyMemory = memory - sizeof (header);
        std::memcpy (event.get() + sizeof (header), body, std::min (bodyMemory, bodySize));
        if (bodySize < bodyMemory)
            std::memset (event.get() + sizeof (header) + bodySize, 0, bodyMemory - bodySize);
        events.push_back (std::move (event));
    }

    clap_input_events_t list {};

private:
    std::vector<std::unique_ptr<uint8_t[]>> events;
};

// The plug-in's own events back to the host: each must be a whole parameter event of the core space, for one of
// its parameters, with a value inside the range. Stored without allocating, up to the capacity the input chose.
class OutputEvents
{
public:
    explicit OutputEvents (const Instance& instanceToCheck) : instance (instanceToCheck)
    {
        list.ctx = this;
        list.try_push = [] (const clap_output_events_t* l, const clap_event_header_t* header) {
            return static_cast<OutputEvents*> (l->ctx)->push (header);
        };
    }

    uint32_t capacity = 0;
    uint32_t count = 0;
    clap_output_events_t list {};

private:
    bool push (const clap_event_header_t* header)
    {
        if (header == nullptr || header->space_id != CLAP_CORE_EVENT_SPACE_ID
            || (header->type != CLAP_EVENT_PARAM_VALUE && header->type != CLAP_EVENT_PARAM_GESTURE_BEGIN
                && header->type != CLAP_EVENT_PARAM_GESTURE_END)
            || header->size != coreEventSizes[header->type])
            fail ("the plug-in pushed an event that is not a whole parameter event");

        const auto id = reinterpret_cast<const clap_event_param_gesture_t*> (header)->param_id;
        const clap_param_info_t* info = nullptr;
        for (const auto& candidate : instance.infos)
            if (candidate.id == id)
                info = &candidate;
        if (info == nullptr)
            fail ("the plug-in pushed an event for unknown parameter id %u", id);
        if (header->type == CLAP_EVENT_PARAM_VALUE)
        {
            const auto value = reinterpret_cast<const clap_event_param_value_t*> (header)->value;
            if (! std::isfinite (value) || value < info->min_value || value > info->max_value)
                fail ("the plug-in pushed %.17g for %s, outside [%g, %g]", value, info->name, info->min_value, info->max_value);
        }
        if (count >= capacity)
            return false;
        ++count;
        return true;
    }

    const Instance& instance;
};

struct Activation
{
    double sampleRate;
    uint32_t maximumFrames;
    bool monoInput;

    bool operator== (const Activation& other) const
    {
        return sampleRate == other.sampleRate && maximumFrames == other.maximumFrames && monoInput == other.monoInput;
    }
};

Activation chooseActivation (uint8_t choice)
{
    static constexpr double rates[] { 44100.0, 48000.0, 96000.0, 22050.0, 192000.0, 8000.0, 1.0, 1.0e6 };
    static constexpr uint32_t maximumFrames[] { 256, 1, 64, 4096 };
    return { rates[choice % 8], maximumFrames[(choice / 8) % 4], (choice & 0x20) != 0 };
}

class Driver
{
public:
    Driver() : instance (Instance::get()), output (instance)
    {
        installMallocCounter();
        audioPortsConfig = instance.extension<clap_plugin_audio_ports_config_t> (CLAP_EXT_AUDIO_PORTS_CONFIG);

        // The parameters' defaults as one list, flushed after each input.
        for (const auto& info : instance.infos)
        {
            clap_event_param_value_t event {};
            event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
            event.param_id = info.id;
            event.cookie = info.cookie;
            event.note_id = -1;
            event.port_index = event.channel = event.key = -1;
            event.value = info.default_value;
            defaults.add (event.header, reinterpret_cast<const uint8_t*> (&event) + sizeof (event.header),
                          sizeof (event) - sizeof (event.header));
        }
    }

    void run (Bytes& bytes)
    {
        activate (chooseActivation (bytes.byte()));
        for (int operation = 0; operation < 64 && ! bytes.atEnd(); ++operation)
            runOperation (bytes);
        restoreDefaults();
    }

private:
    void activate (const Activation& wanted)
    {
        if (active && current == wanted)
            return;
        if (active)
        {
            instance.plugin->stop_processing (instance.plugin);
            instance.plugin->deactivate (instance.plugin);
        }
        if (! audioPortsConfig->select (instance.plugin, wanted.monoInput ? 1 : 0))
            fail ("the plug-in refused its own port configuration %d", wanted.monoInput ? 1 : 0);
        if (! instance.plugin->activate (instance.plugin, wanted.sampleRate, 1, wanted.maximumFrames))
            fail ("activate refused %g Hz, %u frames", wanted.sampleRate, wanted.maximumFrames);
        if (! instance.plugin->start_processing (instance.plugin))
            fail ("start_processing refused");
        current = wanted;
        active = true;
    }

    // The first byte chooses: process (most often), flush, reset, or deactivating, flushing on the main thread and
    // activating again.
    void runOperation (Bytes& bytes)
    {
        switch (bytes.byte() % 8)
        {
            case 4:
                instance.plugin->stop_processing (instance.plugin);
                readEvents (bytes, 0);
                output.capacity = chooseCapacity (bytes.byte());
                output.count = 0;
                startCounting();
                instance.params->flush (instance.plugin, &input.list, &output.list);
                requireNoAllocation ("params.flush while active");
                instance.plugin->start_processing (instance.plugin);
                break;
            case 5:
                startCounting();
                instance.plugin->reset (instance.plugin);
                requireNoAllocation ("reset");
                break;
            case 6:
                instance.plugin->stop_processing (instance.plugin);
                instance.plugin->deactivate (instance.plugin);
                active = false;
                readEvents (bytes, 0);
                output.capacity = chooseCapacity (bytes.byte());
                output.count = 0;
                instance.params->flush (instance.plugin, &input.list, &output.list);
                instance.runMainThread();
                activate (current);
                break;
            default:
                process (bytes);
                break;
        }
        instance.runMainThread();
        instance.requireValuesInRange ("an operation");
    }

    static uint32_t chooseCapacity (uint8_t choice)
    {
        static constexpr uint32_t capacities[] { 1024, 0, 1, 4 };
        return capacities[choice % 4];
    }

    void requireNoAllocation (const char* call)
    {
        if (const auto count = stopCounting(); count != 0)
            fail ("%s allocated %ld times", call, count);
    }

    // An event list: a count, then per event a byte of kind (type, and whether space, size, time and flags are
    // taken as given), then what that kind reads.
    void readEvents (Bytes& bytes, uint32_t frames)
    {
        input.clear();
        const int count = bytes.byte();
        for (int i = 0; i < count && ! bytes.atEnd(); ++i)
            readEvent (bytes, frames);
    }

    void readEvent (Bytes& bytes, uint32_t frames)
    {
        const auto kind = bytes.byte();
        clap_event_header_t header {};
        header.type = (uint16_t) (kind & 0x0f);
        if (header.type >= coreTypeCount)
            header.type = bytes.integer<uint16_t>();
        header.space_id = (kind & 0x10) != 0 ? bytes.integer<uint16_t>() : CLAP_CORE_EVENT_SPACE_ID;
        const uint32_t naturalSize = header.type < coreTypeCount ? coreEventSizes[header.type] : 24;
        header.size = (kind & 0x20) != 0 ? bytes.byte() : naturalSize;
        // Mostly inside the block (the last steps of the byte fall past its end), or any time at all.
        header.time = (kind & 0x40) != 0 ? bytes.integer<uint32_t>() : (uint32_t) ((uint64_t) bytes.byte() * (frames + 2) / 256);
        header.flags = (kind & 0x80) != 0 ? bytes.integer<uint32_t>() : CLAP_EVENT_IS_LIVE;

        if (header.space_id == CLAP_CORE_EVENT_SPACE_ID && header.type >= paramValue && header.type <= gestureEnd)
        {
            int index = -1;
            clap_event_param_value_t event {};
            event.param_id = chooseParameter (bytes, instance, index);
            event.cookie = index >= 0 ? instance.infos[(size_t) index].cookie : nullptr;
            event.note_id = -1;
            event.port_index = event.channel = event.key = -1;
            if (header.type == paramValue || header.type == paramMod)
                event.value = index >= 0 ? chooseValue (bytes, instance.infos[(size_t) index].min_value, instance.infos[(size_t) index].max_value)
                                         : chooseValue (bytes, 0.0, 1.0);
            // A gesture holds the id alone, which sits where a value event has it.
            input.add (header, reinterpret_cast<const uint8_t*> (&event) + sizeof (header),
                       header.type >= gestureBegin ? sizeof (clap_id) : sizeof (event) - sizeof (header));
            return;
        }

        // Any other event carries whatever bytes the input has for it; a sysex points at a real buffer.
        std::array<uint8_t, 256> body {};
        bytes.copy (body.data(), std::min<size_t> (bytes.byte(), body.size()));
        if (header.space_id == CLAP_CORE_EVENT_SPACE_ID && header.type == midiSysex)
        {
            static uint8_t sysex[64] {};
            MidiSysexEvent event {};
            std::memcpy (reinterpret_cast<uint8_t*> (&event) + sizeof (header), body.data(), sizeof (event) - sizeof (header));
            event.buffer = sysex;
            event.size %= sizeof (sysex) + 1;
            std::memcpy (body.data(), reinterpret_cast<uint8_t*> (&event) + sizeof (header), sizeof (event) - sizeof (header));
        }
        input.add (header, body.data(), body.size());
    }

    // A process call: its length, the shape of its buffers, its input signal, events, output capacity and transport.
    void process (Bytes& bytes)
    {
        const auto maximum = current.maximumFrames;
        const auto lengthChoice = bytes.byte();
        const auto length = bytes.integer<uint16_t>();
        const bool tooLong = lengthChoice == 0xff;
        const uint32_t frames = tooLong ? maximum + 1 + length % maximum : length % (maximum + 1);

        // Buffers of exactly the block's length, so AddressSanitizer catches any access past it. Input modes: two
        // channels of their own, in place (the output buffers), no input port, one channel.
        const auto shape = bytes.byte();
        const int inputMode = shape & 3;
        const uint32_t outputChannels = (shape & 4) != 0 ? (shape >> 3) & 3 : 2;
        std::array<std::unique_ptr<float[]>, 3> outputs, inputs;
        std::array<float*, 3> outputPointers {}, inputPointers {};
        for (uint32_t channel = 0; channel < 3; ++channel)
        {
            outputs[channel].reset (new float[frames]);
            inputs[channel].reset (new float[frames]);
            outputPointers[channel] = outputs[channel].get();
            inputPointers[channel] = inputMode == 1 ? outputs[channel].get() : inputs[channel].get();
        }
        writeSignal (bytes.byte(), inputPointers, frames);
        // Output the plug-in fails to write stays NaN and is caught below.
        if (inputMode != 1)
            for (uint32_t channel = 0; channel < 3; ++channel)
                std::fill (outputs[channel].get(), outputs[channel].get() + frames, std::numeric_limits<float>::quiet_NaN());

        clap_audio_buffer_t inputBuffer { inputPointers.data(), nullptr, inputMode == 3 ? 1u : 2u, 0, 0 };
        clap_audio_buffer_t outputBuffer { outputPointers.data(), nullptr, outputChannels, 0, 0 };

        readEvents (bytes, frames);
        output.capacity = chooseCapacity (bytes.byte());
        output.count = 0;

        TransportEvent transportEvent {};
        const bool withTransport = (bytes.byte() & 1) != 0;
        if (withTransport)
        {
            transportEvent.header = { sizeof (transportEvent), 0, CLAP_CORE_EVENT_SPACE_ID, transport, 0 };
            bytes.copy (reinterpret_cast<uint8_t*> (&transportEvent) + sizeof (clap_event_header_t),
                        std::min<size_t> (bytes.byte(), sizeof (transportEvent) - sizeof (clap_event_header_t)));
        }

        clap_process_t call {};
        call.steady_time = steadyTime;
        call.frames_count = frames;
        call.transport = withTransport ? reinterpret_cast<const clap_event_transport*> (&transportEvent) : nullptr;
        call.audio_inputs = inputMode == 2 ? nullptr : &inputBuffer;
        call.audio_inputs_count = inputMode == 2 ? 0 : 1;
        call.audio_outputs = &outputBuffer;
        call.audio_outputs_count = 1;
        call.in_events = &input.list;
        call.out_events = &output.list;

        startCounting();
        const auto status = instance.plugin->process (instance.plugin, &call);
        requireNoAllocation ("process");
        steadyTime += frames;

        // A call a host may make must succeed and fill the block with finite samples.
        if (tooLong || outputChannels < 2)
            return;
        if (status == CLAP_PROCESS_ERROR)
            fail ("process refused %u frames (maximum %u)", frames, maximum);
        for (uint32_t channel = 0; channel < 2; ++channel)
            for (uint32_t frame = 0; frame < frames; ++frame)
                if (! std::isfinite (outputs[channel][frame]))
                    fail ("output sample %u of channel %u is %g, at %g Hz, after finite input", frame, channel,
                          (double) outputs[channel][frame], current.sampleRate);
    }

    // Finite input: silence, noise, a square wave, a constant or an impulse, at levels from subnormal to +36 dBFS.
    static void writeSignal (uint8_t choice, const std::array<float*, 3>& channels, uint32_t frames)
    {
        static constexpr float levels[] { 0.0f, 1.0e-40f, 1.0e-6f, 0.25f, 1.0f, 0.999f, 4.0f, 64.0f };
        const float level = levels[choice % 8];
        uint32_t noise = 0x9e3779b9u * (choice + 1u);
        for (float* channel : channels)
            for (uint32_t frame = 0; frame < frames; ++frame)
            {
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                float shape = 0.0f;
                switch ((choice / 8) % 4)
                {
                    case 0: shape = (float) (int32_t) noise / 2147483648.0f; break;
                    case 1: shape = (frame / 37) % 2 == 0 ? 1.0f : -1.0f; break;
                    case 2: shape = 1.0f; break;
                    default: shape = frame == 0 ? 1.0f : 0.0f; break;
                }
                channel[frame] = level * shape;
            }
    }

    void restoreDefaults()
    {
        instance.plugin->stop_processing (instance.plugin);
        output.capacity = 1024;
        instance.params->flush (instance.plugin, &defaults.list, &output.list);
        instance.plugin->reset (instance.plugin);
        instance.plugin->start_processing (instance.plugin);
        instance.runMainThread();
    }

    Instance& instance;
    const clap_plugin_audio_ports_config_t* audioPortsConfig = nullptr;
    InputEvents input, defaults;
    OutputEvents output;
    Activation current {};
    bool active = false;
    int64_t steadyTime = 0;
};
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Driver driver;
    Bytes bytes (data, size);
    driver.run (bytes);
    return 0;
}
