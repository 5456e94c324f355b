#include "ClapParameters.h"

#include "ClapParameterIds.h"
#include "ClapText.h"
#include "processor/NumberText.h"
#include "processor/Orvik.h"
#include "processor/Parameters.h"
#include "processor/Utf8Text.h"

#include <cmath>

namespace
{
    // Module of each parameter for the host's tree: the editor's column, or MASTER for the master section.
    juce::String moduleOf (int index)
    {
        if (index < ParameterIndex::onSwitch (moduleCount))
            return moduleNames[index / ParameterIndex::parametersPerModule];
        if (index == ParameterIndex::texture)
            return moduleNames[noise];
        if (index == ParameterIndex::shaper)
            return moduleNames[punchforge];
        if (index == ClapParameters::bypassIndex)
            return {};
        return "MASTER";
    }

    // A text a host hands in is read only when it starts with what the parameter's own reader understands: a
    // number for a knob or a switch, a word for a switch, one of the names for a choice.
    bool startsWithNumber (const juce::String& text)
    {
        const auto trimmed = text.trimStart();
        auto c = trimmed[0];
        int i = 0;
        if (c == '+' || c == '-')
            c = trimmed[++i];
        if (c == '.')
            c = trimmed[++i];
        return c >= '0' && c <= '9';
    }

    // Never a value the arithmetic cannot take, however large the host's number.
    float hostNumber (double value) { return (float) juce::jlimit (-1.0e30, 1.0e30, value); }
}

ClapParameters::ClapParameters (Orvik& processorToUse, const clap_host_t* hostToUse, const clap_host_params_t* hostParamsToUse,
                                const std::atomic<bool>& processingFlag)
    : processor (processorToUse), host (hostToUse), hostParams (hostParamsToUse), processing (processingFlag)
{
    for (auto* parameter : processor.getParameters())
        parameters.push_back (dynamic_cast<juce::RangedAudioParameter*> (parameter));
    jassert (parameters.size() == (size_t) bypassIndex);

    // The processor reads each parameter's value from these, which a host's event sets at its sample, and every
    // other change (editor, preset, state) through the listener. Each starts as the parameter tree's own value.
    for (size_t index = 0; index < parameters.size(); ++index)
    {
        values[index].store (processor.rawParameterValues[index]->load());
        processor.rawParameterValues[index] = &values[index];
        parameters[index]->addListener (this);
    }

    for (int index = 0; index < (int) count; ++index)
    {
        idsByIndex[(size_t) index] = clapParameterId (identifierOf (index).toStdString());
        sortedIds[(size_t) index] = { idsByIndex[(size_t) index], index };
    }
    std::sort (sortedIds.begin(), sortedIds.end());
}

ClapParameters::~ClapParameters()
{
    for (auto* parameter : parameters)
        parameter->removeListener (this);
}

