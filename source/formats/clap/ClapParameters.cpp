#include "ClapParameters.h"

#include "ClapParameterIds.h"
#include "ClapText.h"

ClapParameters::ClapParameters (HostParameters& parameters, const clap_host_t* host, const clap_host_params_t* hostParams,
                                const std::atomic<bool>& processing)
    : core (parameters)
{
    for (int index = 0; index < (int) count; ++index)
    {
        const auto identifier = index == HostParameters::bypassIndex ? juce::String (clapBypassIdentifier) : core.identifierOf (index);
        idsByIndex[(size_t) index] = clapParameterId (identifier.toStdString());
        sortedIds[(size_t) index] = { idsByIndex[(size_t) index], index };
    }
    std::sort (sortedIds.begin(), sortedIds.end());

    core.onEditorChange = [host, hostParams, &processing] {
        if (! processing.load() && hostParams != nullptr)
            hostParams->request_flush (host);
    };
}

int ClapParameters::indexOfId (clap_id id) const noexcept
{
    const auto found = std::lower_bound (sortedIds.begin(), sortedIds.end(), std::pair<clap_id, int> { id, -1 });
    return found != sortedIds.end() && found->first == id ? found->second : -1;
}

clap_id ClapParameters::idOf (int index) const noexcept
{
    return index >= 0 && index < (int) count ? idsByIndex[(size_t) index] : CLAP_INVALID_ID;
}

bool ClapParameters::info (uint32_t index, clap_param_info_t* info) const
{
    if (info == nullptr || index >= count)
        return false;
    *info = {};
    const int i = (int) index;
    info->id = idOf (i);
    info->flags = CLAP_PARAM_IS_AUTOMATABLE;
    if (i == HostParameters::bypassIndex)
        info->flags |= CLAP_PARAM_IS_BYPASS;
    switch (core.kindOf (i))
    {
        case HostParameters::Kind::toggle: info->flags |= CLAP_PARAM_IS_STEPPED; break;
        case HostParameters::Kind::choice: info->flags |= CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM; break;
        case HostParameters::Kind::knob: break;
    }
    clap_text::copy (info->name, CLAP_NAME_SIZE, core.nameOf (i));
    clap_text::copy (info->module, CLAP_PATH_SIZE, core.moduleOf (i));
    info->min_value = core.minimumOf (i);
    info->max_value = core.maximumOf (i);
    info->default_value = core.defaultOf (i);
    return true;
}

bool ClapParameters::value (clap_id id, double* value) const
{
    const int index = indexOfId (id);
    if (index < 0 || value == nullptr)
        return false;
    *value = core.valueOf (index);
    return true;
}

bool ClapParameters::valueToText (clap_id id, double value, char* text, uint32_t capacity) const
{
    const int index = indexOfId (id);
    if (index < 0 || text == nullptr || capacity == 0)
        return false;
    const auto written = core.textOf (index, value);
    if (! written.has_value())
        return false;
    clap_text::copy (text, capacity, *written);
    return true;
}

bool ClapParameters::textToValue (clap_id id, const char* text, double* value) const
{
    const int index = indexOfId (id);
    if (index < 0 || value == nullptr)
        return false;
    const auto read = core.valueOfText (index, text);
    if (! read.has_value())
        return false;
    *value = *read;
    return true;
}

void ClapParameters::sendOutgoingChanges (const clap_output_events_t* out) noexcept
{
    if (out == nullptr || out->try_push == nullptr)
        return;
    core.sendEditorChanges ([this, out] (const HostParameters::EditorChange& change) { return pushChange (out, change); });
}

bool ClapParameters::pushChange (const clap_output_events_t* out, const HostParameters::EditorChange& change) noexcept
{
    const auto id = idOf (change.index);
    if (change.type == HostParameters::EditorChange::Type::value)
    {
        clap_event_param_value_t event {};
        event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, CLAP_EVENT_IS_LIVE };
        event.param_id = id;
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = change.value;
        return out->try_push (out, &event.header);
    }
    const uint16_t type = change.type == HostParameters::EditorChange::Type::gestureBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                                                         : CLAP_EVENT_PARAM_GESTURE_END;
    clap_event_param_gesture_t event {};
    event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, type, CLAP_EVENT_IS_LIVE };
    event.param_id = id;
    return out->try_push (out, &event.header);
}
