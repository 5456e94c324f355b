#include "ClapAudioPorts.h"

#include "ClapText.h"

namespace clap_audio_ports
{
    bool portInfo (bool monoInput, uint32_t index, bool isInput, clap_audio_port_info_t* info)
    {
        if (index != 0 || info == nullptr)
            return false;
        *info = {};
        info->id = 0;
        clap_text::copy (info->name, CLAP_NAME_SIZE, isInput ? "Input" : "Output");
        info->flags = CLAP_AUDIO_PORT_IS_MAIN;
        const bool mono = isInput && monoInput;
        info->channel_count = mono ? 1 : 2;
        info->port_type = mono ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
        // A host may process an in-place pair in one buffer, which only ports of one layout can share: a mono
        // input and the stereo output are not a pair, and the host gives them buffers of their own.
        info->in_place_pair = monoInput ? CLAP_INVALID_ID : 0;
        return true;
    }

    bool configuration (uint32_t index, clap_audio_ports_config_t* config)
    {
        if (index >= configurationCount || config == nullptr)
            return false;
        const bool mono = index == monoToStereoConfiguration;
        *config = {};
        config->id = index;
        clap_text::copy (config->name, CLAP_NAME_SIZE, mono ? "Mono to stereo" : "Stereo");
        config->input_port_count = 1;
        config->output_port_count = 1;
        config->has_main_input = true;
        config->main_input_channel_count = mono ? 1 : 2;
        config->main_input_port_type = mono ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
        config->has_main_output = true;
        config->main_output_channel_count = 2;
        config->main_output_port_type = CLAP_PORT_STEREO;
        return true;
    }
}
