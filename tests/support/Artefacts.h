#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

// Keeps a picture as a PNG build artefact (build/artefacts), so a person can review how it looks.
inline void saveArtefact (const juce::Image& picture, const juce::String& name)
{
    const juce::File folder (ORVIK_ARTEFACT_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, stream));
}
