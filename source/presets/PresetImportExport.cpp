#include "editor/Panel.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetDocument.h"

PresetFileChooserSetup Panel::presetFileChooserSetup (bool forExport) const
{
    // The documents folder when there is one; a chooser opened on a missing folder leaves the user nowhere.
    auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    if (! folder.isDirectory())
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    if (forExport)
        return { "Export ORVIK preset",
                 folder.getChildFile (juce::File::createLegalFileName (owner.currentPresetName) + presetFileExtension),
                 presetFilePattern,
                 juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                     | juce::FileBrowserComponent::warnAboutOverwriting };

    return { "Import ORVIK preset", folder, presetFilePattern,
             juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles };
}

void Panel::openPresetFileChooser (bool forExport)
{
    const juce::ScopedLock lock (owner.stateLock);
    const auto setup = presetFileChooserSetup (forExport);

    fileChooser = std::make_unique<juce::FileChooser> (setup.title, setup.startLocation, setup.filePattern, true, false, nullptr);

    auto* modalBefore = juce::Component::getCurrentlyModalComponent();

    // An export writes the settings of the moment the chooser opened, whatever moves meanwhile.
    fileChooserLauncher (*fileChooser, setup.flags,
                         presetFileChooserCallback (forExport, forExport ? createPresetTree (owner) : juce::ValueTree()));

    // Where the desktop has no native chooser, JUCE has just opened its own window, in the default look.
    auto* opened = juce::Component::getCurrentlyModalComponent();
    if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (opened); dialog != nullptr && opened != modalBefore)
        look->applyToFileChooserDialog (*dialog);
}

std::function<void (const juce::File&)> Panel::presetFileChooserCallback (bool forExport, const juce::ValueTree& capturedPreset)
{
    return [editor = juce::Component::SafePointer<Panel> (this), forExport, capturedPreset] (const juce::File& result)
    {
        if (editor != nullptr)
            editor->presetFileChosen (result, forExport, capturedPreset);
    };
}

void Panel::presetFileChosen (const juce::File& result, bool forExport, const juce::ValueTree& capturedPreset)
{
    if (result == juce::File())
        return;

    if (! forExport)
    {
        importPresetFile (result);
        return;
    }

    if (! result.hasFileExtension (presetFileExtension))
        presetMessageBox (PresetMessage::useExportExtension);
    else if (! writePresetFile (result, capturedPreset))
        presetMessageBox (PresetMessage::couldNotExport);
}

void Panel::importPresetFile (const juce::File& file)
{
    const juce::ScopedLock lock (owner.stateLock);

    const auto preset = readPresetFile (file, owner);
    if (! preset.isValid())
    {
        presetMessageBox (PresetMessage::incompleteImport);
        return;
    }

    auto name = file.getFileNameWithoutExtension();

    // A file already in the library is applied under its own name; anything else, and a file that
    // would shadow "Init Preset", gets a copy under a free name first.
    const bool inLibrary = file.getParentDirectory().getFullPathName().equalsIgnoreCase (presetFolder.getFullPathName());

    if (! inLibrary || name.equalsIgnoreCase (initPresetName))
    {
        name = makeUniquePresetName (name);
        const auto copy = presetLibraryFile (presetFolder, name, presetFileExtension);

        if (copy == juce::File() || ! presetFolder.createDirectory() || ! writePresetFile (copy, preset))
        {
            presetMessageBox (PresetMessage::couldNotAddToCollection);
            return;
        }
    }

    replaceParameterState (owner.parameters, preset);
    owner.currentPresetName = name;
    refreshFrame();
}

bool Panel::isSinglePresetFile (const juce::StringArray& files)
{
    return files.size() == 1 && juce::File (files[0]).hasFileExtension (presetFileExtension);
}
