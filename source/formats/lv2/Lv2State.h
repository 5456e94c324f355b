#pragma once

#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <juce_core/juce_core.h>

class HostParameters;
class Orvik;

// The LV2 state: what the ports do not keep. A host's project keeps the processor's state block (the compare slots
// and the preset name, with the parameters it also holds) under the key and in the text form ("<byte count>.<base64>")
// that the plug-in's earlier LV2 used, so a project saved with that one restores. A preset of the bundle carries its
// values in the ports and only its name in the state.
namespace lv2_state
{
    struct Keys
    {
        explicit Keys (const LV2_URID_Map& map);
        LV2_URID stateBlock, presetName, atomString;
    };

    // The URIs of the two keys.
    inline constexpr const char* stateBlockKey = JucePlugin_LV2URI ":StateString";
    inline constexpr const char* presetNameKey = JucePlugin_LV2URI ":PresetName";

    LV2_State_Status save (Orvik& processor, HostParameters& parameters, const Keys& keys,
                           LV2_State_Store_Function store, LV2_State_Handle handle);

    // A state block that is not well formed, or a preset name that is not a short UTF-8 text, is refused and changes
    // nothing.
    LV2_State_Status restore (Orvik& processor, HostParameters& parameters, const Keys& keys,
                              LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    // "<count>.<base64>", as JUCE writes a block: a count of at most nine digits that the text after the dot can
    // actually hold (six bits a character), so decoding it never allocates more than the host handed over.
    bool isWellFormedStateText (const char* text, size_t size);
}
