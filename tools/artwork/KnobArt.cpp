#include "Artwork.h"
#include "PaintingKit.h"

#include <cmath>

// The knob is drawn in a 1000 x 1000 square mapped onto the 1185 x 1192 picture, so that it is
// perfectly round once the editor squeezes the picture into its square. Everything in it is
// rotationally symmetric except the pointer, because the editor turns the whole picture: a fixed
// light direction would turn with it. The static drop shadow lives in the background instead.

namespace
{
    constexpr float centre = 500.0f;
    constexpr float skirtRadius = 468.0f;
    constexpr float capRadius = 372.0f;
    constexpr int ribCount = 36;

    juce::Path circle (float radius)
    {
        juce::Path p;
        p.addEllipse (centre - radius, centre - radius, 2.0f * radius, 2.0f * radius);
        return p;
    }

    juce::ColourGradient radialRamp (std::initializer_list<std::pair<float, juce::Colour>> stops, float radius)
    {
        auto first = *stops.begin();
        juce::ColourGradient gradient (first.second, centre, centre, first.second, centre + radius, centre, true);
        gradient.clearColours();

        for (auto& stop : stops)
            gradient.addColour (stop.first, stop.second);

        return gradient;
    }

    void paintContactShadow (Canvas& canvas)
    {
        canvas.draw ([] (juce::Graphics& g)
        {
            g.setGradientFill (radialRamp ({ { 0.0f, juce::Colours::black.withAlpha (0.6f) },
                                             { 0.93f, juce::Colours::black.withAlpha (0.55f) },
                                             { 1.0f, juce::Colours::transparentBlack } }, 500.0f));
            g.fillPath (circle (500.0f));
        });
    }

    void paintSkirt (Canvas& canvas)
    {
        canvas.draw ([] (juce::Graphics& g)
        {
            g.setGradientFill (radialRamp ({ { 0.0f, palette::knobBody },
                                             { 0.80f, palette::knobBody.brighter (0.35f) },
                                             { 0.93f, palette::knobBody },
                                             { 1.0f, palette::knobBody.darker (0.5f) } }, skirtRadius));
            g.fillPath (circle (skirtRadius));

            // Broad grip ribs: few enough to stay distinct when the knob is shown 10 times smaller.
            juce::Path ribs;
            for (int i = 0; i < ribCount; ++i)
            {
                const float a = juce::MathConstants<float>::twoPi * ((float) i + 0.5f) / (float) ribCount;
                const float halfWidth = 0.42f * juce::MathConstants<float>::pi / (float) ribCount;
                juce::Path rib;
                rib.addPieSegment (centre - skirtRadius, centre - skirtRadius, 2 * skirtRadius, 2 * skirtRadius,
                                   a - halfWidth, a + halfWidth, (capRadius + 18.0f) / skirtRadius);
                ribs.addPath (rib);
            }
            g.setColour (juce::Colours::white.withAlpha (0.07f));
            g.fillPath (ribs);

            g.setColour (juce::Colours::white.withAlpha (0.10f));
            g.strokePath (circle (skirtRadius - 7.0f), juce::PathStrokeType (8.0f));
        });
    }

    void paintCap (Canvas& canvas)
    {
        drawShadow (canvas, circle (capRadius + 6.0f), juce::Colours::black.withAlpha (0.75f), 14.0f);

        canvas.draw ([] (juce::Graphics& g)
        {
            g.setGradientFill (radialRamp ({ { 0.0f, palette::knobCap.brighter (0.28f) },
                                             { 0.75f, palette::knobCap },
                                             { 1.0f, palette::knobCap.darker (0.35f) } }, capRadius));
            g.fillPath (circle (capRadius));

            g.setColour (juce::Colours::white.withAlpha (0.16f));
            g.strokePath (circle (capRadius - 5.0f), juce::PathStrokeType (9.0f));
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.strokePath (circle (capRadius - 22.0f), juce::PathStrokeType (6.0f));
        });
    }

    void paintPointer (Canvas& canvas)
    {
        juce::Path line;
        line.startNewSubPath (centre, centre - 120.0f);
        line.lineTo (centre, centre - 440.0f);

        drawShadow (canvas, strokeOutline (line, 92.0f), juce::Colours::black.withAlpha (0.8f), 12.0f);
        canvas.draw ([&] (juce::Graphics& g)
        {
            g.setColour (palette::pointer);
            g.fillPath (strokeOutline (line, 58.0f));
        });
    }
}

juce::Image paintKnob()
{
    Canvas canvas (1185, 1192, 1.185f, 1.192f);
    paintContactShadow (canvas);
    paintSkirt (canvas);
    paintCap (canvas);
    paintPointer (canvas);

    // The editor shrinks this picture about tenfold with bilinear sampling; soften it so the
    // edges and ribs stay smooth instead of aliasing.
    gaussianBlur (canvas.image, 4.5f);
    clearFaintPixels (canvas.image);
    return canvas.image;
}

