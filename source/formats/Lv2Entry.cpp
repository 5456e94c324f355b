// The LV2 plug-in's entry point: JUCE's LV2 descriptor, with its state restore behind a check.
//
// JUCE's LV2 client decodes the state text a host hands back ("<byte count>.<base64>") by allocating the
// byte count it reads, before the plug-in sees anything: a damaged or hostile project with a negative or
// huge count throws out of the host's restore call, or asks for gigabytes. Here the text is checked first;
// a text that is not a well-formed state is refused, and everything that is reaches the plug-in's own
// checked restore. All other functions are JUCE's, on JUCE's own instance handle, so its editor and
// manifest tools work as before. JUCE's descriptor function is compiled under another name for this.

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>


extern "C" const LV2_Descriptor* juce_lv2_descriptor (uint32_t index);

namespace
{
    struct StateKeys
    {
        LV2_URID stateString = 0;
        LV2_URID atomString = 0;
    };

    // The keys each instance's host mapped, by instance; instantiate, cleanup and restore are never on the
    // audio thread, so a lock is fine.
    std::mutex instancesLock;
    std::map<LV2_Handle, StateKeys> instances;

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
        StateKeys keys;
        {
            const std::lock_guard<std::mutex> lock (instancesLock);
            if (const auto found = instances.find (instance); found != instances.end())
                keys = found->second;
        }

        size_t size = 0;
        uint32_t type = 0;
        uint32_t valueFlags = 0;
        if (const auto* value = retrieve (handle, keys.stateString, &size, &type, &valueFlags);
            value != nullptr && type == keys.atomString && ! isWellFormedStateText (static_cast<const char*> (value), size))
            return LV2_STATE_ERR_UNKNOWN;

        const auto* juceState = static_cast<const LV2_State_Interface*> (juceDescriptor().extension_data (LV2_STATE__interface));
        return juceState->restore (instance, retrieve, handle, flags, features);
    }

    LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath, const LV2_Feature* const* features)
    {
        const auto* map = findUridMap (features);
        auto* instance = juceDescriptor().instantiate (&juceDescriptor(), sampleRate, bundlePath, features);
        if (instance != nullptr && map != nullptr)
        {
            const StateKeys keys { map->map (map->handle, JucePlugin_LV2URI ":StateString"), map->map (map->handle, LV2_ATOM__String) };
            const std::lock_guard<std::mutex> lock (instancesLock);
            instances[instance] = keys;
        }
        return instance;
    }

    void cleanup (LV2_Handle instance)
    {
        {
            const std::lock_guard<std::mutex> lock (instancesLock);
            instances.erase (instance);
        }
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
        juceDescriptor().connect_port,
        juceDescriptor().activate,
        juceDescriptor().run,
        juceDescriptor().deactivate,
        cleanup,
        extensionData
    };
    return &descriptor;
}
