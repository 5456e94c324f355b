/*
 * Checks incremental repainting of a panel against painting it whole. A list of steps changes
 * parameters, hover, audio or the preset name; after each one, refreshFrame returns the regions to
 * repaint, these are painted into a picture kept from step to step, and the result must match a
 * fresh full paint pixel for pixel. The area of the regions is bounded too, so repainting too much
 * fails just as repainting too little does. The steps build on one another, so their order
 * matters.
 */
#include "Artefacts.h"
#include "OrvikFixture.h"
#include "editor/Panel.h"
#include "presets/FactoryPresets.h"

#include <functional>

using namespace orvik_test;

// The timer repaints only the regions that changed; a window peer paints just those, clipped, over
// what it showed before. These tests keep such a window picture and compare it after every tick
// with a full paint of the same editor.
namespace
{
    // The window as a display of this scale shows it: scale screen pixels per window pixel.
    juce::Image emptyWindow (Panel& panel, float scale)
    {
        // Starts out black, so a pixel the panel does not cover is equal in both pictures. At
        // scale 1.5 a 1296 by 648 panel gives 1944 by 972.
        return { juce::Image::RGB, juce::roundToInt (panel.getWidth() * scale), juce::roundToInt (panel.getHeight() * scale), true };
    }

    void paintInto (juce::Image& window, Panel& panel, float scale, const juce::RectangleList<int>* regions = nullptr)
    {
        juce::Graphics g (window);
        // The transform is set before the clip, so regions given in component pixels are scaled
        // together with the drawing.
        g.addTransform (juce::AffineTransform::scale (scale));
        // A null pointer means paint everything. reduceClipRegion returns false when no area is
        // left to draw in, so an empty list leaves the window untouched.
        if (regions == nullptr || g.reduceClipRegion (*regions))
            panel.paintEntireComponent (g, false);
    }

    juce::Image fullPaint (Panel& panel, float scale)
    {
        auto picture = emptyWindow (panel, scale);
        paintInto (picture, panel, scale);
        return picture;
    }

    int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        // Both pictures must have the same size, since the loops run over the bounds of the first.
        // Colours are compared exactly, with no tolerance.
        const juce::Image::BitmapData pixelsA (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData pixelsB (b, juce::Image::BitmapData::readOnly);
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += pixelsA.getPixelColour (x, y) != pixelsB.getPixelColour (x, y) ? 1 : 0;
        return count;
    }

    int areaOf (const juce::RectangleList<int>& regions)
    {
        // Works on a copy because consolidate rewrites the list it is called on.
        juce::RectangleList<int> merged (regions);
        merged.consolidate();
        int area = 0;
        for (const auto& r : merged)
            area += r.getWidth() * r.getHeight();
        return area;
    }

    juce::MouseEvent hoverEvent (Panel& panel, float designX, float designY)
    {
        const juce::Point<float> position { designX * Panel::editorWidth / Panel::designWidth,
                                            designY * Panel::editorHeight / Panel::designHeight };
        const auto now = juce::Time::getCurrentTime();
        // No buttons and zero clicks make this a plain move. Design point (271, 197) arrives as
        // pixel (304.875, 212.76).
        return { juce::Desktop::getInstance().getMainMouseSource(), position, {},
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                 &panel, &panel, now, position, now, 0, false };
    }
}

// The parameter is the display scale, and a test of this suite runs once for each value listed
// below.
class PartialRepaint : public ::testing::TestWithParam<float> {};

// At scale 1 and on scaled displays, where the kept pictures are made in screen pixels.
INSTANTIATE_TEST_SUITE_P (Scales, PartialRepaint, ::testing::Values (1.0f, 1.5f, 2.0f));

