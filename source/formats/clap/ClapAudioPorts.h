#pragma once

#include "ClapAbi.h"

// The audio ports a CLAP host sees: one main stereo output, and one main input that is stereo, or mono in the
// "Mono to stereo" configuration.
namespace clap_audio_ports
{
    constexpr uint32_t configurationCount = 2;
    constexpr clap_id stereoConfiguration = 0;
    constexpr clap_id monoToStereoConfiguration = 1;

    // The port of the given side under the current configuration; false for an index that has none.
    bool portInfo (bool monoInput, uint32_t index, bool isInput, clap_audio_port_info_t* info);

    bool configuration (uint32_t index, clap_audio_ports_config_t* config);
}
