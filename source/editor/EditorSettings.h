#pragma once

#include <juce_core/juce_core.h>
#include <array>

// What the editor remembers for the user rather than for a project: the zoom. It lives in "Editor.settings"
// beside the preset library, and a project's saved state never holds it.
namespace editorSettings
{
    // The zooms the editor offers, in percent.
    constexpr std::array<int, 7> zoomPercents { 100, 125, 150, 175, 200, 250, 300 };

    // The settings file beside a preset folder, or no file for an editor without a preset folder.
    juce::File fileBeside (const juce::File& presetFolder);

    // The remembered zoom; 100 when the file is missing or damaged or holds a zoom the editor does not offer.
    int readZoomPercent (const juce::File& settingsFile);

    // Remembers a zoom the editor offers, replacing the file whole; false if it cannot be written.
    bool writeZoomPercent (const juce::File& settingsFile, int percent);
}
