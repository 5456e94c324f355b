#include "Artwork.h"
#include "PaintingKit.h"

#include <cmath>

// The application icon the desktop shows in its menus: a rounded tile of the grained panel with
// one knob on it, turned two thirds of the way up its glowing amber scale. It is drawn at 256 x 256
// pixels, one pixel per unit, and stays legible when the desktop shrinks it to 32 pixels, so it
// has no lettering and only a few broad shapes.

namespace
{
    constexpr float side = 256.0f;
    const juce::Rectangle<float> tile { 14.0f, 12.0f, side - 28.0f, side - 28.0f };
    constexpr float tileCorner = 44.0f;
    const juce::Point<float> centre { side * 0.5f, 126.0f };

    constexpr float scaleRadius = 86.0f;
    constexpr float skirtRadius = 66.0f;
    constexpr float capRadius = 50.0f;
    constexpr int ribCount = 24;

    constexpr float sweep = 1.5f * juce::MathConstants<float>::pi;
    constexpr float startAngle = -0.5f * sweep;
    constexpr float pointerAngle = startAngle + sweep * 0.68f;

    juce::Path tileShape()
    {
        juce::Path p;
        p.addRoundedRectangle (tile, tileCorner);
        return p;
    }

    juce::Path circle (float radius)
    {
        juce::Path p;
        p.addEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
        return p;
    }

    juce::Point<float> onCircle (float radius, float angle)
    {
        return centre.getPointOnCircumference (radius, angle);
    }

    juce::ColourGradient radialRamp (std::initializer_list<std::pair<float, juce::Colour>> stops, float radius)
    {
        auto first = *stops.begin();
        juce::ColourGradient gradient (first.second, centre, first.second, centre.translated (radius, 0.0f), true);
        gradient.clearColours();

        for (auto& stop : stops)
            gradient.addColour (stop.first, stop.second);

        return gradient;
    }

