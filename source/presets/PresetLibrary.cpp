#include "presets/PresetLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/Panel.h"
#include "editor/PanelLookAndFeel.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetDocument.h"

void showPresetMessage (const juce::String& text)
{
    showPanelMessage ("ORVIK presets", text, juce::MessageBoxIconType::WarningIcon);
}

juce::File presetLibraryFile (const juce::File& folder, const juce::String& name, const juce::String& extension)
{
    if (name.containsAnyOf ("/\\"))
        return {};

   #if JUCE_WINDOWS
    // A colon would name a drive or write into a stream of another file.
    if (name.containsChar (':'))
        return {};
   #endif

    const auto file = folder.getChildFile (name + extension);
    return file.getParentDirectory() == folder ? file : juce::File();
}

juce::File Panel::resolveUserPresetFile (const juce::String& name) const
{
    const auto preset = presetLibraryFile (presetFolder, name, presetFileExtension);
    const auto readOnlyPreset = presetLibraryFile (presetFolder, name, readOnlyPresetFileExtension);

    if (preset.existsAsFile())
        return preset;
    if (readOnlyPreset.existsAsFile())
        return readOnlyPreset;
    return preset;
}

juce::StringArray Panel::getAllPresetNames() const
{
    auto names = builtInPresetNames();

    // A ".kobuorvik" and a ".xml" file of one name are one preset.
    juce::StringArray userNames;
    const auto pattern = juce::String ("*") + presetFileExtension + ";*" + readOnlyPresetFileExtension;
    for (const auto& file : presetFolder.findChildFiles (juce::File::findFiles, false, pattern))
        userNames.addIfNotAlreadyThere (file.getFileNameWithoutExtension(), true);

    userNames.sortNatural();
    names.addArray (userNames);
    return names;
}

void Panel::loadPreset (const juce::String& name)
{
    const juce::ScopedLock lock (owner.stateLock);

    if (loadFactoryPreset (owner, name))
    {
        refreshFrame();
        return;
    }

    if (const auto file = resolveUserPresetFile (name); file.hasFileExtension (readOnlyPresetFileExtension))
    {
        if (! loadLenientPresetFile (file, owner.parameters))
        {
            presetMessageBox (PresetMessage::couldNotRead);
            return;
        }
    }
    else
    {
        const auto preset = readPresetFile (file, owner);
        if (! preset.isValid())
        {
            presetMessageBox (PresetMessage::invalidPreset);
            return;
        }
        replaceParameterState (owner.parameters, preset);
    }

    owner.currentPresetName = name;
    refreshFrame();
}

void Panel::savePreset (const juce::String& name)
{
    const juce::ScopedLock lock (owner.stateLock);

    if (name.trim().isEmpty())
    {
        presetMessageBox (PresetMessage::enterName);
        return;
    }

    // The name is used exactly as typed; one that cannot name a file in the folder fails like any
    // name the file system refuses, before anything is created.
    const auto target = presetLibraryFile (presetFolder, name, presetFileExtension);

    if (target == juce::File() || ! presetFolder.createDirectory() || ! writePresetFile (target, createPresetTree (owner)))
    {
        presetMessageBox (PresetMessage::couldNotSave);
        return;
    }

    owner.currentPresetName = name;
    refreshFrame();
}

void Panel::deleteCurrentPreset()
{
    const juce::ScopedLock lock (owner.stateLock);

    // A name that never had a file counts as deleted, as does one whose file is already gone.
    if (! resolveUserPresetFile (owner.currentPresetName).deleteFile())
    {
        presetMessageBox (PresetMessage::couldNotDelete);
        return;
    }

    loadPreset (initPresetName);
}

juce::String Panel::makeUniquePresetName (const juce::String& name) const
{
    auto base = juce::File::createLegalFileName (name.trim());
    if (base.isEmpty())
        base = "My Preset";

    const auto isTaken = [this] (const juce::String& candidate)
    {
        return candidate.equalsIgnoreCase (initPresetName) || resolveUserPresetFile (candidate).exists();
    };

    auto candidate = base;
    for (int number = 2; isTaken (candidate); ++number)
        candidate = base + " (" + juce::String (number) + ")";

    return candidate;
}
