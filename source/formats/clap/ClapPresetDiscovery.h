#pragma once

#include "ClapAbi.h"

#include <juce_core/juce_core.h>

// "Init Preset" and the fifteen factory presets in a CLAP host's own preset browser. They are inside the module,
// so their location is the plug-in itself, and a preset's load key is its name, which the plug-in's preset-load
// extension takes back.
//
// Each preset has a provider of its own, whose one location holds that one preset, so a host's indexer is asked
// for one preset per call. A single provider describing all sixteen in one call is as valid, but the field's
// conformance suite (clap-validator 0.4.1) hangs on the second preset of a call that gives load keys.
namespace clap_presets
{
    // The module's preset-discovery factory. [thread-safe]
    extern const clap_preset_discovery_factory_t discoveryFactory;

    // The preset name a host's preset-load call names, or an empty string when it names none of the module's own.
    juce::String presetNameAt (uint32_t locationKind, const char* location, const char* loadKey);
}
