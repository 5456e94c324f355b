#include "Lv2State.h"

#include "formats/core/HostStateBlock.h"
#include "processor/Orvik.h"
#include "processor/Utf8Text.h"

#include <lv2/atom/atom.h>

#include <cstring>
#include <string>

namespace lv2_state
{
    namespace
    {
        constexpr size_t longestPresetName = 1024;

        bool isDigit (char c) { return c >= '0' && c <= '9'; }

        // JUCE's base64 alphabet: '.', 'A' to 'Z', 'a' to 'z', '0' to '9' and '+'.
        bool isBase64Character (char c)
        {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit (c) || c == '+' || c == '.';
        }
    }

    Keys::Keys (const LV2_URID_Map& map)
        : stateBlock (map.map (map.handle, stateBlockKey)),
          presetName (map.map (map.handle, presetNameKey)),
          atomString (map.map (map.handle, LV2_ATOM__String))
    {
    }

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

    LV2_State_Status save (Orvik& processor, HostParameters& parameters, const Keys& keys,
                           LV2_State_Store_Function store, LV2_State_Handle handle)
    {
        const auto text = host_state::save (processor, parameters).toBase64Encoding();
        return store (handle, keys.stateBlock, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, keys.atomString,
                      LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    }

    LV2_State_Status restore (Orvik& processor, HostParameters& parameters, const Keys& keys,
                              LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
    {
        size_t size = 0;
        uint32_t type = 0;
        uint32_t flags = 0;
        if (const auto* value = retrieve (handle, keys.stateBlock, &size, &type, &flags))
        {
            if (type != keys.atomString)
                return LV2_STATE_ERR_BAD_TYPE;
            const auto* text = static_cast<const char*> (value);
            if (size > 2 * host_state::maximumSize || ! isWellFormedStateText (text, size))
                return LV2_STATE_ERR_UNKNOWN;
            juce::MemoryBlock block;
            if (! block.fromBase64Encoding (juce::String (text, strnlen (text, size)))
                || ! host_state::restore (processor, parameters, block.getData(), block.getSize()))
                return LV2_STATE_ERR_UNKNOWN;
            return LV2_STATE_SUCCESS;
        }

        if (const auto* value = retrieve (handle, keys.presetName, &size, &type, &flags))
        {
            if (type != keys.atomString)
                return LV2_STATE_ERR_BAD_TYPE;
            const auto* text = static_cast<const char*> (value);
            const auto length = strnlen (text, std::min (size, longestPresetName + 1));
            if (length == 0 || length > longestPresetName || ! isWellFormedUtf8 (text, length))
                return LV2_STATE_ERR_UNKNOWN;
            const juce::ScopedLock lock (processor.stateLock);
            processor.currentPresetName = juce::String::fromUTF8 (text, (int) length);
        }
        return LV2_STATE_SUCCESS;
    }
}
