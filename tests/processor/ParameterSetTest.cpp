#include "OrvikFixture.h"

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
            case Kind::floating: EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr); EXPECT_EQ (range.interval, 0.01f); EXPECT_EQ (range.skew, 1.0f); break;
            case Kind::boolean:  EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr); break;
            case Kind::choice:   EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (p), nullptr); break;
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
