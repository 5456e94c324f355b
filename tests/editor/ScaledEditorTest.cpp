#include "Artefacts.h"
#include "OrvikFixture.h"
#include "ScreenPictures.h"
#include "editor/EmbeddedPictures.h"
#include "editor/Panel.h"
#include "editor/PanelLayout.h"
#include "presets/FactoryPresets.h"

#include <cmath>

using namespace orvik_test;

// On a scaled display (a host's content scale, the desktop's scale) the panel is drawn for the screen's own
// pixels. A part that was drawn for window pixels and stretched carries no detail beyond what the window's
// pixels can hold; these tests measure that detail part by part.
namespace
{
    // Design units to the screen's pixels.
    juce::AffineTransform designToScreen (float scale)
    {
        return juce::AffineTransform::scale (scale * Panel::editorWidth / Panel::designWidth, scale * Panel::editorHeight / Panel::designHeight);
    }

    juce::Rectangle<int> screenArea (juce::Rectangle<int> designArea, float scale)
    {
        return designArea.toFloat().transformedBy (designToScreen (scale)).getSmallestIntegerContainer();
    }

    // The window painted at scale 1 and stretched onto the screen, as a panel that kept its pictures in window
    // pixels would show it.
    juce::Image stretchedPaint (Panel& panel, float scale)
    {
        const auto window = paintPanelAt (panel, 1.0f);
        juce::Image screen (juce::Image::RGB, juce::roundToInt (panel.getWidth() * scale), juce::roundToInt (panel.getHeight() * scale), true);
        juce::Graphics g (screen);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (window, juce::AffineTransform::scale (scale));
        return screen;
    }

    int largestDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        int largest = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                largest = juce::jmax (largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                      std::abs (p.getBlue() - q.getBlue()));
            }
        return largest;
    }

    juce::MouseEvent hoverAt (Panel& panel, juce::Point<int> designPoint)
    {
        const juce::Point<float> position { designPoint.x * (float) Panel::editorWidth / Panel::designWidth,
                                            designPoint.y * (float) Panel::editorHeight / Panel::designHeight };
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, {},
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                 &panel, &panel, now, position, now, 0, false };
    }
}

TEST (ScaledEditor, EveryPartCarriesDetailOfTheScreensOwnPixels)
{
    Orvik processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    applyFactoryPreset (processor, findFactoryPreset ("15: Afterimage"));
    processor.currentPresetName = "15: Afterimage";
    auto signal = makeTestSignal (48000);
    processInBlocks (processor, signal, 512);

    Panel panel (processor, juce::File());
    panel.mouseMove (hoverAt (panel, { layout::mixX[0], layout::mixY }));
    panel.refreshFrame();

    const struct
    {
        const char* part;
        juce::Rectangle<int> designArea;
    } parts[] {
        { "panel legends",        { 20, 140, 170, 30 } },
        { "a MIX knob",           { layout::mixX[2] - layout::mixRadius, layout::mixY - layout::mixRadius, 2 * layout::mixRadius, 2 * layout::mixRadius } },
        { "a small knob",         { layout::leftKnobX[3] - layout::knobRadius, layout::upperKnobY - layout::knobRadius, 2 * layout::knobRadius, 2 * layout::knobRadius } },
        { "a master knob",        { layout::masterKnobs[1].x - layout::masterKnobRadius, layout::masterKnobY - layout::masterKnobRadius, 2 * layout::masterKnobRadius, 2 * layout::masterKnobRadius } },
        { "an on switch",         { layout::switchX[0], layout::switchY, layout::switchWidth, layout::switchHeight } },
        { "the mono toggle",      layout::toggleArea.toNearestInt() },
        { "the TEXTURE selector", layout::textureSelector },
        { "the SHAPER selector",  layout::shaperSelector },
        { "an activity icon",     layout::foggoIcon },
        { "the readout",          layout::readout },
        { "the preset bar",       layout::presetBar },
        { "the oscilloscope",     layout::scopeScreen },
    };

    for (const float scale : { 1.25f, 1.5f, 1.75f, 2.0f, 2.5f, 3.0f })
    {
        const auto crisp = paintPanelAt (panel, scale);
        const auto stretched = stretchedPaint (panel, scale);
        saveArtefact (crisp, "editor_at_scale_" + juce::String (scale) + ".png");

        // A part kept in window pixels and stretched differs from the stretched window by under 0.1 grey
        // levels; each part drawn for the screen's pixels differs by 0.5 or more, its finer detail. The parts'
        // edges are left out: there a picture stretched alone blends with what lies around it.
        for (const auto& part : parts)
        {
            SCOPED_TRACE (juce::String (part.part) + " at scale " + juce::String (scale));
            EXPECT_GT (meanDifference (crisp, stretched, screenArea (part.designArea.reduced (3), scale)), 0.3);
        }
    }
}

