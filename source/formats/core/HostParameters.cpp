#include "HostParameters.h"

#include "processor/NumberText.h"
#include "processor/Orvik.h"
#include "processor/Parameters.h"
#include "processor/Utf8Text.h"

#include <cmath>
#include <cstring>

namespace
{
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

HostParameters::HostParameters (Orvik& processorToUse) : processor (processorToUse)
{
    for (auto* parameter : processor.getParameters())
        parameters.push_back (dynamic_cast<juce::RangedAudioParameter*> (parameter));
    jassert (parameters.size() == (size_t) bypassIndex);

    // The processor reads each parameter's value from these, which a host value sets at once, and every other
    // change (editor, preset, state) through the listener. Each starts as the parameter tree's own value.
    for (size_t index = 0; index < parameters.size(); ++index)
    {
        values[index].store (processor.rawParameterValues[index]->load());
        processor.rawParameterValues[index] = &values[index];
        parameters[index]->addListener (this);
    }
}

HostParameters::~HostParameters()
{
    // The processor reads the parameter tree's own values again, which hear of every host value first.
    deliverHostValuesToListeners (true);
    for (size_t index = 0; index < parameters.size(); ++index)
    {
        parameters[index]->removeListener (this);
        processor.rawParameterValues[index] = processor.parameters.getRawParameterValue (parameters[index]->getParameterID());
    }
    processor.noteParameterValuesChanged();
}

HostParameters::Kind HostParameters::kindOf (int index) const noexcept
{
    if (index == bypassIndex || dynamic_cast<const SwitchParameter*> (parameters[(size_t) index]) != nullptr)
        return Kind::toggle;
    if (dynamic_cast<const ChoiceParameter*> (parameters[(size_t) index]) != nullptr)
        return Kind::choice;
    return Kind::knob;
}

juce::String HostParameters::nameOf (int index) const
{
    return index == bypassIndex ? juce::String ("Bypass") : parameters[(size_t) index]->getName (1024);
}

juce::String HostParameters::identifierOf (int index) const
{
    return index == bypassIndex ? juce::String() : parameters[(size_t) index]->getParameterID();
}

juce::String HostParameters::moduleOf (int index) const
{
    if (index < ParameterIndex::onSwitch (moduleCount))
        return moduleNames[index / ParameterIndex::parametersPerModule];
    if (index == ParameterIndex::texture)
        return moduleNames[noise];
    if (index == ParameterIndex::shaper)
        return moduleNames[punchforge];
    if (index == bypassIndex)
        return {};
    return "MASTER";
}

double HostParameters::minimumOf (int index) const noexcept
{
    return index == bypassIndex ? 0.0 : parameters[(size_t) index]->getNormalisableRange().start;
}

double HostParameters::maximumOf (int index) const noexcept
{
    return index == bypassIndex ? 1.0 : parameters[(size_t) index]->getNormalisableRange().end;
}

double HostParameters::defaultOf (int index) const noexcept
{
    return index == bypassIndex ? 0.0 : plainValue (index, parameters[(size_t) index]->getDefaultValue());
}

juce::StringArray HostParameters::choicesOf (int index) const
{
    if (auto* choice = index == bypassIndex ? nullptr : dynamic_cast<const ChoiceParameter*> (parameters[(size_t) index]))
        return choice->choices;
    return {};
}

double HostParameters::valueOf (int index) const noexcept
{
    return index == bypassIndex ? (double) bypass.load() : plainValue (index, parameters[(size_t) index]->getValue());
}

double HostParameters::plainValue (int index, float normalised) const noexcept
{
    if (kindOf (index) == Kind::toggle)
        return normalised >= 0.5f ? 1.0 : 0.0;
    return parameters[(size_t) index]->convertFrom0to1 (normalised);
}

std::optional<juce::String> HostParameters::textOf (int index, double value) const
{
    if (! std::isfinite (value))
        return std::nullopt;
    if (index == bypassIndex)
        return juce::String (value >= 0.5 ? "On" : "Off");
    const auto& parameter = *parameters[(size_t) index];
    return parameter.getText (parameter.convertTo0to1 (hostNumber (value)), 0);
}

std::optional<double> HostParameters::valueOfText (int index, const char* text) const
{
    if (text == nullptr)
        return std::nullopt;
    // Whole, well-formed UTF-8 of up to a kilobyte: a longer text is no value, and a cut or malformed character
    // would make JUCE's string code read past the text.
    constexpr size_t maximumTextBytes = 1024;
    const auto length = strnlen (text, maximumTextBytes + 1);
    if (length > maximumTextBytes || ! isWellFormedUtf8 (text, length))
        return std::nullopt;
    const auto input = juce::String::fromUTF8 (text, (int) length).trim();
    const auto lowercase = input.toLowerCase();
    const bool isWord = lowercase == "on" || lowercase == "off" || lowercase == "yes" || lowercase == "no"
                     || lowercase == "true" || lowercase == "false";

    if (index == bypassIndex)
    {
        if (! isWord && ! startsWithNumber (input))
            return std::nullopt;
        return isWord ? (lowercase == "on" || lowercase == "yes" || lowercase == "true" ? 1.0 : 0.0)
                      : (std::trunc (readLeadingNumber (input)) != 0.0 ? 1.0 : 0.0);
    }

    const auto& parameter = *parameters[(size_t) index];
    switch (kindOf (index))
    {
        case Kind::choice:
            if (! choicesOf (index).contains (input))
                return std::nullopt;
            break;
        case Kind::toggle:
            if (! isWord && ! startsWithNumber (input))
                return std::nullopt;
            break;
        case Kind::knob:
            if (! startsWithNumber (input) || ! std::isfinite (readLeadingNumber (input)))
                return std::nullopt;
            break;
    }
    return plainValue (index, parameter.getValueForText (input));
}

void HostParameters::applyHostValue (int index, double value) noexcept
{
    if (index < 0 || index >= count || ! std::isfinite (value))
        return;

    if (index == bypassIndex)
    {
        bypass.store (value >= 0.5 ? 1.0f : 0.0f);
        return;
    }

    auto& parameter = *parameters[(size_t) index];
    const float normalised = parameter.convertTo0to1 (hostNumber (value));
    if (parameter.getValue() == normalised)
        return;
    parameter.setValue (normalised);
    values[(size_t) index].store (parameter.convertFrom0to1 (parameter.getValue()));
    processor.noteParameterValuesChanged();
    lagging[(size_t) index].store (true);
    anyListenerLags.store (true);
}

void HostParameters::deliverHostValuesToListeners (bool everything)
{
    if (! anyListenerLags.exchange (false) && ! everything)
        return;
    const juce::ScopedValueSetter<bool> quiet (hostValueEcho, true);
    for (size_t index = 0; index < parameters.size(); ++index)
        if (lagging[index].exchange (false))
            parameters[index]->sendValueChangedMessageToListeners (parameters[index]->getValue());
}

bool HostParameters::editorGestureActive (int index) const noexcept
{
    return index >= 0 && index < bypassIndex && gestures[(size_t) index].load();
}

void HostParameters::forgetEditorGestures() noexcept
{
    for (auto& gesture : gestures)
        gesture.store (false);
}

void HostParameters::parameterValueChanged (int index, float)
{
    auto& parameter = *parameters[(size_t) index];
    values[(size_t) index].store (parameter.convertFrom0to1 (parameter.getValue()));
    processor.noteParameterValuesChanged();
    if (! hostValueEcho && ! restoringState)
        queueChange ({ EditorChange::Type::value, index, parameter.getValue() });
}

void HostParameters::parameterGestureChanged (int index, bool starting)
{
    if (restoringState)
        return;
    gestures[(size_t) index].store (starting);
    queueChange ({ starting ? EditorChange::Type::gestureBegin : EditorChange::Type::gestureEnd, index, 0.0f });
}

void HostParameters::queueChange (const QueuedChange& change)
{
    {
        const std::lock_guard<std::mutex> lock (producerLock);
        const auto scope = outgoing.write (1);
        if (scope.blockSize1 > 0)
            outgoingChanges[(size_t) scope.startIndex1] = change;
    }
    if (onEditorChange != nullptr)
        onEditorChange();
}
