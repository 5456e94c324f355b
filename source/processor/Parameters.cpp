#include "processor/Parameters.h"

#include "processor/NumberText.h"

#include <cmath>

FloatParameter::FloatParameter (const juce::ParameterID& parameterId, const juce::String& parameterName,
                                float minimum, float maximum, float defaultValueToUse)
    : juce::RangedAudioParameter (parameterId, parameterName),
      range (minimum, maximum, 0.01f),
      value (defaultValueToUse),
      defaultValue (defaultValueToUse)
{
}

float FloatParameter::getValue() const { return convertTo0to1 (get()); }
float FloatParameter::getDefaultValue() const { return convertTo0to1 (defaultValue); }

void FloatParameter::setValue (float newValue)
{
    if (std::isfinite (newValue))
        value.store (convertFrom0to1 (newValue), std::memory_order_relaxed);
}

// A knob is continuous for the host, whatever its step.
int FloatParameter::getNumSteps() const { return juce::AudioProcessor::getDefaultNumParameterSteps(); }

juce::String FloatParameter::getText (float normalisedValue, int maximumLength) const
{
    const juce::String text (convertFrom0to1 (normalisedValue), 2);
    return maximumLength > 0 ? text.substring (0, maximumLength) : text;
}

float FloatParameter::getValueForText (const juce::String& text) const
{
    return convertTo0to1 (static_cast<float> (readLeadingNumber (text)));
}

SwitchParameter::SwitchParameter (const juce::ParameterID& parameterId, const juce::String& parameterName, bool defaultOn)
    : juce::RangedAudioParameter (parameterId, parameterName),
      value (defaultOn ? 1.0f : 0.0f),
      defaultValue (defaultOn ? 1.0f : 0.0f)
{
}

float SwitchParameter::getValue() const { return value.load (std::memory_order_relaxed); }
float SwitchParameter::getDefaultValue() const { return defaultValue; }

void SwitchParameter::setValue (float newValue)
{
    if (std::isfinite (newValue))
        value.store (newValue, std::memory_order_relaxed);
}

juce::String SwitchParameter::getText (float normalisedValue, int) const
{
    return normalisedValue >= 0.5f ? TRANS ("On") : TRANS ("Off");
}

float SwitchParameter::getValueForText (const juce::String& text) const
{
    const auto lowercase = text.toLowerCase();
    for (const auto* on : { "on", "yes", "true" })
        if (lowercase == TRANS (on))
            return 1.0f;
    for (const auto* off : { "off", "no", "false" })
        if (lowercase == TRANS (off))
            return 0.0f;
    return std::trunc (readLeadingNumber (text)) != 0.0 ? 1.0f : 0.0f;
}

namespace
{
    // Indices 0 to the last choice; normalised values map linearly onto them and round to the nearest.
    juce::NormalisableRange<float> choiceRange (int numChoices)
    {
        juce::NormalisableRange<float> range { 0.0f, static_cast<float> (numChoices) - 1.0f,
                                               [] (float, float end, float v) { return juce::jlimit (0.0f, end, v * end); },
                                               [] (float, float end, float v) { return juce::jlimit (0.0f, 1.0f, v / end); },
                                               [] (float start, float end, float v) { return static_cast<float> (juce::roundToInt (juce::jlimit (start, end, v))); } };
        range.interval = 1.0f;
        return range;
    }
}

ChoiceParameter::ChoiceParameter (const juce::ParameterID& parameterId, const juce::String& parameterName,
                                  const juce::StringArray& choiceNames, int defaultIndex)
    : juce::RangedAudioParameter (parameterId, parameterName),
      choices (choiceNames),
      range (choiceRange (choiceNames.size())),
      value (static_cast<float> (defaultIndex)),
      defaultValue (convertTo0to1 (static_cast<float> (defaultIndex)))
{
    jassert (choices.size() > 1);
}

float ChoiceParameter::getValue() const { return convertTo0to1 (value.load (std::memory_order_relaxed)); }
float ChoiceParameter::getDefaultValue() const { return defaultValue; }

void ChoiceParameter::setValue (float newValue)
{
    if (std::isfinite (newValue))
        value.store (convertFrom0to1 (newValue), std::memory_order_relaxed);
}

juce::String ChoiceParameter::getText (float normalisedValue, int) const
{
    return choices[static_cast<int> (convertFrom0to1 (normalisedValue))];
}

float ChoiceParameter::getValueForText (const juce::String& text) const
{
    return convertTo0to1 (static_cast<float> (choices.indexOf (text)));
}
