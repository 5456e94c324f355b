#include "OrvikFixture.h"

#include <limits>

namespace
{
    enum class Kind { floating, boolean, choice };

    struct ExpectedParameter
    {
        int index;
        const char* id;
        const char* name;
        Kind kind;
        float minimum, maximum, defaultValue;
    };

    // One row per distinct range, plus the neighbours that are easy to confuse.
    const ExpectedParameter expectedParameters[] = {
        { 0, "DUOVOX ON", "DUOVOX ON", Kind::boolean, 0, 1, 0 },
        { 1, "DUOVOX MIX", "DUOVOX MIX", Kind::floating, 0, 100, 50 },
        { 2, "DUOVOX WIDTH", "DUOVOX WIDTH", Kind::floating, 0, 200, 100 },
        { 3, "DUOVOX DETUNE", "DUOVOX DETUNE", Kind::floating, 0, 30, 8 },
        { 5, "DUOVOX PHASE", "DUOVOX PHASE", Kind::floating, 0, 100, 50 },
        { 8, "NOISE LEVEL", "NOISE LEVEL", Kind::floating, -60, 0, -36 },
        { 11, "NOISE DUCT", "NOISE DUCT", Kind::floating, 0, 100, 50 },
        { 17, "DRIFTER RANDOM", "DRIFTER RANDOM", Kind::floating, 0, 100, 50 },
        { 21, "FOGGO DECAY", "FOGGO DECAY", Kind::floating, 0.1f, 8, 2 },
        { 28, "PUNCHFORGE ATTACK", "PUNCHFORGE ATTACK", Kind::floating, 0.1f, 30, 5 },
        { 29, "PUNCHFORGE RELEASE", "PUNCHFORGE RELEASE", Kind::floating, 10, 300, 100 },
        { 31, "BITGNAW MIX", "BITGNAW MIX", Kind::floating, 0, 100, 50 },
        { 32, "BITGNAW BITS", "BITGNAW BITS", Kind::floating, 1, 16, 12 },
        { 33, "BITGNAW RATE", "BITGNAW RATE", Kind::floating, 0, 100, 50 },
        { 35, "BITGNAW MIX HP", "BITGNAW MIX HP", Kind::floating, 0, 100, 50 },
        { 40, "BLAZZER TONE", "BLAZZER TONE", Kind::floating, 0, 100, 50 },
        { 41, "BLAZZER SAT", "BLAZZER SAT", Kind::floating, 0, 100, 50 },
        { 42, "FX AMOUNT", "FX AMOUNT", Kind::floating, 0, 100, 75 },
        { 43, "TONUS", "TONUS", Kind::floating, -100, 100, 0 },
        { 44, "OUTPUT", "OUTPUT", Kind::floating, -90, 12, 0 },
        { 45, "MONO", "MONO", Kind::boolean, 0, 1, 0 },
        { 46, "TEXTURE", "Noise texture", Kind::choice, 0, 9, 0 },
        { 47, "SHAPER", "Drum shaper", Kind::choice, 0, 4, 0 },
    };
}

TEST (ParameterSet, HasFortyEightParametersInCreationOrder)
{
    Orvik processor;
    const auto& list = processor.getParameters();
    ASSERT_EQ (list.size(), 48);

    for (int module = 0; module < moduleCount; ++module)
    {
        const juce::String prefix = juce::String (moduleNames[module]) + " ";
        auto idAt = [&] (int index) { return dynamic_cast<juce::AudioProcessorParameterWithID*> (list[index])->getParameterID(); };
        EXPECT_EQ (idAt (ParameterIndex::onSwitch (module)), prefix + "ON");
        EXPECT_EQ (idAt (ParameterIndex::mix (module)), prefix + "MIX");
        for (int knob = 0; knob < 4; ++knob)
            EXPECT_EQ (idAt (ParameterIndex::knob (module, knob)), prefix + knobLabels[module][knob]);
    }
}

TEST (ParameterSet, KindsRangesDefaultsAndNames)
{
    Orvik processor;
    for (const auto& expected : expectedParameters)
    {
        SCOPED_TRACE (expected.id);
        auto* p = processor.getParameters()[expected.index];
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), expected.id);
        EXPECT_EQ (ranged->getName (100), expected.name);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_EQ (ranged->getLabel(), "");

        const auto& range = ranged->getNormalisableRange();
        EXPECT_EQ (range.start, expected.minimum);
        EXPECT_EQ (range.end, expected.maximum);
        EXPECT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), expected.defaultValue);
        EXPECT_EQ (processor.rawParameterValues[(size_t) expected.index]->load(), expected.defaultValue);

        switch (expected.kind)
        {
            case Kind::floating: EXPECT_NE (dynamic_cast<FloatParameter*> (p), nullptr); EXPECT_EQ (range.interval, 0.01f); EXPECT_EQ (range.skew, 1.0f); break;
            case Kind::boolean:  EXPECT_NE (dynamic_cast<SwitchParameter*> (p), nullptr); break;
            case Kind::choice:   EXPECT_NE (dynamic_cast<ChoiceParameter*> (p), nullptr); break;
        }
    }
}

