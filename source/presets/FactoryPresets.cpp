#include "presets/FactoryPresets.h"

#include "processor/Orvik.h"

const std::array<FactoryPreset, 15> factoryPresets { {
    { "01: Velvet Double", { { "DUOVOX ON", 1.0f }, { "DUOVOX MIX", 52.0f }, { "DUOVOX WIDTH", 148.0f }, { "DUOVOX DETUNE", 7.0f },
                             { "BLAZZER ON", 1.0f }, { "BLAZZER MIX", 19.0f }, { "BLAZZER SAT", 28.0f }, { "OUTPUT", -1.5f } } },
    { "02: Dusty Needles", { { "NOISE ON", 1.0f }, { "NOISE MIX", 44.0f }, { "NOISE LEVEL", -34.0f }, { "TEXTURE", 0.0f },
                             { "DRIFTER ON", 1.0f }, { "DRIFTER MIX", 21.0f }, { "DRIFTER WOW", 22.0f }, { "TONUS", -14.0f } } },
    { "03: Cassette Drift", { { "NOISE ON", 1.0f }, { "NOISE MIX", 28.0f }, { "TEXTURE", 2.0f }, { "DRIFTER ON", 1.0f },
                              { "DRIFTER MIX", 54.0f }, { "DRIFTER WOW", 61.0f }, { "DRIFTER RATE", 24.0f }, { "BLAZZER ON", 1.0f },
                              { "BLAZZER MIX", 26.0f }, { "OUTPUT", -2.0f } } },
    { "04: Midnight Radio", { { "NOISE ON", 1.0f }, { "NOISE MIX", 61.0f }, { "NOISE LEVEL", -32.0f }, { "TEXTURE", 6.0f },
                              { "BITGNAW ON", 1.0f }, { "BITGNAW MIX", 34.0f }, { "BITGNAW BITS", 9.0f }, { "MONO", 1.0f },
                              { "TONUS", -17.0f }, { "OUTPUT", -2.0f } } },
    { "05: Glass Halo", { { "DUOVOX ON", 1.0f }, { "DUOVOX MIX", 38.0f }, { "DUOVOX WIDTH", 166.0f }, { "FOGGO ON", 1.0f },
                          { "FOGGO MIX", 43.0f }, { "FOGGO SIZE", 73.0f }, { "FOGGO DECAY", 3.8f }, { "FOGGO DAMP", 28.0f },
                          { "OUTPUT", -2.0f } } },
    { "06: Kick Foundry", { { "PUNCHFORGE ON", 1.0f }, { "PUNCHFORGE MIX", 68.0f }, { "PUNCHFORGE DRIVE", 56.0f },
                            { "PUNCHFORGE PUNCH", 71.0f }, { "PUNCHFORGE ATTACK", 12.0f }, { "SHAPER", 0.0f },
                            { "BLAZZER ON", 1.0f }, { "BLAZZER MIX", 24.0f }, { "OUTPUT", -3.0f } } },
    { "07: Snare Snap", { { "PUNCHFORGE ON", 1.0f }, { "PUNCHFORGE MIX", 61.0f }, { "PUNCHFORGE ATTACK", 18.0f },
                          { "PUNCHFORGE PUNCH", 81.0f }, { "PUNCHFORGE RELEASE", 68.0f }, { "SHAPER", 1.0f },
                          { "FOGGO ON", 1.0f }, { "FOGGO MIX", 12.0f }, { "FOGGO DECAY", 0.45f }, { "OUTPUT", -3.0f } } },
    { "08: Tube Bus", { { "PUNCHFORGE ON", 1.0f }, { "PUNCHFORGE MIX", 32.0f }, { "PUNCHFORGE DRIVE", 39.0f }, { "SHAPER", 2.0f },
                        { "BLAZZER ON", 1.0f }, { "BLAZZER MIX", 38.0f }, { "BLAZZER COMP", 58.0f }, { "BLAZZER HEAT", 34.0f },
                        { "OUTPUT", -2.8f } } },
    { "09: Pocket Sampler", { { "BITGNAW ON", 1.0f }, { "BITGNAW MIX", 62.0f }, { "BITGNAW BITS", 8.0f }, { "BITGNAW RATE", 57.0f },
                              { "BITGNAW JITTER", 18.0f }, { "NOISE ON", 1.0f }, { "NOISE MIX", 18.0f }, { "TEXTURE", 7.0f },
                              { "TONUS", -9.0f }, { "OUTPUT", -2.0f } } },
    { "10: Broken Clock", { { "DRIFTER ON", 1.0f }, { "DRIFTER MIX", 68.0f }, { "DRIFTER FLUTTER", 72.0f }, { "DRIFTER RANDOM", 81.0f },
                            { "BITGNAW ON", 1.0f }, { "BITGNAW MIX", 41.0f }, { "BITGNAW RATE", 74.0f }, { "BITGNAW JITTER", 76.0f },
                            { "OUTPUT", -2.5f } } },
    { "11: Fold Circuit", { { "PUNCHFORGE ON", 1.0f }, { "PUNCHFORGE MIX", 54.0f }, { "PUNCHFORGE DRIVE", 67.0f }, { "SHAPER", 3.0f },
                            { "BITGNAW ON", 1.0f }, { "BITGNAW MIX", 22.0f }, { "BITGNAW BITS", 11.0f }, { "OUTPUT", -4.0f } } },
    { "12: Sine Bloom", { { "PUNCHFORGE ON", 1.0f }, { "PUNCHFORGE MIX", 43.0f }, { "SHAPER", 4.0f }, { "PUNCHFORGE DRIVE", 47.0f },
                          { "FOGGO ON", 1.0f }, { "FOGGO MIX", 45.0f }, { "FOGGO DECAY", 4.7f }, { "DUOVOX ON", 1.0f },
                          { "DUOVOX MIX", 31.0f }, { "OUTPUT", -3.0f } } },
    { "13: Air Corridor", { { "NOISE ON", 1.0f }, { "NOISE MIX", 24.0f }, { "TEXTURE", 9.0f }, { "NOISE LEVEL", -42.0f },
                            { "FOGGO ON", 1.0f }, { "FOGGO MIX", 58.0f }, { "FOGGO SIZE", 86.0f }, { "FOGGO DECAY", 5.6f },
                            { "FOGGO DIFF", 78.0f }, { "OUTPUT", -2.0f } } },
    { "14: Burnt Chrome", { { "BLAZZER ON", 1.0f }, { "BLAZZER MIX", 77.0f }, { "BLAZZER HEAT", 79.0f }, { "BLAZZER SAT", 69.0f },
                            { "BITGNAW ON", 1.0f }, { "BITGNAW MIX", 28.0f }, { "BITGNAW BITS", 10.0f }, { "FX AMOUNT", 66.0f },
                            { "OUTPUT", -4.0f } } },
    { "15: Afterimage", { { "DUOVOX ON", 1.0f }, { "DUOVOX MIX", 45.0f }, { "DUOVOX DETUNE", 14.0f }, { "DRIFTER ON", 1.0f },
                          { "DRIFTER MIX", 36.0f }, { "DRIFTER RATE", 19.0f }, { "FOGGO ON", 1.0f }, { "FOGGO MIX", 67.0f },
                          { "FOGGO DECAY", 6.2f }, { "BLAZZER ON", 1.0f }, { "BLAZZER MIX", 18.0f }, { "FX AMOUNT", 71.0f },
                          { "OUTPUT", -3.0f } } },
} };

