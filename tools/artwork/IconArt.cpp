/*
 * Paints the five activity icons as strips of animation frames. Each public function hands
 * paintStrip a frame count, the icon's size in units and a lambda that paints one frame and then
 * softens it slightly. The frame painters turn the frame number into t, build their shapes as
 * paths from it, and mostly finish through paintLuminous, which lays a glow under the ink. The
 * frame count appears in the paintStrip call, in the frame painter's frameProgress call and in
 * paintActivityRow of BackgroundArt.cpp, and the three must agree.
 */
#include "Artwork.h"
#include "PaintingKit.h"
#include "editor/PanelLayout.h"

#include <cmath>

// Activity icons are luminous line drawings straight on the panel. Each frame is designed in the
// units of the icon's rectangle on the panel; t runs from 0 (first frame, MIX at 0) to 1 (last
// frame) and drives both the shape and the ink, which warms from a dim cream to glowing amber.

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    juce::Colour inkAt (float t)
    {
        // The clamp keeps t outside 0 to 1 from running past either colour.
        return juce::Colour (0xffa89a86).interpolatedWith (palette::amber, juce::jlimit (0.0f, 1.0f, t));
    }

    void paintLuminous (Canvas& canvas, const juce::Path& shape, float t, float glowSigma = 1.8f)
    {
        // The glow is painted first so that the sharp shape stays on top of it. Its alpha climbs
        // from 0.2 to 0.8 with t, so even the first frame has a faint halo.
        drawGlow (canvas, shape, palette::amberDeep.withAlpha (0.2f + 0.6f * t), glowSigma);
        canvas.draw ([&] (juce::Graphics& g)
        {
            g.setColour (inkAt (t));
            g.fillPath (shape);
        });
    }

    void paintTint (Canvas& canvas, const juce::Path& area, float t, float alpha)
    {
        canvas.draw ([&] (juce::Graphics& g)
        {
            g.setColour (inkAt (t).withAlpha (alpha));
            g.fillPath (area);
        });
    }

    // A head in profile looking right, about 32 x 40 units, the back of the skull near x = 0.
    juce::Path headFacingRight()
    {
        juce::Path p;
        // The outline starts at the back of the neck, goes up over the skull and down the face,
        // with the nose tip at (32, 25), and ends at the front of the neck. Closing it adds the
        // bottom edge, so the same path can be both filled and stroked.
        p.startNewSubPath (5.0f, 40.0f);
        p.lineTo (5.0f, 33.0f);
        p.cubicTo (0.5f, 29.0f, -0.5f, 18.0f, 2.0f, 11.0f);
        p.cubicTo (5.0f, 3.0f, 12.0f, 0.0f, 18.0f, 0.5f);
        p.cubicTo (24.0f, 1.5f, 28.0f, 6.5f, 28.0f, 13.0f);
        p.lineTo (28.0f, 16.0f);
        p.cubicTo (28.0f, 17.5f, 29.0f, 18.5f, 30.0f, 20.5f);
        p.lineTo (32.0f, 25.0f);
        p.cubicTo (32.5f, 26.0f, 31.5f, 26.8f, 30.0f, 27.0f);
        p.lineTo (30.6f, 28.6f);
        p.lineTo (29.6f, 29.6f);
        p.lineTo (30.3f, 31.0f);
        p.cubicTo (30.3f, 33.0f, 29.0f, 34.5f, 26.5f, 35.0f);
        p.cubicTo (24.0f, 35.5f, 22.0f, 34.5f, 21.0f, 36.5f);
        p.lineTo (21.0f, 40.0f);
        p.closeSubPath();
        return p;
    }

    juce::Path fourPointedStar (juce::Point<float> centre, float radius)
    {
        juce::Path p;
        // A star with almost no radius yields an empty path, so nothing is drawn in the first
        // duovox frame, where the radius is 11 * 0.
        if (radius > 0.05f)
            p.addStar (centre, 4, radius * 0.3f, radius);
        return p;
    }

    void paintDuovoxFrame (Canvas& canvas, int frame)
    {
        const float t = frameProgress (frame, 11);
        const float wide = canvas.unitsWide(), high = canvas.unitsHigh();
        const float scale = 1.15f;
        // The distance from the middle to the back of each skull. At t = 0 it is -12, so the two
        // heads overlap; at t = 1 it is 11, which leaves a gap of 22 units, just wide enough for
        // the star of radius 11.
        const float backOffset = juce::jmap (t, -12.0f, 11.0f);
        const float top = (high - 40.0f * scale) * 0.5f;

        const auto rightHead = headFacingRight();
        juce::Path heads;
        heads.addPath (rightHead, juce::AffineTransform::scale (scale).translated (wide * 0.5f + backOffset, top));
        // The negative x scale mirrors the head to look left, and subtracting the offset moves it
        // the opposite way, so the pair stays symmetrical about the middle.
        heads.addPath (rightHead, juce::AffineTransform::scale (-scale, scale).translated (wide * 0.5f - backOffset, top));

        paintTint (canvas, heads, t, 0.10f + 0.12f * t);
        paintLuminous (canvas, strokeOutline (heads, 1.7f), t);
        paintLuminous (canvas, fourPointedStar ({ wide * 0.5f, high * 0.44f }, 11.0f * t), t, 1.2f + 1.8f * t);
    }

    juce::Path flame (juce::Point<float> base, float width, float height)
    {
        const float w = width, h = height, x = base.x, y = base.y;
        juce::Path p;
        // The base point is the middle of the flame's foot, and the tip lies a full height above
        // it, 0.1 of the width to the right. All control points are fractions of width and height,
        // so the shape keeps its character at any size.
        p.startNewSubPath (x, y);
        p.cubicTo (x - 0.55f * w, y, x - 0.62f * w, y - 0.38f * h, x - 0.3f * w, y - 0.62f * h);
        p.cubicTo (x - 0.12f * w, y - 0.8f * h, x + 0.02f * w, y - 0.86f * h, x + 0.1f * w, y - h);
        p.cubicTo (x + 0.36f * w, y - 0.76f * h, x + 0.62f * w, y - 0.5f * h, x + 0.5f * w, y - 0.24f * h);
        p.cubicTo (x + 0.44f * w, y - 0.06f * h, x + 0.26f * w, y, x, y);
        p.closeSubPath();
        return p;
    }

    void paintBlazzerFrame (Canvas& canvas, int frame)
    {
        const float t = frameProgress (frame, 10);
        const float wide = canvas.unitsWide();
        const float baseY = 56.0f;
        // Flames never vanish: the middle one, 50 units high at full growth, still measures 50 *
        // 0.26 = 13 in the first frame.
        const float growth = juce::jmap (t, 0.26f, 1.0f);

        juce::Path outer, inner;
        const struct { float dx, fullHeight; } flames[] = { { -23.0f, 38.0f }, { 0.0f, 50.0f }, { 23.0f, 38.0f } };

        for (auto& f : flames)
        {
            const float h = f.fullHeight * growth, w = 11.0f + 6.0f * t;
            outer.addPath (flame ({ wide * 0.5f + f.dx, baseY }, w, h));
            // The inner flame is about half as wide and half as high and starts one unit above the
            // base, so it reads as a core inside the outer one.
            inner.addPath (flame ({ wide * 0.5f + f.dx + 0.6f, baseY - 1.0f }, w * 0.48f, h * 0.5f));
        }

        drawGlow (canvas, outer, palette::amberDeep.withAlpha (0.25f + 0.6f * t), 2.5f);
        canvas.draw ([&] (juce::Graphics& g)
        {
            g.setGradientFill (juce::ColourGradient (inkAt (t).withAlpha (0.55f + 0.3f * t), 0, baseY,
                                                     palette::amberDeep.withAlpha (0.15f + 0.25f * t), 0, baseY - 50.0f, false));
            g.fillPath (outer);
            // At t = 0 this is the dim ink at half alpha, and at t = 1 it is the full hot amber.
            g.setColour (palette::amberHot.interpolatedWith (inkAt (0.0f), 1.0f - t).withAlpha (0.5f + 0.5f * t));
            g.fillPath (inner);
        });
        paintLuminous (canvas, strokeOutline (outer, 1.5f), t);
    }

    // Slow wow plus a touch of flutter; the same wave for every line keeps the three parallel.
    float drift (float x)
    {
        // Wavelengths are 46 and 12.5 units. The sum stays within 1.32 either way, so at the full
        // amplitude of 5.2 a line strays less than 7 units from its rest position.
        return std::sin (2.0f * pi * x / 46.0f + 0.6f) + 0.32f * std::sin (2.0f * pi * x / 12.5f + 1.3f);
    }

    void paintDrifterFrame (Canvas& canvas, int frame)
    {
        const float t = frameProgress (frame, 11);
        const float wide = canvas.unitsWide(), high = canvas.unitsHigh();
        // No amplitude in the first frame, so the three lines start out straight.
        const float amplitude = 5.2f * t;
        juce::Path lines;

        for (float offset : { -13.0f, 0.0f, 13.0f })
        {
            juce::Path line;
            for (float x = 12.0f; x <= wide - 12.0f; x += 0.5f)
            {
                const juce::Point<float> p { x, high * 0.5f + offset + amplitude * drift (x) };
                // The exact comparison works because x starts from this same literal, so it is
                // true on the first step only.
                if (x == 12.0f)
                    line.startNewSubPath (p);
                else
                    line.lineTo (p);
            }
            lines.addPath (line);
        }

        paintLuminous (canvas, strokeOutline (lines, 2.2f), t);
    }

    void paintBitgnawFrame (Canvas& canvas, int frame)
    {
        const float t = frameProgress (frame, 10);
        const float wide = canvas.unitsWide();
        constexpr int columns = 13, rows = 6;
        constexpr float pitch = 8.4f, block = 6.6f, baseY = 57.0f;
        // Centres the visible blocks. The last column's gap is left out: 13 * 8.4 - 1.8 = 107.4
        // units are shared around the middle.
        const float left = (wide - (float) columns * pitch + (pitch - block)) * 0.5f;
        const float heightShare = juce::jmap (t, 0.34f, 1.0f);
        const float density = juce::jmap (t, 0.32f, 1.0f);
        juce::Path blocks;

        for (int c = 0; c < columns; ++c)
        {
            // A coarse, stepped wave sets how tall each column may grow.
            const float profile = 0.55f + 0.45f * std::sin ((float) c * 0.82f + 0.4f) * std::cos ((float) c * 0.23f);
            // The profile lies between 0.1 and 1, so the count is at least 1. A column with
            // profile 1 grows from 2 rows (2.44 rounded) in the first frame to 6 (6.4 rounded) in
            // the last.
            const int visibleRows = juce::roundToInt ((float) rows * profile * heightShare + 0.4f);

            for (int r = 0; r < juce::jmin (rows, visibleRows); ++r)
            {
                // The chance depends on the cell and not on the frame, so a block that has
                // appeared stays on as density rises instead of flickering. Lower rows get a bonus
                // of up to 0.12 and fill in earlier.
                const float chance = 0.5f + 0.5f * cellNoise (c, r, 112u);
                if (chance > density + 0.12f * (1.0f - (float) r / rows))
                    continue;

                blocks.addRoundedRectangle (left + (float) c * pitch, baseY - block - (float) r * pitch, block, block, 0.8f);
            }
        }

        paintLuminous (canvas, blocks, t, 1.6f);
    }

    void paintFoggoFrame (Canvas& canvas, int frame)
    {
        const float t = frameProgress (frame, 10);
        const float wide = canvas.unitsWide(), high = canvas.unitsHigh();
        // The onset moves left by up to 20 units as t grows, making room for the longer tail on
        // the right.
        const float onsetX = wide * 0.5f - 20.0f * t;
        const float attack = 1.0f + 10.0f * t, decay = 1.0f + 30.0f * t;
        const float fullHeight = 23.0f;
        juce::Path bars;

        for (int i = -40; i <= 60; ++i)
        {
            const float x = onsetX + 2.3f * (float) i;
            const float distance = x - onsetX;
            // A short bell-shaped rise before the onset and an exponential decay after it. Both
            // widths start at 1 unit and grow, to 11 for the rise and 31 for the decay.
            const float envelope = distance < 0.0f ? std::exp (-std::pow (distance / attack, 2.0f))
                                                   : std::exp (-distance / decay);
            const float jitter = 0.6f + 0.4f * std::abs (cellNoise (i, 0, 113u));
            // The onset bar skips the jitter so that it always has the full height; for the others
            // the jitter depends only on i and stays the same from frame to frame.
            const float h = fullHeight * envelope * (i == 0 ? 1.0f : jitter);

            // Drops bars too short to read and those near the sides. In the first frame the bar
            // after the onset would be 23 * exp (-2.3), about 2.3, before jitter, so it falls
            // below the limit.
            if (h < 2.5f || x < 4.0f || x > wide - 4.0f)
                continue;

            bars.addRoundedRectangle (x - 0.7f, high * 0.5f - h, 1.4f, 2.0f * h, 0.7f);
        }

        // The burst smears more the longer it rings.
        drawGlow (canvas, bars, palette::amberDeep.withAlpha (0.3f + 0.4f * t), 1.5f + 3.5f * t);
        // A second, tighter glow goes over the wide one, keeping the bars crisp inside the haze.
        paintLuminous (canvas, bars, t, 1.2f);
    }
}

