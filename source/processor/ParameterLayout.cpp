#include "processor/ParameterLayout.h"

#include "processor/Parameters.h"

const char* const moduleNames[moduleCount] = { "DUOVOX", "NOISE", "DRIFTER", "FOGGO", "PUNCHFORGE", "BITGNAW", "BLAZZER" };

const char* const knobLabels[moduleCount][4] = {
    { "WIDTH", "DETUNE", "SPREAD", "PHASE" },
    { "LEVEL", "TONE", "COLOR", "DUCT" },
    { "WOW", "FLUTTER", "RATE", "RANDOM" },
    { "SIZE", "DECAY", "DAMP", "DIFF" },
    { "DRIVE", "PUNCH", "ATTACK", "RELEASE" },
    { "BITS", "RATE", "JITTER", "MIX HP" },
    { "HEAT", "COMP", "TONE", "SAT" },
};

const juce::StringArray noiseTextureNames { "Vinyl", "Tape", "Cassette", "White", "Pink",
                                            "Dust", "Radio", "Brown", "Blue", "Air" };

const juce::StringArray shaperTypeNames { "Soft clip", "Hard clip", "Tube", "Fold", "Sine" };

namespace
{
    struct KnobRange
    {
        float minimum, maximum, defaultValue;
    };

    // Knobs that do not use the common 0 to 100 range with default 50.
    KnobRange knobRange (int module, int knobNumber)
    {
        if (module == duovox && knobNumber == 0)     return { 0.0f, 200.0f, 100.0f };
        if (module == duovox && knobNumber == 1)     return { 0.0f, 30.0f, 8.0f };
        if (module == noise && knobNumber == 0)      return { -60.0f, 0.0f, -36.0f };
        if (module == foggo && knobNumber == 1)      return { 0.1f, 8.0f, 2.0f };
        if (module == punchforge && knobNumber == 2) return { 0.1f, 30.0f, 5.0f };
        if (module == punchforge && knobNumber == 3) return { 10.0f, 300.0f, 100.0f };
        if (module == bitgnaw && knobNumber == 0)    return { 1.0f, 16.0f, 12.0f };
        return { 0.0f, 100.0f, 50.0f };
    }

    std::unique_ptr<FloatParameter> makeFloat (const juce::String& id, float minimum, float maximum, float defaultValue)
    {
        return std::make_unique<FloatParameter> (juce::ParameterID { id, 1 }, id, minimum, maximum, defaultValue);
    }

    std::unique_ptr<SwitchParameter> makeBool (const juce::String& id)
    {
        return std::make_unique<SwitchParameter> (juce::ParameterID { id, 1 }, id, false);
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (int module = 0; module < moduleCount; ++module)
    {
        const juce::String prefix = juce::String (moduleNames[module]) + " ";
        layout.add (makeBool (prefix + "ON"));
        layout.add (makeFloat (prefix + "MIX", 0.0f, 100.0f, 50.0f));

        for (int knobNumber = 0; knobNumber < 4; ++knobNumber)
        {
            const auto range = knobRange (module, knobNumber);
            layout.add (makeFloat (prefix + knobLabels[module][knobNumber], range.minimum, range.maximum, range.defaultValue));
        }
    }

    layout.add (makeFloat ("FX AMOUNT", 0.0f, 100.0f, 75.0f));
    layout.add (makeFloat ("TONUS", -100.0f, 100.0f, 0.0f));
    layout.add (makeFloat ("OUTPUT", -90.0f, 12.0f, 0.0f));
    layout.add (makeBool ("MONO"));
    layout.add (std::make_unique<ChoiceParameter> (juce::ParameterID { "TEXTURE", 1 }, "Noise texture", noiseTextureNames, 0));
    layout.add (std::make_unique<ChoiceParameter> (juce::ParameterID { "SHAPER", 1 }, "Drum shaper", shaperTypeNames, 0));
    return layout;
}