TEST_P (PartialRepaint, TheWindowAfterEveryTickEqualsAFullPaint)
{
    const float scale = GetParam();
    Orvik processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    Panel panel (processor, juce::File());
    // Painted once before the first tick. The first step changes nothing and allows 0 percent, so
    // the first refreshFrame of a new panel must not report any area.
    auto window = fullPaint (panel, scale);
    // Measured in component pixels like the regions, so the percentages mean the same at each
    // scale.
    const int windowArea = panel.getWidth() * panel.getHeight();

    auto signal = makeTestSignal (48000);
    int audioOffset = 0;
    const auto playBlock = [&]
    {
        juce::AudioBuffer<float> block (2, 512);
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, signal, channel, audioOffset, 512);
        // Moves on by one block and wraps at 47488, so the 512 samples read from an offset always
        // end within the 48000 of the signal.
        audioOffset = (audioOffset + 512) % (48000 - 512);
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
    };
    const auto set = [&] (int index, float value) { processor.getParameters()[index]->setValueNotifyingHost (value); };

    // Each step changes what the panel shows, as a host, a user or the audio would between two ticks;
    // the last number is the largest share of the window the step may repaint, in percent.
    const struct
    {
        const char* what;
        std::function<void()> change;
        // Compared in whole numbers against the area times 100: 2 percent of 1296 * 648 = 839808
        // pixels allows 16796.
        int largestPercent;
    } steps[] {
        { "nothing",                [] {}, 0 },
        { "one knob, a hair",       [&] { set (ParameterIndex::knob (foggo, 1), 0.5001f); }, 2 },
        { "one knob to its end",    [&] { set (ParameterIndex::knob (foggo, 1), 1.0f); }, 2 },
        { "a master knob",          [&] { set (ParameterIndex::output, 0.0f); }, 2 },
        { "a MIX that moves an icon", [&] { set (ParameterIndex::mix (duovox), 0.93f); }, 25 },
        { "a MIX within its icon frame", [&] { set (ParameterIndex::mix (duovox), 0.931f); }, 5 },
        { "switches",               [&] { set (ParameterIndex::onSwitch (foggo), 1.0f); set (ParameterIndex::onSwitch (blazzer), 1.0f); }, 2 },
        { "mono",                   [&] { set (ParameterIndex::mono, 1.0f); }, 2 },
        { "both selectors",         [&] { set (ParameterIndex::texture, 4.0f / 9.0f); set (ParameterIndex::shaper, 1.0f); }, 5 },
        { "hover on a knob",        [&] { panel.mouseMove (hoverEvent (panel, 271, 197)); }, 2 },
        { "the hovered knob moves", [&] { set (ParameterIndex::mix (noise), 0.2f); }, 5 },
        { "hover off",              [&] { panel.mouseExit (hoverEvent (panel, 10, 10)); }, 2 },
        { "audio",                  [&] { playBlock(); }, 3 },
        { "more audio",             [&] { playBlock(); playBlock(); }, 3 },
        { "a factory preset",       [&] { applyFactoryPreset (processor, findFactoryPreset ("15: Afterimage"));
                                          // Set together with the values, so the preset bar's text
                                          // and the parameters change within one tick.
                                          processor.currentPresetName = "15: Afterimage"; }, 100 },
        { "audio through it",       [&] { playBlock(); }, 3 },
        { "the preset name only",   [&] { processor.currentPresetName = "A much longer preset name"; }, 5 },
        { "nothing again",          [] {}, 0 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.change();

        // The window is painted nowhere but in the returned regions, so an area missed at one step
        // stays stale and shows up in the comparison.
        const auto regions = panel.refreshFrame();
        paintInto (window, panel, scale, &regions);

        const int differences = differingPixels (window, fullPaint (panel, scale));
        EXPECT_EQ (differences, 0);
        if (differences != 0)
            saveArtefact (window, "partial_repaint_failure_at_" + juce::String (scale) + ".png");

        EXPECT_LE (areaOf (regions) * 100, step.largestPercent * windowArea) << areaOf (regions);
        // A step meant to show something has to report a region, or it would pass without testing
        // anything. With a limit of 0 the check above already demands an empty area.
        if (step.largestPercent > 0)
        {
            EXPECT_FALSE (regions.isEmpty());
        }
    }
}

