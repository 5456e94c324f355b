#pragma once

#include "ClapAbi.h"
#include "formats/core/HostParameters.h"

#include <algorithm>
#include <array>
#include <atomic>

// The plug-in's parameters as a CLAP host sees them: 32-bit ids, infos, and the event lists that carry changes
// both ways, on the format-neutral HostParameters.
class ClapParameters final
{
public:
    static constexpr uint32_t count = (uint32_t) HostParameters::count;

    // host and hostParams (which may be nullptr) are asked for a flush when the editor changes something while
    // the host is not processing.
    ClapParameters (HostParameters& parameters, const clap_host_t* host, const clap_host_params_t* hostParams,
                    const std::atomic<bool>& processing);

    bool info (uint32_t index, clap_param_info_t* info) const;
    bool value (clap_id id, double* value) const;
    bool valueToText (clap_id id, double value, char* text, uint32_t capacity) const;
    bool textToValue (clap_id id, const char* text, double* value) const;

    // Applies the parameter events of a list, calling render (start, length) for the samples before each event's
    // time and for the rest of the block. [audio thread, or main thread while inactive]
    template <typename Render>
    void applyEvents (const clap_input_events_t* events, uint32_t frames, Render&& render) noexcept
    {
        uint32_t position = 0;
        const uint32_t eventCount = events != nullptr && events->size != nullptr && events->get != nullptr ? events->size (events) : 0;
        for (uint32_t i = 0; i < eventCount; ++i)
        {
            const auto* header = events->get (events, i);
            if (header == nullptr || header->space_id != CLAP_CORE_EVENT_SPACE_ID || header->type != CLAP_EVENT_PARAM_VALUE
                || header->size < sizeof (clap_event_param_value_t))
                continue;

            const auto time = std::min (header->time, frames);
            if (time > position)
            {
                render (position, time - position);
                position = time;
            }
            const auto& event = *reinterpret_cast<const clap_event_param_value_t*> (header);
            if (const int index = indexOfId (event.param_id); index >= 0)
                core.applyHostValue (index, event.value);
        }
        render (position, frames - position);
    }

    // The editor's changes, in the order it made them; what the host's list cannot take waits for the next call.
    void sendOutgoingChanges (const clap_output_events_t* out) noexcept;

private:
    int indexOfId (clap_id id) const noexcept;
    clap_id idOf (int index) const noexcept;
    bool pushChange (const clap_output_events_t* out, const HostParameters::EditorChange& change) noexcept;

    HostParameters& core;
    std::array<std::pair<clap_id, int>, count> sortedIds {};
    std::array<clap_id, count> idsByIndex {};
};
