/*
 * Renders the two states of a rocker switch and of a lever toggle as images, each state chosen by
 * a single bool. Both pictures are built back to front on a canvas whose scale turns design units
 * into pixels, so a later layer covers an earlier one and the order of the calls matters. Both end
 * with a blur followed by the clearing of faint pixels. The rocker's layers share a set of nested
 * rectangles and the toggle's share one pivot point, so changing one of these moves every layer
 * that is drawn from it.
 */
#include "Artwork.h"
#include "PaintingKit.h"

// The module ON switch is an illuminated rocker in a dark bezel, designed in its 43 x 51 units on
// the panel; lit, its amber lens glows from within. The MONO toggle is a chrome bat lever on a
// pill-shaped plate, designed in the 68 x 43.6 units the editor fits it into, with a small lamp
// on the side the lever points to.

namespace
{
    constexpr float switchWide = 43.0f, switchHigh = 51.0f;

    const juce::Rectangle<float> bezel { 0.6f, 0.6f, switchWide - 1.2f, switchHigh - 1.2f };
    const juce::Rectangle<float> well { 4.2f, 4.2f, switchWide - 8.4f, switchHigh - 8.4f };
    // The lens lies 1.8 units inside the well on each side, which leaves a dark gap around it. It
    // spans 6 to 37 across and 6 to 45 down, with its centre at 21.5, 25.5.
    const juce::Rectangle<float> lens { 6.0f, 6.0f, switchWide - 12.0f, switchHigh - 12.0f };

    juce::Path rounded (juce::Rectangle<float> area, float corner)
    {
        juce::Path p;
        p.addRoundedRectangle (area, corner);
        return p;
    }

    void paintBezel (Canvas& canvas)
    {
        canvas.draw ([] (juce::Graphics& g)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff423d39), 0, bezel.getY(),
                                                     juce::Colour (0xff171513), 0, bezel.getBottom(), false));
            g.fillPath (rounded (bezel, 4.5f));
            g.setColour (juce::Colours::white.withAlpha (0.12f));
            // Shrinking the area by 0.5 and the corner from 4.5 to 4.0 keeps the highlight
            // parallel to the bezel's edge. The 0.8 wide stroke then stays just inside that edge.
            g.strokePath (rounded (bezel.reduced (0.5f), 4.0f), juce::PathStrokeType (0.8f));
            g.setColour (juce::Colour (0xff080706));
            g.fillPath (rounded (well, 3.0f));
        });
    }

    void paintUnlitLens (Canvas& canvas)
    {
        canvas.draw ([] (juce::Graphics& g)
        {
            // Rocker resting with its upper half tilted out toward the light.
            juce::ColourGradient body (juce::Colour (0xff5a3a22), 0, lens.getY(),
                                       juce::Colour (0xff1e130c), 0, lens.getBottom(), false);
            // The two close stops put a quick change of tone across the middle: on a lens 39 units
            // high they fall at about 24.7 and 26.3, either side of the pivot crease at 25.5.
            body.addColour (0.48, juce::Colour (0xff3e2716));
            body.addColour (0.52, juce::Colour (0xff24170e));
            g.setGradientFill (body);
            g.fillPath (rounded (lens, 2.5f));
        });
    }

    void paintLitLens (Canvas& canvas)
    {
        // Drawn before the lens body, so that only the light spilling over the well and bezel
        // remains visible around it.
        drawGlow (canvas, rounded (lens, 2.5f), palette::amber.withAlpha (0.9f), 2.2f);
        canvas.draw ([] (juce::Graphics& g)
        {
            // A radial gradient with its hot spot 3 units below the centre, in the half that faces
            // the viewer. Its radius is 28.5 units, from y 28.5 up to y 0, which is beyond the
            // lens corners, so the deepest amber is never quite reached inside the lens.
            juce::ColourGradient body (palette::amberHot, lens.getCentreX(), lens.getCentreY() + 3.0f,
                                       palette::amberDeep, lens.getCentreX(), lens.getY() - 6.0f, true);
            body.addColour (0.55, palette::amber);
            g.setGradientFill (body);
            g.fillPath (rounded (lens, 2.5f));

            // Rocker pressed in at the top: its lower half now faces the viewer.
            g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.22f), 0, lens.getY(),
                                                     juce::Colours::transparentBlack, 0, lens.getCentreY(), false));
            // The shading fades to nothing at the lens centre, exactly where this half-height
            // shape ends, so its lower edge and rounded corners do not show.
            g.fillPath (rounded (lens.withHeight (lens.getHeight() * 0.5f), 2.5f));
        });
    }

    // Shared by both states and painted over either lens body. Only colours and strengths depend
    // on lit: the legend is dark on the glowing lens and pale on the unlit one, while the shapes
    // stay in place so the two pictures line up.
    void paintLensDetails (Canvas& canvas, bool lit)
    {
        const auto legendColour = lit ? juce::Colour (0xff7a2a08) : juce::Colour (0xffb09a84).withAlpha (0.75f);
        const auto mark = textOutline ("ON", letteringFont (Lettering::bold, 7.5f, 0.06f),
                                       { lens.getCentreX(), lens.getBottom() - 9.0f });

        canvas.draw ([&] (juce::Graphics& g)
        {
            g.setColour (legendColour);
            g.fillPath (mark);

            // Pivot crease and glass sheen.
            g.setColour (juce::Colours::black.withAlpha (lit ? 0.18f : 0.5f));
            g.fillRect (lens.getX() + 1.5f, lens.getCentreY() - 0.4f, lens.getWidth() - 3.0f, 0.8f);
            g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (lit ? 0.35f : 0.16f), 0, lens.getY(),
                                                     juce::Colours::transparentWhite, 0, lens.getY() + 9.0f, false));
            // This shape starts 1.2 units below the lens top and is 9 high, while the gradient is
            // already clear 9 units below the top, so the sheen has no visible lower edge.
            g.fillPath (rounded (lens.reduced (1.2f).withHeight (9.0f), 2.0f));
        });

        // The rim comes last, over the body and the sheen. Its stroke is centred on the lens
        // outline, so half of it falls on the well.
        canvas.draw ([] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.strokePath (rounded (lens, 2.5f), juce::PathStrokeType (0.7f));
        });
    }
}