juce::StringArray builtInPresetNames()
{
    juce::StringArray names { initPresetName };
    for (const auto& preset : factoryPresets)
        names.add (preset.name);
    return names;
}

const FactoryPreset* findFactoryPreset (const juce::String& name)
{
    for (const auto& preset : factoryPresets)
        if (name == preset.name)
            return &preset;
    return nullptr;
}

namespace
{
    const PresetValue* findPresetValue (const FactoryPreset& preset, const juce::String& id)
    {
        for (const auto& setting : preset.values)
            if (id == setting.id)
                return &setting;
        return nullptr;
    }

    float normalisedTarget (juce::RangedAudioParameter& parameter, const FactoryPreset* preset)
    {
        if (preset != nullptr)
            if (const auto* setting = findPresetValue (*preset, parameter.getParameterID()))
                return parameter.convertTo0to1 (setting->value);
        return parameter.getDefaultValue();
    }
}

void applyFactoryPreset (juce::AudioProcessor& processor, const FactoryPreset* preset)
{
    for (auto* candidate : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (candidate);
        if (parameter == nullptr)
            continue;

        const auto target = normalisedTarget (*parameter, preset);

        // Written as a negated equality so that a NaN on either side counts as a change.
        if (! (target == parameter->getValue()))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (target);
            parameter->endChangeGesture();
        }
    }
}

bool loadFactoryPreset (Orvik& processor, const juce::String& name)
{
    const auto* preset = findFactoryPreset (name);
    if (preset == nullptr && name != initPresetName)
        return false;

    const juce::ScopedLock lock (processor.stateLock);
    applyFactoryPreset (processor, preset);
    processor.currentPresetName = name;
    return true;
}
