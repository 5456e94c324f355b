#pragma once

#include <juce_core/juce_core.h>

// The user guide, one HTML page installed with the plug-in, which the editor's right-click menu opens in the
// default browser.

// Where an installed guide may be, in the order to look: on Linux the Debian package's folder, then the one a
// build from source installs into; on Windows the installer's folder as the registry records it, then the
// installer's default folder.
juce::Array<juce::File> installedUserGuideLocations();

// The first candidate that exists as a file (a folder of that name is no guide), or an empty File.
juce::File findUserGuide (const juce::Array<juce::File>& candidates);

// What the editor says when no candidate holds a guide: every place it looked in, one a line.
juce::String userGuideNotFoundMessage (const juce::Array<juce::File>& candidates);

// Opens the page in the default browser and returns at once.
void openUserGuideInBrowser (const juce::File& guide);

// Shows the text in an asynchronous box titled "ORVIK user guide", in the panel's look, and returns at once.
void showUserGuideMessage (const juce::String& text);
