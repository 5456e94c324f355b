#pragma once

#include <juce_core/juce_core.h>
#include <cstdlib>

namespace orvik_test
{
    // Points HOME at a fresh empty folder for the test's lifetime: JUCE derives the documents and home
    // folders from it, so the choosers' start folders can be set up without touching the user's.
    struct TemporaryHome
    {
        TemporaryHome()
        {
            folder.createDirectory();
            setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~TemporaryHome()
        {
            setenv ("HOME", previous.toRawUTF8(), 1);
            folder.deleteRecursively();
        }

        const juce::File folder = juce::File::createTempFile ("home");
        const juce::String previous = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    };
}
