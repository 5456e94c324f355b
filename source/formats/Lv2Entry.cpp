// The LV2 plug-in's entry point: JUCE's LV2 descriptor, with its state restore behind a check and the host kept
// told of the parameters' values.
//
// JUCE's LV2 client decodes the state text a host hands back ("<byte count>.<base64>") by allocating the
// byte count it reads, before the plug-in sees anything: a damaged or hostile project with a negative or
// huge count throws out of the host's restore call, or asks for gigabytes. Here the text is checked first;
// a text that is not a well-formed state is refused, and everything that is reaches the plug-in's own
// checked restore.
//
// JUCE's client tells the host only of values that change while it runs; around each of its runs an
// Lv2PropertyNotifier answers the host's patch:Get and reports the values it started with, restored or loaded.
//
// All other functions are JUCE's, on JUCE's own instance handle, so its editor and manifest tools work as
// before. JUCE's descriptor function is compiled under another name for this.

#include "Lv2PropertyNotifier.h"
#include "processor/Orvik.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>

extern "C" const LV2_Descriptor* juce_lv2_descriptor (uint32_t index);

namespace
{
    // What this entry point keeps for one instance of JUCE's client.
    struct InstanceExtras
    {
        LV2_URID stateString = 0;
        LV2_URID atomString = 0;

        std::unique_ptr<Lv2PropertyNotifier> notifier;
        uint32_t controlInputPort = 0;
        uint32_t notifyOutputPort = 0;
        const LV2_Atom_Sequence* controlInput = nullptr;
        LV2_Atom_Sequence* notifyOutput = nullptr;
    };

    // The instances' extras by JUCE's handle. run() looks them up on the audio thread, so the table is a fixed
    // array of atomic slots: no lock, no allocation.
    class InstanceTable
    {
    public:
        bool add (LV2_Handle handle, InstanceExtras* extras) noexcept
        {
            for (auto& slot : slots)
            {
                LV2_Handle expected = nullptr;
                if (slot.handle.compare_exchange_strong (expected, reserved(), std::memory_order_acq_rel))
                {
                    slot.extras.store (extras, std::memory_order_relaxed);
                    slot.handle.store (handle, std::memory_order_release);
                    return true;
                }
            }
            return false;
        }

        InstanceExtras* find (LV2_Handle handle) const noexcept
        {
            for (auto& slot : slots)
                if (slot.handle.load (std::memory_order_acquire) == handle)
                    return slot.extras.load (std::memory_order_relaxed);
            return nullptr;
        }

        // The extras of the handle, now the caller's to delete.
        InstanceExtras* remove (LV2_Handle handle) noexcept
        {
            for (auto& slot : slots)
            {
                if (slot.handle.load (std::memory_order_acquire) == handle)
                {
                    auto* extras = slot.extras.exchange (nullptr, std::memory_order_relaxed);
                    slot.handle.store (nullptr, std::memory_order_release);
                    return extras;
                }
            }
            return nullptr;
        }

    private:
        struct Slot
        {
            std::atomic<LV2_Handle> handle { nullptr };
            std::atomic<InstanceExtras*> extras { nullptr };
        };

        LV2_Handle reserved() noexcept { return &slots; }

        std::array<Slot, 4096> slots;
    };

    InstanceTable instances;

    const LV2_Descriptor& juceDescriptor() { return *juce_lv2_descriptor (0); }

