#include "editor/EditorSettings.h"

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>

namespace
{
    const juce::Identifier zoomKey { "zoomPercent" };

    bool isOffered (int percent)
    {
        return std::find (editorSettings::zoomPercents.begin(), editorSettings::zoomPercents.end(), percent)
               != editorSettings::zoomPercents.end();
    }

    juce::PropertiesFile::Options fileOptions()
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = -1;   // written only when asked, never from a timer
        return options;
    }
}

namespace editorSettings
{
    juce::File fileBeside (const juce::File& presetFolder)
    {
        if (presetFolder == juce::File())
            return {};
        return presetFolder.getSiblingFile ("Editor.settings");
    }

    int readZoomPercent (const juce::File& settingsFile)
    {
        if (! settingsFile.existsAsFile())
            return 100;

        const juce::PropertiesFile settings (settingsFile, fileOptions());
        const auto text = settings.getValue (zoomKey.toString()).trim();
        const auto percent = text.getIntValue();
        return text.containsOnly ("0123456789") && isOffered (percent) ? percent : 100;
    }

    bool writeZoomPercent (const juce::File& settingsFile, int percent)
    {
        if (settingsFile == juce::File() || ! isOffered (percent) || ! settingsFile.getParentDirectory().createDirectory())
            return false;

        juce::PropertiesFile settings (settingsFile, fileOptions());
        settings.setValue (zoomKey.toString(), percent);
        return settings.saveIfNeeded();
    }
}
