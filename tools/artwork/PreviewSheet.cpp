/*
 * Composes one still picture of the whole editor from the background and the control pictures.
 * Everything is placed in the layout's 1152 x 600 units and scaled to the sheet by a single
 * transform. The background goes down first; at the icons, selectors, preset bar and toggle, a
 * patch from elsewhere in it is then copied over the spot before the control is drawn. Knob,
 * switch and strip positions are fixed in the code, so the same inputs give the same scene.
 */
#include "Artwork.h"
#include "editor/PanelLayout.h"
#include "editor/Oscilloscope.h"
#include "editor/SegmentDisplay.h"

#include <cmath>

// Paints the pictures the way the editor combines them, at the editor's 1296 x 648 size, with
// controls spread over their range, so the artwork can be judged in place without a host.

namespace
{
    constexpr int editorWidth = 1296, editorHeight = 648;

    void copyBackground (juce::Graphics& g, const juce::Image& background,
                         juce::Rectangle<int> from, juce::Rectangle<int> to)
    {
        g.drawImage (background, to.getX(), to.getY(), to.getWidth(), to.getHeight(),
                     from.getX(), from.getY(), from.getWidth(), from.getHeight());
    }

    void drawKnob (juce::Graphics& g, const juce::Image& picture, juce::Point<int> centre, int radius, float value)
    {
        // The extra one counts the centre pixel: radius 20 gives a side of 41.
        const float side = (float) (2 * radius + 1);
        // The order matters: scale to the square, move its middle to the origin, turn, then move
        // to the spot. Turning before the first move would swing the knob around its corner. A
        // value of 0.5 leaves the pointer upright, 0 and 1 turn it half the sweep either way.
        g.drawImageTransformed (picture, juce::AffineTransform::scale (side / (float) picture.getWidth(),
                                                                       side / (float) picture.getHeight())
                                             .translated (-side * 0.5f, -side * 0.5f)
                                             .rotated ((value - 0.5f) * layout::knobSweep)
                                             .translated (centre.toFloat()));
    }

    void drawStripFrame (juce::Graphics& g, const juce::Image& strip, int frameCount, int frame, juce::Rectangle<int> target)
    {
        // This undoes paintStrip's stacking, so frameCount must match the strip; a wrong count
        // would cut across frames.
        const int frameHeight = strip.getHeight() / frameCount;
        g.drawImage (strip, target.getX(), target.getY(), target.getWidth(), target.getHeight(),
                     0, frame * frameHeight, strip.getWidth(), frameHeight);
    }

    void drawKnobs (juce::Graphics& g, const ControlPictures& pictures)
    {
        int spot = 0;
        // Values step by 0.137 and wrap below 1: 0, 0.137, 0.274 and so on, with 0.959 followed by
        // 0.096. They depend on drawing order, so a knob added in between changes those after it.
        auto nextValue = [&spot] { return std::fmod (0.137f * (float) spot++, 1.0f); };

        for (int column = 0; column < layout::columnCount; ++column)
        {
            drawKnob (g, pictures.knob, { layout::mixX[column], layout::mixY }, layout::mixRadius, nextValue());

            for (int y : { layout::upperKnobY, layout::lowerKnobY })
                for (int x : { layout::leftKnobX[column], layout::rightKnobX[column] })
                    drawKnob (g, pictures.smallKnob, { x, y }, layout::knobRadius, nextValue());
        }

        for (auto& knob : layout::masterKnobs)
            drawKnob (g, pictures.smallKnob, { knob.x, layout::masterKnobY }, layout::masterKnobRadius, nextValue());
    }

    void drawIconsAndSelectors (juce::Graphics& g, const juce::Image& background, const ControlPictures& pictures)
    {
        auto iconAt = [&] (const juce::Image& strip, int frames, int frame, int eraserLeft, int eraserWidth, juce::Rectangle<int> target)
        {
            // The patch must come first, or the background's own content would show through
            // transparent parts of the frame.
            copyBackground (g, background, { 248, 2, eraserWidth, 63 }, { eraserLeft, 450, eraserWidth, 63 });
            drawStripFrame (g, strip, frames, frame, target);
        };

        // Frames count from 0, so the index must stay below the strip's count: 9 is the last of
        // 10, and 5 the middle of 11.
        iconAt (pictures.foggoIcon, 10, 6, 517, 150, layout::foggoIcon);
        iconAt (pictures.bitgnawIcon, 10, 4, 838, 148, layout::bitgnawIcon);
        iconAt (pictures.drifterIcon, 11, 7, 355, 151, layout::drifterIcon);
        iconAt (pictures.blazzerIcon, 10, 9, 995, 143, { 1070 - 42, 451, 84, 60 });
        iconAt (pictures.duovoxIcon, 11, 5, 20, 159, layout::duovoxIcon);

        copyBackground (g, background, { 248, 2, 158, 61 }, { 188, 451, 158, 61 });
        drawStripFrame (g, pictures.textureStrip, 10, 2, layout::textureSelector);
        copyBackground (g, background, { 248, 2, 158, 61 }, { 678, 451, 158, 61 });
        drawStripFrame (g, pictures.shaperStrip, 5, 1, layout::shaperSelector);
    }

    void drawScope (juce::Graphics& g)
    {
        ScopeSamples samples;
        // The two amplitudes add up to at most 0.85, which keeps the trace within -1 to 1. The
        // slow wave repeats about every 57 samples, the fast one about every 13.
        for (int i = 0; i < scopeSampleCount; ++i)
            samples[(size_t) i] = 0.6f * std::sin ((float) i * 0.11f) + 0.25f * std::sin ((float) i * 0.47f);

        drawOscilloscope (g, renderScopeGrid(), samples);
    }
}

juce::Image paintPreviewSheet (const juce::Image& background, const ControlPictures& pictures)
{
    juce::Image sheet (juce::Image::RGB, editorWidth, editorHeight, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // The factors are 1.125 across and 1.08 down, so a 41-unit knob covers about 46 x 44 pixels.
    g.addTransform (juce::AffineTransform::scale ((float) editorWidth / 1152.0f, (float) editorHeight / 600.0f));

    g.drawImageAt (background, 0, 0);
    drawKnobs (g, pictures);

    // Columns 1, 4, 7 and so on are shown switched on, so both states appear side by side.
    for (int column = 0; column < layout::columnCount; ++column)
        g.drawImage (column % 3 == 1 ? pictures.switchOn : pictures.switchOff,
                     juce::Rectangle<int> (layout::switchX[column], layout::switchY, layout::switchWidth, layout::switchHeight).toFloat(),
                     juce::RectanglePlacement::stretchToFit);

    copyBackground (g, background, { 220, 13, 220, 47 }, layout::presetBarErased);
    g.drawImage (renderSegmentDisplay (443, 38, "01: Velvet Double", true), layout::presetBar.toFloat());

    copyBackground (g, background, { 230, 8, 62, 51 }, layout::toggleErased);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // This placement keeps the toggle's proportions within its area, whereas the switches above
    // are stretched to fill theirs.
    g.drawImage (pictures.toggleMono, layout::toggleArea, juce::RectanglePlacement::centred);

    drawIconsAndSelectors (g, background, pictures);
    drawScope (g);
    g.drawImage (renderSegmentDisplay (278, 32, "DUOVOX MIX  50.00", false), layout::readout.toFloat());
    return sheet;
}