    const LV2_URID_Map* findUridMap (const LV2_Feature* const* features)
    {
        for (auto* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
            if (std::strcmp ((*feature)->URI, LV2_URID__map) == 0)
                return static_cast<const LV2_URID_Map*> ((*feature)->data);
        return nullptr;
    }

    bool isDigit (char c) { return c >= '0' && c <= '9'; }

    // JUCE's base64 alphabet: '.', 'A' to 'Z', 'a' to 'z', '0' to '9' and '+'.
    bool isBase64Character (char c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit (c) || c == '+' || c == '.';
    }

    // "<count>.<base64>", as JUCE writes a block: a count of at most nine digits that the text after the
    // dot can actually hold (six bits a character), so the decoder never allocates more than the host
    // handed over.
    bool isWellFormedStateText (const char* text, size_t size)
    {
        const std::string state (text, strnlen (text, size));
        const auto dot = state.find ('.');
        if (dot == std::string::npos || dot == 0 || dot > 9)
            return false;
        for (size_t i = 0; i < dot; ++i)
            if (! isDigit (state[i]))
                return false;
        for (size_t i = dot + 1; i < state.size(); ++i)
            if (! isBase64Character (state[i]))
                return false;

        const auto count = std::stoul (state.substr (0, dot));
        const auto encodedLength = state.size() - dot - 1;
        return count * 4 <= encodedLength * 3;
    }

    LV2_State_Status restoreChecked (LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                                     uint32_t flags, const LV2_Feature* const* features)
    {
        auto* extras = instances.find (instance);
        if (extras != nullptr)
        {
            size_t size = 0;
            uint32_t type = 0;
            uint32_t valueFlags = 0;
            if (const auto* value = retrieve (handle, extras->stateString, &size, &type, &valueFlags);
                value != nullptr && type == extras->atomString && ! isWellFormedStateText (static_cast<const char*> (value), size))
                return LV2_STATE_ERR_UNKNOWN;
        }

        const auto* juceState = static_cast<const LV2_State_Interface*> (juceDescriptor().extension_data (LV2_STATE__interface));
        const auto status = juceState->restore (instance, retrieve, handle, flags, features);

        if (status == LV2_STATE_SUCCESS && extras != nullptr && extras->notifier != nullptr)
            extras->notifier->sendAllValues();
        return status;
    }

    LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath, const LV2_Feature* const* features)
    {
        const auto* map = findUridMap (features);
        auto* const processorBefore = Orvik::lastConstructedOnThisThread();
        auto* instance = juceDescriptor().instantiate (&juceDescriptor(), sampleRate, bundlePath, features);
        auto* const processor = Orvik::lastConstructedOnThisThread();
        if (instance == nullptr || map == nullptr)
            return instance;

        auto extras = std::make_unique<InstanceExtras>();
        extras->stateString = map->map (map->handle, JucePlugin_LV2URI ":StateString");
        extras->atomString = map->map (map->handle, LV2_ATOM__String);

        // JUCE's client has just created the processor on this thread. Its ports: the audio inputs, the audio
        // outputs, then the control input and the notify output.
        if (processor != nullptr && processor != processorBefore)
        {
            extras->notifier = std::make_unique<Lv2PropertyNotifier> (*processor, *map, JucePlugin_LV2URI);
            extras->controlInputPort = (uint32_t) (processor->getTotalNumInputChannels() + processor->getTotalNumOutputChannels());
            extras->notifyOutputPort = extras->controlInputPort + 1;
        }

        // An instance the table cannot take could restore a state unchecked: it is refused instead.
        if (! instances.add (instance, extras.get()))
        {
            juceDescriptor().cleanup (instance);
            return nullptr;
        }
        extras.release();
        return instance;
    }

    void connectPort (LV2_Handle instance, uint32_t port, void* data)
    {
        if (auto* extras = instances.find (instance); extras != nullptr && extras->notifier != nullptr)
        {
            if (port == extras->controlInputPort)
                extras->controlInput = static_cast<const LV2_Atom_Sequence*> (data);
            else if (port == extras->notifyOutputPort)
                extras->notifyOutput = static_cast<LV2_Atom_Sequence*> (data);
        }
        juceDescriptor().connect_port (instance, port, data);
    }

    void run (LV2_Handle instance, uint32_t sampleCount)
    {
        auto* extras = instances.find (instance);
        auto* notifier = extras != nullptr ? extras->notifier.get() : nullptr;

        if (notifier != nullptr)
            notifier->readHostMessages (extras->controlInput, extras->notifyOutput);

        juceDescriptor().run (instance, sampleCount);

        if (notifier != nullptr)
            notifier->writeValuesTheHostLacks (extras->notifyOutput);
    }

    void cleanup (LV2_Handle instance)
    {
        std::unique_ptr<InstanceExtras> extras (instances.remove (instance));
        juceDescriptor().cleanup (instance);
    }

    const void* extensionData (const char* uri)
    {
        if (std::strcmp (uri, LV2_STATE__interface) == 0)
        {
            static const LV2_State_Interface checked {
                static_cast<const LV2_State_Interface*> (juceDescriptor().extension_data (LV2_STATE__interface))->save,
                restoreChecked
            };
            return &checked;
        }
        return juceDescriptor().extension_data (uri);
    }
}

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;

    static const LV2_Descriptor descriptor {
        juceDescriptor().URI,
        instantiate,
        connectPort,
        juceDescriptor().activate,
        run,
        juceDescriptor().deactivate,
        cleanup,
        extensionData
    };
    return &descriptor;
}
