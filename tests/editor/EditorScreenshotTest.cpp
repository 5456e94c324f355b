#include "Artefacts.h"
#include "OrvikFixture.h"
#include "editor/Panel.h"
#include "presets/FactoryPresets.h"

using namespace orvik_test;

// Paints the whole editor into a picture and keeps it as a build artefact, so its look can be reviewed.
namespace
{
    juce::Image paintEditor (Orvik& processor)
    {
        Panel panel (processor, juce::File());
        juce::Image frame (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        juce::Graphics g (frame);
        panel.paintEntireComponent (g, true);
        return frame;
    }

    // A few pixels that must come from the pictures, not from an empty frame.
    void expectPaintedEverywhere (const juce::Image& image)
    {
        for (auto point : { juce::Point<int> { 10, 10 }, { 648, 324 }, { 1280, 630 }, { 120, 210 } })
            EXPECT_EQ (image.getPixelAt (point.x, point.y).getAlpha(), 255) << point.toString();
    }
}

TEST (EditorScreenshot, DefaultsAndAFactoryPresetWithModulesOn)
{
    Orvik processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    const auto defaults = paintEditor (processor);
    expectPaintedEverywhere (defaults);
    saveArtefact (defaults, "editor_defaults.png");

    applyFactoryPreset (processor, findFactoryPreset ("15: Afterimage"));
    processor.currentPresetName = "15: Afterimage";
    auto signal = makeTestSignal (48000);
    processInBlocks (processor, signal, 512); // fills the oscilloscope

    const auto afterimage = paintEditor (processor);
    expectPaintedEverywhere (afterimage);
    saveArtefact (afterimage, "editor_afterimage.png");

    // The two settings must look different where knobs, switches and the preset bar are.
    int differingPixels = 0;
    for (int y = 0; y < defaults.getHeight(); y += 4)
        for (int x = 0; x < defaults.getWidth(); x += 4)
            differingPixels += defaults.getPixelAt (x, y) != afterimage.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differingPixels, 500);
}
