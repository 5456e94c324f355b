#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

// The plug-in's three kinds of parameter: knobs, switches and choices. They behave as JUCE's float,
// bool and choice parameters do (ranges, texts, steps), with one difference: a normalised value that
// is not finite leaves the parameter at its previous value. A host may send NaN through its automation
// and JUCE's own parameters would store it, which would put it on the audio path; a value refused here
// never reaches the arithmetic, whichever path sent it (host, editor, state restore, preset).

// A knob in steps of 0.01, shown with two decimals.
class FloatParameter : public juce::RangedAudioParameter
{
public:
    FloatParameter (const juce::ParameterID& parameterId, const juce::String& parameterName,
                    float minimum, float maximum, float defaultValue);

    float get() const noexcept { return value.load (std::memory_order_relaxed); }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }
    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

private:
    const juce::NormalisableRange<float> range;
    std::atomic<float> value;
    const float defaultValue;
};

// An on/off switch; its normalised value is kept as given and reads as on from 0.5.
class SwitchParameter : public juce::RangedAudioParameter
{
public:
    SwitchParameter (const juce::ParameterID& parameterId, const juce::String& parameterName, bool defaultValue);

    bool get() const noexcept { return value.load (std::memory_order_relaxed) >= 0.5f; }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }
    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override { return 2; }
    bool isDiscrete() const override { return true; }
    bool isBoolean() const override { return true; }
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

private:
    const juce::NormalisableRange<float> range { 0.0f, 1.0f, 1.0f };
    std::atomic<float> value;
    const float defaultValue;
};

// One of a list of named choices; the real value is the index.
class ChoiceParameter : public juce::RangedAudioParameter
{
public:
    ChoiceParameter (const juce::ParameterID& parameterId, const juce::String& parameterName,
                     const juce::StringArray& choiceNames, int defaultIndex);

    int getIndex() const noexcept { return juce::roundToInt (value.load (std::memory_order_relaxed)); }
    juce::String getCurrentChoiceName() const { return choices[getIndex()]; }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }
    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override { return choices.size(); }
    bool isDiscrete() const override { return true; }
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

    const juce::StringArray choices;

private:
    const juce::NormalisableRange<float> range;
    std::atomic<float> value;
    const float defaultValue;
};