juce::Image paintDuovoxIcon()
{
    // The blur comes after all painting, so it softens ink and glow together.
    return paintStrip (380, 11, 228, (float) layout::duovoxIcon.getWidth(), (float) layout::duovoxIcon.getHeight(),
                       [] (Canvas& c, int frame) { paintDuovoxFrame (c, frame); c.blur (0.15f); });
}

juce::Image paintBlazzerIcon()
{
    // The width is written out because the layout gives this icon only a centre and a height;
    // paintActivityRow uses the same 84 units.
    return paintStrip (420, 10, 300, 84.0f, (float) layout::blazzerIconHeight,
                       [] (Canvas& c, int frame) { paintBlazzerFrame (c, frame); c.blur (0.15f); });
}

juce::Image paintDrifterIcon()
{
    return paintStrip (360, 11, 176, (float) layout::drifterIcon.getWidth(), (float) layout::drifterIcon.getHeight(),
                       [] (Canvas& c, int frame) { paintDrifterFrame (c, frame); c.blur (0.15f); });
}

juce::Image paintBitgnawIcon()
{
    return paintStrip (330, 10, 220, (float) layout::bitgnawIcon.getWidth(), (float) layout::bitgnawIcon.getHeight(),
                       [] (Canvas& c, int frame) { paintBitgnawFrame (c, frame); c.blur (0.15f); });
}

juce::Image paintFoggoIcon()
{
    return paintStrip (440, 10, 220, (float) layout::foggoIcon.getWidth(), (float) layout::foggoIcon.getHeight(),
                       [] (Canvas& c, int frame) { paintFoggoFrame (c, frame); c.blur (0.15f); });
}