    // The panel's fine grain, only where the picture is opaque, so the tile's antialiased rim stays clean.
    void addGrain (Canvas& canvas)
    {
        const juce::Image::BitmapData pixels (canvas.image, juce::Image::BitmapData::readWrite);

        for (int y = 0; y < pixels.height; ++y)
        {
            for (int x = 0; x < pixels.width; ++x)
            {
                auto* p = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
                if (p->getAlpha() < 250)
                    continue;

                const float grain = 1.4f * smoothNoise ((float) x / 2.7f, (float) y / 2.7f, 7u)
                                  + 0.9f * cellNoise (x, y, 11u);
                const int shift = (int) std::lround (grain);
                auto channel = [shift] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0, 255, (int) v + shift); };
                p->setARGB (p->getAlpha(), channel (p->getRed()), channel (p->getGreen()), channel (p->getBlue()));
            }
        }
    }

    void paintTile (Canvas& canvas)
    {
        drawShadow (canvas, tileShape(), juce::Colours::black.withAlpha (0.55f), 4.0f, { 0.0f, 4.0f });

        canvas.draw ([] (juce::Graphics& g)
        {
            g.setGradientFill (juce::ColourGradient (palette::panel.brighter (0.12f), 0, tile.getY(),
                                                     palette::panel.darker (0.25f), 0, tile.getBottom(), false));
            g.fillPath (tileShape());
        });

        addGrain (canvas);

        canvas.draw ([] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::white.withAlpha (0.10f));
            g.strokePath (tileShape(), juce::PathStrokeType (3.0f),
                          juce::AffineTransform::translation (0.0f, 1.0f));
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.strokePath (tileShape(), juce::PathStrokeType (1.5f));
        });
    }

    void paintScale (Canvas& canvas)
    {
        juce::Path ticks;
        for (int i = 0; i <= 10; ++i)
        {
            const float a = startAngle + sweep * (float) i / 10.0f;
            ticks.startNewSubPath (onCircle (scaleRadius - 4.0f, a));
            ticks.lineTo (onCircle (scaleRadius + 4.0f, a));
        }

        juce::Path track;
        track.addCentredArc (centre.x, centre.y, scaleRadius, scaleRadius, 0.0f, startAngle, startAngle + sweep, true);

        juce::Path lit;
        lit.addCentredArc (centre.x, centre.y, scaleRadius, scaleRadius, 0.0f, startAngle, pointerAngle, true);
        const auto litShape = strokeOutline (lit, 7.0f);

        canvas.draw ([&] (juce::Graphics& g)
        {
            g.setColour (palette::groove.withAlpha (0.9f));
            g.fillPath (strokeOutline (track, 9.0f));
            g.setColour (palette::legendDim.withAlpha (0.55f));
            g.fillPath (strokeOutline (ticks, 2.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        });

        drawGlow (canvas, litShape, palette::amberDeep.withAlpha (0.9f), 5.0f);
        canvas.draw ([&] (juce::Graphics& g)
        {
            g.setGradientFill (juce::ColourGradient (palette::amberDeep, onCircle (scaleRadius, startAngle),
                                                     palette::amberHot, onCircle (scaleRadius, pointerAngle), false));
            g.fillPath (litShape);
        });
    }

    void paintKnobBody (Canvas& canvas)
    {
        drawShadow (canvas, circle (skirtRadius + 2.0f), juce::Colours::black.withAlpha (0.8f), 6.0f, { 0.0f, 5.0f });

        canvas.draw ([] (juce::Graphics& g)
        {
            g.setGradientFill (radialRamp ({ { 0.0f, palette::knobBody },
                                             { 0.80f, palette::knobBody.brighter (0.35f) },
                                             { 0.93f, palette::knobBody },
                                             { 1.0f, palette::knobBody.darker (0.5f) } }, skirtRadius));
            g.fillPath (circle (skirtRadius));

            juce::Path ribs;
            for (int i = 0; i < ribCount; ++i)
            {
                const float a = juce::MathConstants<float>::twoPi * ((float) i + 0.5f) / (float) ribCount;
                const float halfWidth = 0.42f * juce::MathConstants<float>::pi / (float) ribCount;
                ribs.addPieSegment (centre.x - skirtRadius, centre.y - skirtRadius, 2 * skirtRadius, 2 * skirtRadius,
                                    a - halfWidth, a + halfWidth, (capRadius + 3.0f) / skirtRadius);
            }
            g.setColour (juce::Colours::white.withAlpha (0.08f));
            g.fillPath (ribs);

            g.setColour (juce::Colours::white.withAlpha (0.12f));
            g.strokePath (circle (skirtRadius - 1.0f), juce::PathStrokeType (1.5f));
        });

        drawShadow (canvas, circle (capRadius + 1.0f), juce::Colours::black.withAlpha (0.75f), 2.5f, { 0.0f, 1.5f });

        canvas.draw ([] (juce::Graphics& g)
        {
            // Lit from above: the cap's highlight sits high, unlike the editor's knob, which turns.
            g.setGradientFill (juce::ColourGradient (palette::knobCap.brighter (0.45f), centre.x, centre.y - capRadius,
                                                     palette::knobCap.darker (0.4f), centre.x, centre.y + capRadius, false));
            g.fillPath (circle (capRadius));

            g.setColour (juce::Colours::white.withAlpha (0.16f));
            g.strokePath (circle (capRadius - 1.0f), juce::PathStrokeType (1.5f));
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.strokePath (circle (capRadius - 4.0f), juce::PathStrokeType (1.2f));
        });
    }

    void paintPointer (Canvas& canvas)
    {
        juce::Path line;
        line.startNewSubPath (onCircle (14.0f, pointerAngle));
        line.lineTo (onCircle (capRadius - 9.0f, pointerAngle));

        drawShadow (canvas, strokeOutline (line, 14.0f), juce::Colours::black.withAlpha (0.8f), 2.0f, { 0.0f, 1.5f });
        canvas.draw ([&] (juce::Graphics& g)
        {
            g.setColour (palette::pointer);
            g.fillPath (strokeOutline (line, 9.0f));
        });
    }
}

juce::Image paintApplicationIcon()
{
    Canvas canvas ((int) side, (int) side, 1.0f, 1.0f);
    paintTile (canvas);
    paintScale (canvas);
    paintKnobBody (canvas);
    paintPointer (canvas);
    clearFaintPixels (canvas.image);
    return canvas.image;
}
