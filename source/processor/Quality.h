#pragma once

#include <juce_core/juce_core.h>
#include <optional>

// How the saturating stages run. "Standard" is the plug-in's original sound, sample for sample; "HQ" runs
// PUNCHFORGE and BLAZZER at four times the sample rate so their harmonics above the host's Nyquist do not
// fold back as tones; "HQ when rendering" is HQ while the host renders offline and Standard otherwise.
// The setting belongs to the project (the saved state), not to presets or the compare slots.
enum class Quality
{
    standard,
    hq,
    hqWhenRendering
};

constexpr int qualityCount = 3;

// The name each setting has in the editor's menu.
juce::String qualityName (Quality quality);

// The word a setting is saved as, and its reading: nullopt for any other text.
juce::String qualityStateText (Quality quality);
std::optional<Quality> qualityFromStateText (const juce::String& text);

// True when the stages run oversampled for the setting and the host's present mode.
constexpr bool highQualityFor (Quality quality, bool renderingOffline) noexcept
{
    return quality == Quality::hq || (quality == Quality::hqWhenRendering && renderingOffline);
}
