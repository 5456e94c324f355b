#include "Artwork.h"
#include "PaintingKit.h"

// The Windows installer's welcome and finish pages show a tall picture at their left, 164 x 314 pixels at
// the desktop's standard density: the panel's dark surface, the application icon, and the wordmark as the
// panel prints it.

juce::Image paintInstallerPicture()
{
    Canvas canvas (164, 314, 1.0f, 1.0f, juce::Image::RGB);
    const auto icon = paintApplicationIcon();

    canvas.draw ([&] (juce::Graphics& g)
    {
        g.setGradientFill (juce::ColourGradient (palette::panel.brighter (0.08f), 0.0f, 0.0f,
                                                 palette::panel.darker (0.35f), 0.0f, 314.0f, false));
        g.fillAll();
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (icon, juce::Rectangle<float> (22.0f, 46.0f, 120.0f, 120.0f));
    });

    const auto name = textOutline ("ORVIK", letteringFont (Lettering::bold, 25.0f, 0.28f), { 82.0f, 206.0f });
    drawShadow (canvas, name, juce::Colours::black.withAlpha (0.8f), 0.8f, { 0.0f, 1.2f });
    canvas.draw ([&] (juce::Graphics& g)
    {
        g.setGradientFill (juce::ColourGradient (palette::legend.brighter (0.15f), 0, 194.0f,
                                                 palette::legend.darker (0.2f), 0, 218.0f, false));
        g.fillPath (name);
        g.setColour (palette::amber);
        g.fillRect (juce::Rectangle<float> (69.0f, 226.0f, 26.0f, 2.0f));
    });
    printLegend (canvas, "KOBU AUDIO", letteringFont (Lettering::bold, 7.5f, 0.35f), { 82.0f, 240.0f }, palette::legendDim);

    return canvas.image;
}