juce::String ClapParameters::identifierOf (int index) const
{
    if (index == bypassIndex)
        return clapBypassIdentifier;
    return parameters[(size_t) index]->getParameterID();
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

// The host sees each parameter in its own units: a knob's real value, a switch's 0 or 1, a choice's index.
double ClapParameters::plainValue (int index, float normalised) const noexcept
{
    if (index == bypassIndex || dynamic_cast<const SwitchParameter*> (parameters[(size_t) index]) != nullptr)
        return normalised >= 0.5f ? 1.0 : 0.0;
    return parameters[(size_t) index]->convertFrom0to1 (normalised);
}

bool ClapParameters::info (uint32_t index, clap_param_info_t* info) const
{
    if (info == nullptr || index >= count)
        return false;
    *info = {};
    const int i = (int) index;
    info->id = idOf (i);
    info->flags = CLAP_PARAM_IS_AUTOMATABLE;
    if (i == bypassIndex)
    {
        info->flags |= CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED;
        clap_text::copy (info->name, CLAP_NAME_SIZE, "Bypass");
        info->min_value = 0.0;
        info->max_value = 1.0;
        info->default_value = 0.0;
        return true;
    }

    const auto& parameter = *parameters[index];
    clap_text::copy (info->name, CLAP_NAME_SIZE, parameter.getName (CLAP_NAME_SIZE - 1));
    clap_text::copy (info->module, CLAP_PATH_SIZE, moduleOf (i));
    if (dynamic_cast<const SwitchParameter*> (&parameter) != nullptr)
        info->flags |= CLAP_PARAM_IS_STEPPED;
    else if (dynamic_cast<const ChoiceParameter*> (&parameter) != nullptr)
        info->flags |= CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM;
    const auto& range = parameter.getNormalisableRange();
    info->min_value = range.start;
    info->max_value = range.end;
    info->default_value = plainValue (i, parameter.getDefaultValue());
    return true;
}

bool ClapParameters::value (clap_id id, double* value) const
{
    const int index = indexOfId (id);
    if (index < 0 || value == nullptr)
        return false;
    *value = index == bypassIndex ? (double) bypass.load() : plainValue (index, parameters[(size_t) index]->getValue());
    return true;
}

// The texts of the VST3 and LV2: the parameter's own.
bool ClapParameters::valueToText (clap_id id, double value, char* text, uint32_t capacity) const
{
    const int index = indexOfId (id);
    if (index < 0 || text == nullptr || capacity == 0 || ! std::isfinite (value))
        return false;
    if (index == bypassIndex)
        clap_text::copy (text, capacity, value >= 0.5 ? "On" : "Off");
    else
    {
        const auto& parameter = *parameters[(size_t) index];
        clap_text::copy (text, capacity, parameter.getText (parameter.convertTo0to1 (hostNumber (value)), 0));
    }
    return true;
}

// Through each parameter's own reader, the same that reads a VST3 host's text.
bool ClapParameters::textToValue (clap_id id, const char* text, double* value) const
{
    const int index = indexOfId (id);
    if (index < 0 || text == nullptr || value == nullptr)
        return false;
    // Whole, well-formed UTF-8 of up to a kilobyte: a longer text is no value, and a cut or malformed character
    // would make JUCE's string code read past the text.
    constexpr size_t maximumTextBytes = 1024;
    const auto length = strnlen (text, maximumTextBytes + 1);
    if (length > maximumTextBytes || ! isWellFormedUtf8 (text, length))
        return false;
    const auto input = juce::String::fromUTF8 (text, (int) length).trim();
    const auto lowercase = input.toLowerCase();
    const bool isWord = lowercase == "on" || lowercase == "off" || lowercase == "yes" || lowercase == "no"
                     || lowercase == "true" || lowercase == "false";

    if (index == bypassIndex)
    {
        if (! isWord && ! startsWithNumber (input))
            return false;
        *value = isWord ? (lowercase == "on" || lowercase == "yes" || lowercase == "true" ? 1.0 : 0.0)
                        : (std::trunc (readLeadingNumber (input)) != 0.0 ? 1.0 : 0.0);
        return true;
    }

    const auto& parameter = *parameters[(size_t) index];
    if (auto* choice = dynamic_cast<const ChoiceParameter*> (&parameter))
    {
        if (! choice->choices.contains (input))
            return false;
    }
    else if (dynamic_cast<const SwitchParameter*> (&parameter) != nullptr)
    {
        if (! isWord && ! startsWithNumber (input))
            return false;
    }
    else if (! startsWithNumber (input) || ! std::isfinite (readLeadingNumber (input)))
        return false;

    *value = plainValue (index, parameter.getValueForText (input));
    return true;
}

// A host's value for one parameter, as JUCE's VST3 client applies one: nothing when it is the value the parameter
// already has. Unknown ids and values that are not numbers are ignored.
void ClapParameters::applyHostValue (const clap_event_param_value_t& event) noexcept
{
    const int index = indexOfId (event.param_id);
    if (index < 0 || ! std::isfinite (event.value))
        return;

    if (index == bypassIndex)
    {
        bypass.store (event.value >= 0.5 ? 1.0f : 0.0f);
        return;
    }

    auto& parameter = *parameters[(size_t) index];
    const float normalised = parameter.convertTo0to1 (hostNumber (event.value));
    if (parameter.getValue() == normalised)
        return;
    parameter.setValue (normalised);
    values[(size_t) index].store (parameter.convertFrom0to1 (parameter.getValue()));
    processor.noteParameterValuesChanged();
    lagging[(size_t) index].store (true);
    anyListenerLags.store (true);
}

void ClapParameters::deliverHostValuesToListeners (bool everything)
{
    if (! anyListenerLags.exchange (false) && ! everything)
        return;
    const juce::ScopedValueSetter<bool> quiet (hostValueEcho, true);
    for (size_t index = 0; index < parameters.size(); ++index)
        if (lagging[index].exchange (false))
            parameters[index]->sendValueChangedMessageToListeners (parameters[index]->getValue());
}

void ClapParameters::parameterValueChanged (int index, float)
{
    auto& parameter = *parameters[(size_t) index];
    values[(size_t) index].store (parameter.convertFrom0to1 (parameter.getValue()));
    processor.noteParameterValuesChanged();
    if (! hostValueEcho && ! restoringState)
        queueChange ({ CLAP_EVENT_PARAM_VALUE, index, parameter.getValue() });
}

void ClapParameters::parameterGestureChanged (int index, bool starting)
{
    if (! restoringState)
        queueChange ({ starting ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END, index, 0.0f });
}

void ClapParameters::queueChange (const OutgoingChange& change)
{
    {
        const std::lock_guard<std::mutex> lock (producerLock);
        const auto scope = outgoing.write (1);
        if (scope.blockSize1 > 0)
            outgoingChanges[(size_t) scope.startIndex1] = change;
    }
    if (! processing.load() && hostParams != nullptr)
        hostParams->request_flush (host);
}

void ClapParameters::sendOutgoingChanges (const clap_output_events_t* out) noexcept
{
    if (out == nullptr || out->try_push == nullptr)
        return;
    for (;;)
    {
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        outgoing.prepareToRead (1, start1, size1, start2, size2);
        if (size1 == 0 || ! pushChange (out, outgoingChanges[(size_t) start1]))
            return;
        outgoing.finishedRead (1);
    }
}

bool ClapParameters::pushChange (const clap_output_events_t* out, const OutgoingChange& change) noexcept
{
    const auto id = idOf (change.index);
    if (change.type == CLAP_EVENT_PARAM_VALUE)
    {
        clap_event_param_value_t event {};
        event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, CLAP_EVENT_IS_LIVE };
        event.param_id = id;
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = plainValue (change.index, change.normalised);
        return out->try_push (out, &event.header);
    }
    clap_event_param_gesture_t event {};
    event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, change.type, CLAP_EVENT_IS_LIVE };
    event.param_id = id;
    return out->try_push (out, &event.header);
}