juce::Image paintSwitch (bool lit)
{
    // Both scales come to 4 pixels per unit (172 / 43 and 204 / 51), so circles and corners are
    // not distorted. Keep the pixel size and the design size in proportion when changing either.
    Canvas canvas (172, 204, 172.0f / switchWide, 204.0f / switchHigh);
    paintBezel (canvas);

    if (lit)
        paintLitLens (canvas);
    else
        paintUnlitLens (canvas);

    paintLensDetails (canvas, lit);
    canvas.blur (0.12f);
    // Runs after the blur, so it works on the soft edges the blur leaves behind.
    clearFaintPixels (canvas.image);
    return canvas.image;
}

namespace
{
    constexpr float toggleScale = 830.0f / 68.0f;
    // The height is derived from the pixel height, so one scale serves both axes: 830 / 68 is
    // about 12.2 pixels per unit, and 532 pixels make about 43.6 units.
    constexpr float toggleWide = 68.0f, toggleHigh = 532.0f / toggleScale;
    const juce::Point<float> pivot { toggleWide * 0.5f, toggleHigh * 0.5f };

    void paintTogglePlate (Canvas& canvas)
    {
        // The corner radius of 14 used below is half of this height of 28, which makes the ends
        // full half circles.
        const juce::Rectangle<float> plate { 3.5f, pivot.y - 14.0f, toggleWide - 7.0f, 28.0f };
        drawShadow (canvas, rounded (plate, 14.0f), juce::Colours::black.withAlpha (0.5f), 1.2f, { 0.0f, 1.2f });

        canvas.draw ([&] (juce::Graphics& g)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0b0908), 0, plate.getY(),
                                                     juce::Colour (0xff1f1b19), 0, plate.getBottom(), false));
            g.fillPath (rounded (plate, 14.0f));
            g.setColour (juce::Colours::white.withAlpha (0.10f));
            g.strokePath (rounded (plate.reduced (0.4f), 13.6f), juce::PathStrokeType (0.7f));
        });
    }

    // Paints one lamp of 4 units across, centred on x at the height of the pivot. An unlit lamp
    // keeps its shape and gets dark colours and no glow; the radial gradient ends at the lamp's
    // edge in both cases.
    void paintSideLamp (Canvas& canvas, float x, bool lit)
    {
        juce::Path lamp;
        lamp.addEllipse (x - 2.0f, pivot.y - 2.0f, 4.0f, 4.0f);

        if (lit)
            drawGlow (canvas, lamp, palette::amber, 1.8f);

        canvas.draw ([&] (juce::Graphics& g)
        {
            g.setGradientFill (juce::ColourGradient (lit ? palette::amberHot : juce::Colour (0xff3a2416), x, pivot.y,
                                                     lit ? palette::amberDeep : juce::Colour (0xff160d08), x + 2.0f, pivot.y, true));
            g.fillPath (lamp);
        });
    }

    void paintNut (Canvas& canvas)
    {
        juce::Path hexagon;
        // A start angle of 30 degrees puts corners at the far left and right, so the hexagon has
        // flat edges at the top and bottom.
        hexagon.addPolygon (pivot, 6, 7.4f, juce::MathConstants<float>::pi / 6.0f);
        drawShadow (canvas, hexagon, juce::Colours::black.withAlpha (0.7f), 1.0f, { 0.0f, 1.0f });

        canvas.draw ([&] (juce::Graphics& g)
        {
            juce::ColourGradient chrome (palette::metalLight, 0, pivot.y - 8.0f, palette::metalDark, 0, pivot.y + 8.0f, false);
            chrome.addColour (0.45, juce::Colour (0xff9a9692));
            chrome.addColour (0.55, juce::Colour (0xff6e6b68));
            g.setGradientFill (chrome);
            g.fillPath (hexagon);

            juce::Path bushing;
            bushing.addEllipse (pivot.x - 4.4f, pivot.y - 4.4f, 8.8f, 8.8f);
            // Runs from dark to light, against the nut's own gradient, so the bushing looks
            // hollow.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a2826), 0, pivot.y - 5.0f,
                                                     juce::Colour (0xff8e8a86), 0, pivot.y + 5.0f, false));
            g.fillPath (bushing);
        });
    }

    // The lever seen from above, leaning toward one side: a tapered chrome bat with a ball tip.
    void paintLever (Canvas& canvas, float direction)
    {
        // The tip lands at 51 for direction 1 and at 17 for -1. With its radius of 4.8 the ball
        // then reaches no further than 12.2 on the left, clear of the lamp that ends at 9.4; the
        // right side mirrors this.
        const float tipX = pivot.x + direction * 17.0f;
        juce::Path shaft;
        shaft.startNewSubPath (pivot.x, pivot.y - 3.4f);
        shaft.lineTo (tipX, pivot.y - 2.5f);
        shaft.lineTo (tipX, pivot.y + 2.5f);
        shaft.lineTo (pivot.x, pivot.y + 3.4f);
        shaft.closeSubPath();
        juce::Path ball;
        ball.addEllipse (tipX - 4.8f, pivot.y - 4.8f, 9.6f, 9.6f);
        juce::Path lever (shaft);
        lever.addPath (ball);

        // This shadow falls further down than the nut's, 2.6 units against 1.0, so the lever seems
        // to stand above it.
        drawShadow (canvas, lever, juce::Colours::black.withAlpha (0.75f), 1.4f, { 0.6f, 2.6f });

        canvas.draw ([&] (juce::Graphics& g)
        {
            juce::ColourGradient chrome (juce::Colour (0xfff4f2ee), 0, pivot.y - 3.4f, juce::Colour (0xff4a4744), 0, pivot.y + 3.4f, false);
            chrome.addColour (0.35, juce::Colour (0xffc9c5c0));
            chrome.addColour (0.6, juce::Colour (0xff7c7874));
            g.setGradientFill (chrome);
            g.fillPath (shaft);

            // The highlight is offset up and to the left whichever way the lever leans, so the
            // light keeps coming from the same side in both pictures.
            juce::ColourGradient sphere (juce::Colours::white, tipX - 1.6f, pivot.y - 2.0f,
                                         juce::Colour (0xff3e3b38), tipX + 4.0f, pivot.y + 3.8f, true);
            sphere.addColour (0.35, juce::Colour (0xffcfcac4));
            g.setGradientFill (sphere);
            g.fillPath (ball);
        });
    }
}

juce::Image paintToggle (bool leverTowardMono)
{
    Canvas canvas (830, 532, toggleScale, toggleScale);
    paintTogglePlate (canvas);
    // Exactly one lamp is lit. With leverTowardMono true the left lamp glows and the lever gets
    // direction -1; with false it is the right lamp and direction 1, so the lamp and the lever
    // must be changed together.
    paintSideLamp (canvas, 7.4f, leverTowardMono);
    paintSideLamp (canvas, toggleWide - 7.4f, ! leverTowardMono);
    paintNut (canvas);
    paintLever (canvas, leverTowardMono ? -1.0f : 1.0f);

    // Shown about twelve times smaller with bilinear sampling: soften to keep edges smooth.
    gaussianBlur (canvas.image, 5.0f);
    clearFaintPixels (canvas.image);
    // A juce::Image shares its pixels by reference count, so the picture outlives the local
    // canvas.
    return canvas.image;
}
