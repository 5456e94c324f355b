/*
 * Paints two picture strips, one row for each name in the noise texture and shaper type lists. For
 * each row a callback receives a canvas and a row number, then paints back to front: the dark
 * window, the lit arrows and name, and the sheen of the glass. A light blur comes last, so all the
 * layers soften together. Nothing is kept between calls; the row's size in units and its arrow
 * width come from the panel layout, so a change there changes the picture too.
 */
#include "Artwork.h"
#include "PaintingKit.h"
#include "editor/PanelLayout.h"
#include "processor/ParameterLayout.h"

// A selector row is a small recessed window: a "<" and a ">" in the clickable arrow zones at
// the ends, and the choice name in backlit amber capitals between them. Each row is designed in
// the units of the selector's rectangle on the panel.

namespace
{
    // Direction is -1 for "<" and 1 for ">": the arms end 4 units behind the tip, on the side away
    // from where it points. The stroke is returned as an outline, so callers can fill it together
    // with the lettering.
    juce::Path chevron (float tipX, float centreY, float direction)
    {
        juce::Path p;
        p.startNewSubPath (tipX - direction * 4.0f, centreY - 6.0f);
        p.lineTo (tipX, centreY);
        p.lineTo (tipX - direction * 4.0f, centreY + 6.0f);
        return strokeOutline (p, 2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    }

    void paintWindow (Canvas& canvas, float arrowZone)
    {
        const float wide = canvas.unitsWide(), high = canvas.unitsHigh();
        const juce::Rectangle<float> frame { 0.5f, 0.5f, wide - 1.0f, high - 1.0f };

        canvas.draw ([&] (juce::Graphics& g)
        {
            juce::Path window;
            window.addRoundedRectangle (frame, 5.0f);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff090707), 0, 0,
                                                     juce::Colour (0xff1d1815), 0, high, false));
            g.fillPath (window);

            // Recessed: a dark lip along the top, a faint catch light along the bottom edge.
            g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.7f), 0, 0,
                                                     juce::Colours::transparentBlack, 0, 6.0f, false));
            g.fillPath (window);
            g.setColour (juce::Colours::white.withAlpha (0.09f));
            // The frame ends at high - 0.5 and this line covers high - 1.3 to high - 0.5, so it
            // lies just inside the edge. Starting 6 units in keeps it clear of the rounded
            // corners.
            g.drawLine (6.0f, high - 0.9f, wide - 6.0f, high - 0.9f, 0.8f);

            // Each divider is a dark strip from x - 0.6 to x + 0.2 with a faint light one beside
            // it up to x + 0.8, which reads as a cut groove.
            for (float x : { arrowZone, wide - arrowZone })
            {
                g.setColour (juce::Colours::black.withAlpha (0.8f));
                g.fillRect (x - 0.6f, 6.0f, 0.8f, high - 12.0f);
                g.setColour (juce::Colours::white.withAlpha (0.06f));
                g.fillRect (x + 0.2f, 6.0f, 0.6f, high - 12.0f);
            }
        });
    }

    void paintLegends (Canvas& canvas, const juce::String& name, float arrowZone, float textHeight)
    {
        const float wide = canvas.unitsWide(), high = canvas.unitsHigh();
        juce::Path lit;
        // The arms are 4 units deep, so moving the tip 2 units outward centres the chevron in its
        // zone. With a zone of 20 the tip is at 8 and the arms end at 12, around the middle at 10.
        lit.addPath (chevron (arrowZone * 0.5f - 2.0f, high * 0.5f, -1.0f));
        lit.addPath (chevron (wide - arrowZone * 0.5f + 2.0f, high * 0.5f, 1.0f));
        lit.addPath (textOutline (name.toUpperCase(), letteringFont (Lettering::condensedBold, textHeight, 0.04f),
                                  { wide * 0.5f, high * 0.5f }));

        // The glow goes down first, so the crisp fill lies on top of it.
        drawGlow (canvas, lit, palette::amberDeep.withAlpha (0.75f), 1.6f);
        canvas.draw ([&] (juce::Graphics& g)
        {
            g.setColour (palette::amber);
            g.fillPath (lit);
        });
    }

    void paintGlass (Canvas& canvas)
    {
        const float wide = canvas.unitsWide(), high = canvas.unitsHigh();
        canvas.draw ([&] (juce::Graphics& g)
        {
            juce::Path sheen;
            // The sheen fades out at 0.4 of the height, while its shape ends at 0.38 of the height
            // plus 1.5. In rows less than 75 units high the fade is therefore over before the
            // lower edge, which stays invisible.
            sheen.addRoundedRectangle (2.0f, 1.5f, wide - 4.0f, high * 0.38f, 4.0f);
            g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.07f), 0, 1.5f,
                                                     juce::Colours::transparentWhite, 0, high * 0.4f, false));
            g.fillPath (sheen);
        });
    }

    // The row number is the index into names, so the order of the list is the order of the rows.
    juce::Image paintSelectorStrip (const juce::StringArray& names, int pixelWidth, int rowPixelHeight,
                                    juce::Rectangle<int> selector, float arrowZone, float textHeight)
    {
        return paintStrip (pixelWidth, names.size(), rowPixelHeight,
                           (float) selector.getWidth(), (float) selector.getHeight(),
                           [&] (Canvas& canvas, int row)
        {
            paintWindow (canvas, arrowZone);
            paintLegends (canvas, names[row], arrowZone, textHeight);
            paintGlass (canvas);
            canvas.blur (0.2f);
        });
    }
}

juce::Image paintTextureStrip()
{
    return paintSelectorStrip (noiseTextureNames, 712, 144, layout::textureSelector,
                               (float) layout::textureArrowWidth, 12.5f);
}

juce::Image paintShaperStrip()
{
    return paintSelectorStrip (shaperTypeNames, 640, 152, layout::shaperSelector,
                               (float) layout::shaperArrowWidth, 13.0f);
}
