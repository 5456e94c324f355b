#pragma once

#include <juce_core/juce_core.h>

// The user preset library: one preset per file directly inside the preset folder, named after the
// preset. ".kobuorvik" files are written and read; ".xml" files are only read.

inline constexpr const char* presetFileExtension = ".kobuorvik";
inline constexpr const char* readOnlyPresetFileExtension = ".xml";
inline constexpr const char* presetFilePattern = "*.kobuorvik";

// The fixed texts of the presets message box, one per kind of failure.
namespace PresetMessage
{
    inline constexpr const char* couldNotRead = "Could not read this preset.";
    inline constexpr const char* invalidPreset = "Invalid ORVIK preset.";
    inline constexpr const char* enterName = "Enter a preset name.";
    inline constexpr const char* couldNotSave = "Could not save the preset.";
    inline constexpr const char* couldNotDelete = "Could not delete the preset.";
    inline constexpr const char* incompleteImport = "This file does not contain a complete ORVIK preset.";
    inline constexpr const char* couldNotAddToCollection = "Could not add this preset to your collection.";
    inline constexpr const char* useExportExtension = "Use the .kobuorvik extension when exporting.";
    inline constexpr const char* couldNotExport = "Could not export the preset.";
}

// Shows the text in an asynchronous warning box titled "ORVIK presets", in the panel's look, and returns at once.
void showPresetMessage (const juce::String& text);

// The file named name + extension directly inside the folder, or an empty File when the name would
// place it anywhere else: a name holding a path separator of any platform (or, on Windows, a colon),
// a parent step or an absolute path must never let a typed or restored preset name reach a file
// outside the library.
juce::File presetLibraryFile (const juce::File& folder, const juce::String& name, const juce::String& extension);
