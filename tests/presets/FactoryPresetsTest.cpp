#include "presets/FactoryPresets.h"
#include "OrvikFixture.h"

#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace
{
    // Records, per parameter index, how many gestures began and ended and how many values arrived.
    struct GestureRecorder : juce::AudioProcessorParameter::Listener
    {
        explicit GestureRecorder (Orvik& processorToWatch) : processor (processorToWatch)
        {
            for (auto* parameter : processor.getParameters())
                parameter->addListener (this);
        }

        ~GestureRecorder() override
        {
            for (auto* parameter : processor.getParameters())
                parameter->removeListener (this);
        }

        void parameterValueChanged (int index, float) override
        {
            ++valueChanges[index];
            EXPECT_TRUE (insideGesture.count (index)) << "value outside a gesture, index " << index;
        }

        void parameterGestureChanged (int index, bool starting) override
        {
            if (starting)
            {
                ++gestureBegins[index];
                insideGesture.insert (index);
            }
            else
            {
                ++gestureEnds[index];
                insideGesture.erase (index);
            }
        }

        std::set<int> touched() const
        {
            std::set<int> result;
            for (const auto& [index, count] : valueChanges)
                result.insert (index);
            return result;
        }

        Orvik& processor;
        std::map<int, int> gestureBegins, gestureEnds, valueChanges;
        std::set<int> insideGesture;
    };

    float realValue (Orvik& processor, const juce::String& id)
    {
        return processor.parameters.getRawParameterValue (id)->load();
    }

    int indexOf (Orvik& processor, const juce::String& id)
    {
        return processor.parameters.getParameter (id)->getParameterIndex();
    }
}

TEST (FactoryPresets, EveryListedSettingNamesAParameterWithinItsRange)
{
    Orvik processor;
    for (const auto& preset : factoryPresets)
    {
        EXPECT_GE (preset.values.size(), 8u) << preset.name;
        EXPECT_LE (preset.values.size(), 13u) << preset.name;
        std::set<juce::String> ids;
        for (const auto& setting : preset.values)
        {
            auto* parameter = processor.parameters.getParameter (setting.id);
            ASSERT_NE (parameter, nullptr) << preset.name << ": " << setting.id;
            EXPECT_TRUE (ids.insert (setting.id).second) << preset.name << " lists " << setting.id << " twice";
            EXPECT_NEAR (parameter->convertFrom0to1 (parameter->convertTo0to1 (setting.value)), setting.value, 1.0e-5f)
                << preset.name << ": " << setting.id << " lies off the parameter's steps or range";
        }
    }
}

TEST (FactoryPresets, FindMatchesWholeNamesExactly)
{
    ASSERT_NE (findFactoryPreset ("13: Air Corridor"), nullptr);
    EXPECT_EQ (findFactoryPreset ("13: Air Corridor"), &factoryPresets[12]);
    EXPECT_EQ (findFactoryPreset ("01: Velvet Double"), &factoryPresets[0]);

    for (const auto* notFactory : { "13: air corridor", "13: Air Corridor ", "13: Air", "Init Preset", "" })
        EXPECT_EQ (findFactoryPreset (notFactory), nullptr) << notFactory;
}

TEST (FactoryPresets, LoadingOneAfterAnotherResetsWhatTheSecondDoesNotList)
{
    Orvik processor;
    applyFactoryPreset (processor, findFactoryPreset ("15: Afterimage"));
    EXPECT_EQ (realValue (processor, "DUOVOX MIX"), 45.0f);
    EXPECT_EQ (realValue (processor, "FX AMOUNT"), 71.0f);
    EXPECT_FLOAT_EQ (realValue (processor, "FOGGO DECAY"), 6.2f);

    applyFactoryPreset (processor, findFactoryPreset ("04: Midnight Radio"));

    const auto* radio = findFactoryPreset ("04: Midnight Radio");
    for (int index = 0; index < ParameterIndex::count; ++index)
    {
        auto& parameter = orvik_test::parameter (processor, index);
        float expected = parameter.convertFrom0to1 (parameter.getDefaultValue());
        for (const auto& setting : radio->values)
            if (parameter.getParameterID() == setting.id)
                expected = setting.value;
        EXPECT_EQ (parameter.convertFrom0to1 (parameter.getValue()), expected) << parameter.getParameterID();
    }
    EXPECT_EQ (realValue (processor, "DUOVOX MIX"), 50.0f);
    EXPECT_EQ (realValue (processor, "MONO"), 1.0f);

    applyFactoryPreset (processor, findFactoryPreset ("13: Air Corridor"));
    EXPECT_EQ (dynamic_cast<ChoiceParameter*> (processor.parameters.getParameter ("TEXTURE"))->getCurrentChoiceName(), "Air");

    applyFactoryPreset (processor, nullptr);
    for (int index = 0; index < ParameterIndex::count; ++index)
    {
        auto& parameter = orvik_test::parameter (processor, index);
        EXPECT_EQ (parameter.getValue(), parameter.getDefaultValue()) << parameter.getParameterID();
    }
}

TEST (FactoryPresets, OnlyChangedParametersGetAGesture)
{
    Orvik processor;
    orvik_test::setReal (processor, "FX AMOUNT", 66.0f);
    orvik_test::setReal (processor, "TONUS", 30.0f);

    GestureRecorder recorder (processor);
    applyFactoryPreset (processor, findFactoryPreset ("14: Burnt Chrome"));

    // "FX AMOUNT" already holds 66; "TONUS" goes back to its default; everything else listed changes.
    std::set<int> expected { indexOf (processor, "TONUS") };
    for (const auto& setting : findFactoryPreset ("14: Burnt Chrome")->values)
        if (juce::String (setting.id) != "FX AMOUNT")
            expected.insert (indexOf (processor, setting.id));

    EXPECT_EQ (recorder.touched(), expected);
    for (const auto index : expected)
    {
        EXPECT_EQ (recorder.gestureBegins[index], 1) << index;
        EXPECT_EQ (recorder.gestureEnds[index], 1) << index;
        EXPECT_EQ (recorder.valueChanges[index], 1) << index;
    }
    EXPECT_EQ (recorder.gestureBegins.size(), expected.size());
    EXPECT_TRUE (recorder.insideGesture.empty());

    GestureRecorder again (processor);
    applyFactoryPreset (processor, findFactoryPreset ("14: Burnt Chrome"));
    EXPECT_TRUE (again.gestureBegins.empty()) << "a preset loaded twice changes nothing the second time";
    EXPECT_TRUE (again.valueChanges.empty());
}

TEST (FactoryPresets, ANaNSentToAParameterNeitherSticksNorBlocksThePreset)
{
    Orvik processor;
    auto& output = orvik_test::parameter (processor, ParameterIndex::output);
    output.setValueNotifyingHost (0.25f);
    const float before = output.getValue();
    output.setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    ASSERT_EQ (output.getValue(), before);

    applyFactoryPreset (processor, nullptr);
    EXPECT_EQ (output.getValue(), output.getDefaultValue());
}
