#pragma once

#include "ClapAbi.h"

// ORVIK's CLAP plug-in: the same processor, parameters, state and editor as the VST3 and LV2.
namespace orvik_clap
{
    extern const clap_plugin_descriptor_t descriptor;

    // A new instance for the host, or nullptr; the host calls its init next.
    const clap_plugin_t* create (const clap_host_t* host);
}