// The background comes from the generator's denser pictures: the least dense that is not stretched at the
// scale, drawn onto the screen's pixels in one step. Where nothing lies over it the screen is exactly that.
TEST (ScaledEditor, TheBackgroundIsTheNextDenserPictureDrawnOntoTheScreensPixels)
{
    const juce::Rectangle<int> plainPanel { 520, 416, 80, 24 };   // between the lower knobs and the icon row

    const struct
    {
        float scale;
        int picture;
    } cases[] { { 1.25f, 114 }, { 1.5f, 114 }, { 1.75f, 114 }, { 2.0f, 114 }, { 2.5f, 115 }, { 3.0f, 115 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        Orvik processor;
        Panel panel (processor, juce::File());   // a new editor, opened at this scale first
        const auto screen = paintPanelAt (panel, c.scale);
        const auto picture = sharedEmbeddedPicture (c.picture);
        ASSERT_TRUE (picture.isValid());
        const float pixelsPerUnit = (float) (c.picture - 112);

        juce::Image reference (juce::Image::RGB, screen.getWidth(), screen.getHeight(), true);
        {
            juce::Graphics g (reference);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.addTransform (designToScreen (c.scale));
            g.drawImageTransformed (picture, juce::AffineTransform::scale (1.0f / pixelsPerUnit));
        }

        // The renderer's span arithmetic can round a channel a level apart where the two pictures' drawing
        // splits its rows differently (seen on one row at scale 3).
        EXPECT_LE (largestDifference (screen, reference, screenArea (plainPanel, c.scale)), 1);
        EXPECT_LT (meanDifference (screen, reference, screenArea (plainPanel, c.scale)), 0.01);
        EXPECT_GT (meanDifference (screen, stretchedPaint (panel, c.scale), screenArea (plainPanel, c.scale)), 0.3);
    }
}

// Clicks and drags land on the same controls on a scaled display: the host's scale is the editor's transform,
// and a point on the screen maps back through it.
TEST (ScaledEditor, ClicksAndDragsHitTheSameControlsAtEveryScale)
{
    for (const float scale : { 1.5f, 2.0f })
    {
        SCOPED_TRACE (scale);
        Orvik processor;
        juce::Component host;
        Panel panel (processor, juce::File());
        host.addAndMakeVisible (panel);
        panel.setScaleFactor (scale);
        host.setSize (juce::roundToInt (Panel::editorWidth * scale), juce::roundToInt (Panel::editorHeight * scale));
        ASSERT_EQ (host.getLocalArea (&panel, panel.getLocalBounds()), host.getLocalBounds());

        const auto screenPoint = [scale] (juce::Point<float> design) { return design.transformedBy (designToScreen (scale)); };
        const auto event = [&] (juce::Point<float> screen, juce::ModifierKeys mods, juce::Point<float> pressedAt)
        {
            const auto now = juce::Time::getCurrentTime();
            return juce::MouseEvent { juce::Desktop::getInstance().getMainMouseSource(), panel.getLocalPoint (&host, screen), mods,
                                      juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &panel, &panel, now, panel.getLocalPoint (&host, pressedAt), now, 1, false };
        };
        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        const auto click = [&] (juce::Point<float> design)
        {
            const auto at = screenPoint (design);
            panel.mouseDown (event (at, left, at));
            panel.mouseUp (event (at, {}, at));
        };
        const auto value = [&] (int index) { return processor.getParameters()[index]->getValue(); };

        // A drag travels the same window pixels for the same change: 180 of them for the whole range.
        processor.getParameters()[ParameterIndex::mix (drifter)]->setValueNotifyingHost (0.25f);
        const auto knob = screenPoint ({ (float) layout::mixX[2], (float) layout::mixY });
        panel.mouseDown (event (knob, left, knob));
        panel.mouseDrag (event (knob.translated (0.0f, -45.0f * scale), left, knob));
        panel.mouseUp (event (knob.translated (0.0f, -45.0f * scale), {}, knob));
        EXPECT_FLOAT_EQ (value (ParameterIndex::mix (drifter)), 0.5f);

        click ({ (float) layout::switchX[4] + 20.0f, (float) layout::switchY + 25.0f });
        EXPECT_EQ (value (ParameterIndex::onSwitch (4)), 1.0f);

        click ({ 189.0f + 150.0f, 480.0f });   // TEXTURE's right arrow
        EXPECT_EQ (juce::roundToInt (value (ParameterIndex::texture) * 9.0f), 1);

        click ({ 560.0f, 30.0f });               // the mono toggle
        EXPECT_EQ (value (ParameterIndex::mono), 1.0f);

        click ({ 930.0f, 35.0f });               // the preset bar's next arrow
        EXPECT_EQ (processor.currentPresetName, "01: Velvet Double");
    }
}
