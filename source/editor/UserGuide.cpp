#include "editor/UserGuide.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/PanelLookAndFeel.h"

juce::Array<juce::File> installedUserGuideLocations()
{
    juce::Array<juce::File> locations;

   #if JUCE_WINDOWS
    // The installer records the folder it installed into, which the user may have chosen; the plug-in is 64-bit
    // only, and so is the installer that wrote the value.
    const auto installFolder = juce::WindowsRegistry::getValue (
        "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KOBU Orvik\\InstallLocation",
        {}, juce::WindowsRegistry::WoW64_64bit).trim();
    if (juce::File::isAbsolutePath (installFolder))
        locations.add (juce::File (installFolder).getChildFile ("User Guide").getChildFile ("index.html"));

    locations.addIfNotAlreadyThere (juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory)
                                        .getChildFile ("KOBU").getChildFile ("Orvik")
                                        .getChildFile ("User Guide").getChildFile ("index.html"));
   #elif JUCE_LINUX
    locations.add (juce::File ("/usr/share/doc/kobu-orvik/guide/index.html"));
    locations.add (juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                       .getChildFile (".local/share/doc/kobu-orvik/guide/index.html"));
   #endif

    return locations;
}

juce::File findUserGuide (const juce::Array<juce::File>& candidates)
{
    for (const auto& candidate : candidates)
        if (candidate.existsAsFile())
            return candidate;
    return {};
}

juce::String userGuideNotFoundMessage (const juce::Array<juce::File>& candidates)
{
    juce::StringArray lines { "The ORVIK user guide is not installed. It was looked for in:" };
    for (const auto& candidate : candidates)
        lines.add (candidate.getFullPathName());
    return lines.joinIntoString ("\n");
}

void openUserGuideInBrowser (const juce::File& guide)
{
   #if JUCE_WINDOWS
    // The shell opens the page with the program that shows .html files, the default browser.
    guide.startAsProcess();
   #else
    // As a file: URL, which xdg-open hands to the default browser; a plain path would be run as a program
    // wherever the page carries the executable bit.
    juce::URL (guide).launchInDefaultBrowser();
   #endif
}

void showUserGuideMessage (const juce::String& text)
{
    showPanelMessage ("ORVIK user guide", text, juce::MessageBoxIconType::InfoIcon);
}