TEST (ParameterSet, TextsAndSnapping)
{
    Orvik processor;
    auto& mix = orvik_test::parameter (processor, 1);
    EXPECT_EQ (mix.getCurrentValueAsText(), "50.00");

    // A value snaps to the minimum plus a whole number of hundredths.
    auto& decay = orvik_test::parameter (processor, 21);
    EXPECT_FLOAT_EQ (decay.convertFrom0to1 (decay.convertTo0to1 (0.1049f)), 0.1f);
    EXPECT_FLOAT_EQ (decay.convertFrom0to1 (decay.convertTo0to1 (0.116f)), 0.12f);

    auto& texture = orvik_test::parameter (processor, ParameterIndex::texture);
    EXPECT_EQ (texture.convertFrom0to1 (texture.getValueForText ("Air")), 9.0f);
    texture.setValueNotifyingHost (texture.convertTo0to1 (9.0f));
    EXPECT_EQ (texture.getCurrentValueAsText(), "Air");
    EXPECT_EQ (processor.rawParameterValues[ParameterIndex::texture]->load(), 9.0f);

    EXPECT_EQ (noiseTextureNames.size(), 10);
    EXPECT_EQ (shaperTypeNames.size(), 5);
    EXPECT_EQ (shaperTypeNames[0], "Soft clip");
}

namespace
{
    // A JUCE parameter of the same kind, range and default as the plug-in's parameter.
    std::unique_ptr<juce::RangedAudioParameter> juceCounterpart (juce::RangedAudioParameter& p)
    {
        const juce::ParameterID id { p.getParameterID(), 1 };
        const auto& range = p.getNormalisableRange();
        if (auto* choice = dynamic_cast<ChoiceParameter*> (&p))
            return std::make_unique<juce::AudioParameterChoice> (id, p.getName (100), choice->choices, 0);
        if (dynamic_cast<SwitchParameter*> (&p) != nullptr)
            return std::make_unique<juce::AudioParameterBool> (id, p.getName (100), false);
        return std::make_unique<juce::AudioParameterFloat> (id, p.getName (100), juce::NormalisableRange<float> (range.start, range.end, 0.01f),
                                                            p.convertFrom0to1 (p.getDefaultValue()));
    }
}

// The plug-in's own parameter kinds show hosts exactly what JUCE's float, bool and choice parameters
// would: steps, texts, values read from text, and the stored value for every normalised value.
TEST (ParameterSet, BehavesAsJuceParametersOfTheSameKind)
{
    Orvik processor;
    const float normalisedValues[] { 0.0f, 0.001f, 0.25f, 0.333333f, 0.5f, 0.777777f, 0.999f, 1.0f, -0.5f, 1.5f };
    const char* texts[] { "12.5", " -3 ", "7 dB", "1e3", "abc", "", "On", "off", "YES", "no", "2", "0.7", "Air", "Tube", "Soft clip" };

    for (int index = 0; index < ParameterIndex::count; ++index)
    {
        auto& ours = orvik_test::parameter (processor, index);
        SCOPED_TRACE (ours.getParameterID());
        auto theirs = juceCounterpart (ours);

        EXPECT_EQ (ours.getNumSteps(), theirs->getNumSteps());
        EXPECT_EQ (ours.isDiscrete(), theirs->isDiscrete());
        EXPECT_EQ (ours.isBoolean(), theirs->isBoolean());
        EXPECT_EQ (ours.getDefaultValue(), theirs->getDefaultValue());

        for (const float value : normalisedValues)
        {
            EXPECT_EQ (ours.getText (value, 0), theirs->getText (value, 0)) << value;
            EXPECT_EQ (ours.getText (value, 3), theirs->getText (value, 3)) << value;
            ours.setValue (value);
            theirs->setValue (value);
            EXPECT_EQ (ours.getValue(), theirs->getValue()) << value;
        }

        for (const auto* text : texts)
            EXPECT_EQ (ours.getValueForText (text), theirs->getValueForText (text)) << text;
    }
}

// A NaN or infinite normalised value leaves the parameter, and the value the audio path reads, as they
// were, whether it comes as a plain set (a host's automation) or through the notifying set.
TEST (ParameterSet, NonFiniteValuesLeaveEveryParameterAsItWas)
{
    Orvik processor;
    for (int index = 0; index < ParameterIndex::count; ++index)
    {
        auto& p = orvik_test::parameter (processor, index);
        SCOPED_TRACE (p.getParameterID());
        p.setValueNotifyingHost (0.75f);
        const float before = p.getValue();
        const float rawBefore = processor.rawParameterValues[(size_t) index]->load();

        for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity() })
        {
            p.setValue (bad);
            EXPECT_EQ (p.getValue(), before);
            p.setValueNotifyingHost (bad);
            EXPECT_EQ (p.getValue(), before);
            EXPECT_EQ (processor.rawParameterValues[(size_t) index]->load(), rawBefore);
        }
    }
}
