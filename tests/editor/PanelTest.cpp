/*
 * Drives an editor panel with hand-built mouse events and checks the parameter values, host
 * gestures and display state that result. Positions are written in the units of a 1152 by 600
 * design and scaled to component pixels before they reach the panel, which maps them back. A
 * fixture owns the processor and the panel built on it, and a recorder listening to the
 * processor's parameters logs begin, value and end events in order of arrival. Display checks call
 * refreshFrame and then paint, because texts follow at the next tick and not at the mouse event
 * itself.
 */
#include "Artefacts.h"
#include <gtest/gtest.h>

#include <limits>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "editor/EmbeddedPictures.h"
#include "editor/Panel.h"
#include "processor/Orvik.h"

namespace
{
    // Left edge of the ON switch in design units, indexed by module constant. A switch covers the
    // columns from left to left + 42, so the first one reaches from 37 to 79.
    constexpr int onSwitchLeft[moduleCount] { 37, 206, 366, 536, 691, 850, 1007 };
    constexpr int duovoxMix = ParameterIndex::mix (duovox);
    constexpr int duovoxWidth = ParameterIndex::knob (duovox, 0);

    // One host-visible event on a parameter, as a host's component handler would see it.
    struct GestureEvent
    {
        enum Kind { begin, value, end } kind;
        int index;
        // Normalised value of a value event. Begin and end events carry 0.0f as filler, so read it
        // together with kind.
        float newValue;
    };

    // Logs from construction to destruction, so a test creates it after its setup calls or clears
    // events once they are done. It holds raw parameter pointers and must go before the processor
    // does.
    struct GestureRecorder : juce::AudioProcessorParameter::Listener
    {
        // Copies the array of pointers, so the destructor detaches from exactly the parameters
        // attached to here.
        explicit GestureRecorder (Orvik& processor) : parameters (processor.getParameters())
        {
            for (auto* parameter : parameters)
                parameter->addListener (this);
        }

        ~GestureRecorder() override
        {
            // Without this the parameters would keep a pointer to a dead listener and call into it
            // at the next change. Some tests build one recorder per loop pass, so this happens
            // many times on the same processor.
            for (auto* parameter : parameters)
                parameter->removeListener (this);
        }

        void parameterValueChanged (int index, float newValue) override { events.push_back ({ GestureEvent::value, index, newValue }); }
        void parameterGestureChanged (int index, bool starting) override
        {
            events.push_back ({ starting ? GestureEvent::begin : GestureEvent::end, index, 0.0f });
        }

        // Filters the log by parameter and keeps its order, so comparing the result with a list
        // checks both the number and the sequence of events. Values and events on other parameters
        // are left out; tests that care about those look at events directly.
        std::vector<GestureEvent::Kind> kindsFor (int index) const
        {
            std::vector<GestureEvent::Kind> kinds;
            for (const auto& event : events)
                if (event.index == index)
                    kinds.push_back (event.kind);
            return kinds;
        }

        juce::Array<juce::AudioProcessorParameter*> parameters;
        std::vector<GestureEvent> events;
    };

    // The full notification of one discrete edit. Comparing for equality also rejects a second
    // value event or a gesture left open.
    const std::vector<GestureEvent::Kind> singleChange { GestureEvent::begin, GestureEvent::value, GestureEvent::end };

    class PanelTest : public ::testing::Test
    {
    protected:
        // presetFolder is declared before panel and is therefore ready when the panel is built
        // from it.
        PanelTest()
            : presetFolder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvik-panel-test-presets")),
              panel (std::make_unique<Panel> (processor, presetFolder))
        {
        }

        juce::AudioProcessorParameter& parameter (int index) { return *processor.getParameters()[index]; }
        float valueOf (int index) { return parameter (index).getValue(); }
        // Notifies listeners without a gesture around it, so a recorder that is already attached
        // logs a lone value event from this.
        void setValue (int index, float value) { parameter (index).setValueNotifyingHost (value); }

        // The component pixel that maps back onto a design point.
        static juce::Point<float> pixelAt (float designX, float designY)
        {
            // The factors are 1296 / 1152 = 1.125 across and 648 / 600 = 1.08 down, so design
            // point (105, 197) becomes pixel (118.125, 212.76). The fraction is kept here and
            // rounded away when the panel maps back.
            return { designX * Panel::editorWidth / Panel::designWidth, designY * Panel::editorHeight / Panel::designHeight };
        }

        // Builds an event without a real pointer movement. pressPosition is what the event reports
        // as its mouse-down place; left empty it equals position, which means no travel.
        juce::MouseEvent eventAt (juce::Point<float> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                  std::optional<juce::Point<float>> pressPosition = {}, int clicks = 1)
        {
            const auto now = juce::Time::getCurrentTime();
            // Both component arguments are the panel, so the position is already in its own
            // coordinates.
            return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                     juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                     panel.get(), panel.get(), now, pressPosition.value_or (position), now, clicks, false };
        }

        // Leaves the button down: a knob press stays an open drag until the test sends mouseUp or
        // destroys the panel.
        void pressAt (float designX, float designY, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
        {
            panel->mouseDown (eventAt (pixelAt (designX, designY), mods));
        }

        // The release carries no modifiers, so a reaction that depends on the button has to be
        // decided by the press.
        void clickAt (float designX, float designY, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
        {
            pressAt (designX, designY, mods);
            panel->mouseUp (eventAt (pixelAt (designX, designY), {}));
        }

        // A drag of the DUOVOX MIX knob: dy is the vertical travel from the press in component pixels.
        void dragMixBy (float dy, bool shift = false)
        {
            // This is the centre of the MIX knob. The method sends the drag alone, so without a
            // pressAt before it the panel has no knob to move. The press point goes along because
            // travel is measured from it: dy = -45 without Shift adds 45 / 180 = 0.25.
            const auto press = pixelAt (105, 197);
            const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier
                                                  | (shift ? juce::ModifierKeys::shiftModifier : 0));
            panel->mouseDrag (eventAt (press.translated (0.0f, dy), mods, press));
        }

        // Declared first so that it is destroyed last: the panel works on it, and closing a panel
        // in the middle of a drag still sends a gesture end to its parameters.
        Orvik processor;
        juce::File presetFolder;
        std::unique_ptr<Panel> panel;
    };
}

TEST_F (PanelTest, NewEditorHasFixedSizeAndMapsPixelsToDesignUnits)
{
    // The editor's 2:1 shape differs from the 1152 by 600 design, so the two axes have different
    // factors and must be mapped separately.
    EXPECT_EQ (panel->getWidth(), 1296);
    EXPECT_EQ (panel->getHeight(), 648);
    EXPECT_EQ (Panel::toDesignPoint ({ 648.0f, 324.0f }, 1296, 648), juce::Point<int> (576, 300));
    EXPECT_EQ (Panel::toDesignPoint ({ 0.0f, 0.0f }, 1296, 648), juce::Point<int> (0, 0));
    EXPECT_EQ (Panel::toDesignPoint ({ 1296.0f, 648.0f }, 1296, 648), juce::Point<int> (1152, 600));

    // At twice the design size every odd pixel lands on a half: halves go to the even neighbour.
    EXPECT_EQ (Panel::toDesignPoint ({ 1.0f, 3.0f }, 2304, 1200), juce::Point<int> (0, 2));
    EXPECT_EQ (Panel::toDesignPoint ({ 5.0f, 7.0f }, 2304, 1200), juce::Point<int> (2, 4));
}

// A host's scale that makes no sense leaves the editor at the last good one.
TEST_F (PanelTest, AHostScaleThatIsNoScaleIsIgnored)
{
    // Starts from a known scale other than 1, so a bad value that reset the transform would show
    // up.
    panel->setScaleFactor (2.0f);
    EXPECT_EQ (panel->getTransform(), juce::AffineTransform::scale (2.0f));

    // NaN compares false with everything, so a check that merely rejects values below or above a
    // limit would let it through. 8.5 lies a little past the accepted 8.
    for (const float bad : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 8.5f, 1e30f })
    {
        SCOPED_TRACE (bad);
        panel->setScaleFactor (bad);
        EXPECT_EQ (panel->getTransform(), juce::AffineTransform::scale (2.0f));
        // The scale lives in the transform alone; the component keeps its own size, and the pixel
        // mapping with it.
        EXPECT_EQ (panel->getWidth(), 1296);
    }

    // The upper limit itself is still accepted.
    panel->setScaleFactor (8.0f);
    EXPECT_EQ (panel->getTransform(), juce::AffineTransform::scale (8.0f));
}

TEST_F (PanelTest, LoadsEachPictureByItsIdentifier)
{
    // An unknown identifier yields a null data pointer, which is also how the test detects absent
    // artwork below.
    EXPECT_EQ (findEmbeddedPicture (100).data, nullptr);
    EXPECT_EQ (findEmbeddedPicture (116).data, nullptr);

    // One missing picture is taken to mean that none were embedded, which leaves the size checks
    // below with nothing to measure.
    if (findEmbeddedPicture (101).data == nullptr)
    {
        // Without embedded artwork every element stays blank and nothing else changes.
        EXPECT_FALSE (panel->backgroundImage.isValid());
        EXPECT_FALSE (panel->smallKnobImage.isValid());
        return;
    }

    // A pointer to member lets one loop visit differently named image fields. The expected size is
    // printed on failure because the member itself has no printable name.
    struct Case { juce::Image Panel::* member; int width, height; };
    const Case cases[] {
        { &Panel::backgroundImage,   1152, 600 },
        { &Panel::knobImage,         1185, 1192 },
        { &Panel::switchOffImage,    172,  204 },
        { &Panel::monoToggleImage,   830,  532 },
        { &Panel::stereoToggleImage, 830,  532 },
        { &Panel::switchOnImage,     172,  204 },
        { &Panel::textureStripImage, 712,  1440 },
        { &Panel::shaperStripImage,  640,  760 },
        { &Panel::duovoxIconStrip,   380,  2508 },
        { &Panel::blazzerIconStrip,  420,  3000 },
        { &Panel::drifterIconStrip,  360,  1936 },
        { &Panel::bitgnawIconStrip,  330,  2200 },
        { &Panel::foggoIconStrip,    440,  2200 },
    };

    for (const auto& c : cases)
    {
        const auto& image = (*panel).*(c.member);
        EXPECT_EQ (image.getWidth(), c.width) << c.width << " x " << c.height;
        EXPECT_EQ (image.getHeight(), c.height) << c.width << " x " << c.height;
    }

    // The small knob is 96 by 96 while the knob picture is 1185 by 1192. Without an alpha channel
    // it would draw as an opaque square.
    EXPECT_EQ (panel->smallKnobImage.getBounds(), juce::Rectangle<int> (96, 96));
    EXPECT_TRUE (panel->smallKnobImage.hasAlphaChannel());
}

TEST_F (PanelTest, KnobSpotsCoverEveryKnobParameterOnceInLayoutOrder)
{
    // The set below swallows duplicates, so this count is what catches a spot listed twice on top
    // of a complete set.
    ASSERT_EQ (panel->knobSpots.size(), 38);
    EXPECT_EQ (panel->knobSpots.getFirst().parameterIndex, duovoxMix);
    EXPECT_EQ (panel->knobSpots.getLast().parameterIndex, ParameterIndex::output);

    std::set<int> indices;
    for (const auto& spot : panel->knobSpots)
        indices.insert (spot.parameterIndex);

    std::set<int> expected;
    // Below fxAmount the parameters come in blocks of parametersPerModule whose first entry has no
    // knob spot. From fxAmount up to mono each index has one, so the remainder must not exclude
    // anything there.
    for (int index = 0; index < ParameterIndex::mono; ++index)
        if (index % ParameterIndex::parametersPerModule != 0 || index >= ParameterIndex::fxAmount)
            expected.insert (index);

    EXPECT_EQ (indices, expected);

    // Spots run five to a module, MIX before the four others, so 5 * bitgnaw + 4 is that module's
    // last spot and holds knob 3, counted from 0.
    const auto& bitgnawKnob4 = panel->knobSpots[5 * bitgnaw + 4];
    EXPECT_EQ (bitgnawKnob4.parameterIndex, ParameterIndex::knob (bitgnaw, 3));
    EXPECT_EQ (juce::Point<int> (bitgnawKnob4.centreX, bitgnawKnob4.centreY), juce::Point<int> (949, 388));
    EXPECT_EQ (bitgnawKnob4.radius, 23);
}

TEST_F (PanelTest, KnobHitAreaReachesRadiusPlusTwo)
{
    struct Case { int x, y, expected; };
    // A hit needs the distance from the centre, truncated to a whole number, to be at most radius
    // + 2; -1 means no knob. The output knob is hit at 22 and missed at 23, which fits a radius of
    // 20.
    const Case cases[] {
        { 105 + 56, 197, duovoxMix },          // MIX knob, radius 54: exactly 56 away
        { 105 + 57, 197, -1 },
        { 105, 197 - 56, duovoxMix },
        { 65 - 25, 310, duovoxWidth },         // module knob, radius 23
        { 65 - 26, 310, -1 },
        { 65 + 18, 310 + 18, duovoxWidth },    // 25.46 truncates to 25
        { 65 + 19, 310 + 18, -1 },             // 26.17 truncates to 26
        { 318, 554 + 22, ParameterIndex::output },
        { 318, 554 + 23, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (panel->hitTestKnob ({ c.x, c.y }), c.expected) << c.x << ", " << c.y;
}

TEST_F (PanelTest, HoverFollowsTheMouseAndFeedsTheReadoutAtTheNextTick)
{
    juce::Image canvas (juce::Image::ARGB, panel->getWidth(), panel->getHeight(), true);

    // The mouse event sets the hover index at once, while the text waits for the tick and the
    // paint below.
    panel->mouseMove (eventAt (pixelAt (271, 197), {}));
    EXPECT_EQ (panel->hoverIndex, ParameterIndex::mix (noise));
    {
        // refreshFrame stands in for the timer tick and goes before the paint. The Graphics object
        // ends with the block, before the next pass opens the same canvas.
        panel->refreshFrame();
        juce::Graphics g (canvas);
        panel->paintEntireComponent (g, true);
    }
    EXPECT_EQ (panel->readoutText, "NOISE MIX  50.00");

    // While a knob is dragged the readout shows it, whatever the hover says.
    pressAt (105, 197);
    {
        // No mouseMove came before this press, so the text has to follow the pressed knob and not
        // the NOISE knob that was hovered last.
        panel->refreshFrame();
        juce::Graphics g (canvas);
        panel->paintEntireComponent (g, true);
    }
    EXPECT_TRUE (panel->readoutText.startsWith ("DUOVOX MIX  "));
    panel->mouseUp (eventAt (pixelAt (105, 197), {}));

    // The drag has already ended; with neither drag nor hover there is no parameter to name, and
    // the readout goes blank.
    panel->mouseExit (eventAt (pixelAt (271, 197), {}));
    EXPECT_EQ (panel->hoverIndex, -1);
    {
        panel->refreshFrame();
        juce::Graphics g (canvas);
        panel->paintEntireComponent (g, true);
    }
    EXPECT_TRUE (panel->readoutText.isEmpty());
}

TEST_F (PanelTest, PressAndReleaseWithoutMovementLeavesAnEmptyGesture)
{
    // 0.3 differs from the default of 0.5, so a press that moved or reset the knob would be
    // noticed. The recorder is built afterwards to keep this change out of its log.
    setValue (duovoxMix, 0.3f);
    GestureRecorder recorder (processor);

    clickAt (105, 197);

    EXPECT_EQ (recorder.kindsFor (duovoxMix), (std::vector<GestureEvent::Kind> { GestureEvent::begin, GestureEvent::end }));
    // The total is two events as well, so the click touched no other parameter.
    EXPECT_EQ (recorder.events.size(), 2u);
    EXPECT_FLOAT_EQ (valueOf (duovoxMix), 0.3f);
    EXPECT_EQ (panel->dragIndex, -1);
}

TEST_F (PanelTest, DragMeasuresFromThePressWithOvershootAndShift)
{
    // dy is the whole travel since the press, not the distance from the previous step. Upward
    // travel is negative and raises the value.
    struct Step { float dy; bool shift; float expected; };
    // The result is 0.5 - dy / 180, or 0.5 - dy / 1200 with Shift, limited to 0 to 1. At -270 that
    // is 2.0 and at -180 it is 1.5, so both give 1.0; adding steps onto the limited value would
    // have come back to 0.5 at the second.
    const Step steps[] {
        { -45.0f,  false, 0.75f },
        { -90.0f,  false, 1.0f },
        { -270.0f, false, 1.0f },     // overshoot past the top end
        { -180.0f, false, 1.0f },     // 90 back down is still beyond the end
        { -80.0f,  false, 0.5f + 80.0f / 180.0f },
        { -80.0f,  true,  0.5f + 80.0f / 1200.0f },   // Shift rescales the whole travel
        { -120.0f, true,  0.6f },
        { 120.0f,  true,  0.4f },
        { 400.0f,  false, 0.0f },
    };

    GestureRecorder recorder (processor);
    pressAt (105, 197);
    ASSERT_EQ (panel->dragIndex, duovoxMix);
    EXPECT_FLOAT_EQ (panel->dragStartValue, 0.5f);

    for (const auto& step : steps)
    {
        dragMixBy (step.dy, step.shift);
        EXPECT_NEAR (valueOf (duovoxMix), step.expected, 1.0e-4f) << step.dy << (step.shift ? " with Shift" : "");
    }

    panel->mouseUp (eventAt (pixelAt (105, 197), {}));
    EXPECT_EQ (panel->dragIndex, -1);

    const auto kinds = recorder.kindsFor (duovoxMix);
    // The exact number of value events is left open, since the test does not settle whether a step
    // that stays at the end of the range notifies again.
    ASSERT_GE (kinds.size(), 3u);
    EXPECT_EQ (kinds.front(), GestureEvent::begin);
    EXPECT_EQ (kinds.back(), GestureEvent::end);
    EXPECT_EQ (std::count (kinds.begin(), kinds.end(), GestureEvent::begin), 1);
    EXPECT_EQ (std::count (kinds.begin(), kinds.end(), GestureEvent::end), 1);

    // With no knob pressed a drag does nothing.
    recorder.events.clear();
    dragMixBy (-50.0f);
    EXPECT_TRUE (recorder.events.empty());
}

TEST_F (PanelTest, ClosingTheEditorMidDragEndsTheGesture)
{
    GestureRecorder recorder (processor);
    pressAt (105, 197);
    dragMixBy (-30.0f);

    // Destroys the panel with the knob still held. A host that saw the begin must also see an end,
    // or it may go on treating the parameter as touched.
    panel.reset();

    const auto kinds = recorder.kindsFor (duovoxMix);
    ASSERT_FALSE (kinds.empty());
    EXPECT_EQ (kinds.front(), GestureEvent::begin);
    EXPECT_EQ (kinds.back(), GestureEvent::end);

    // A new editor starts with nothing hovered or dragged, showing the values as they are.
    panel = std::make_unique<Panel> (processor, presetFolder);
    EXPECT_EQ (panel->dragIndex, -1);
    EXPECT_EQ (panel->hoverIndex, -1);
    // The value belongs to the processor and outlives the editor: 0.5 + 30 / 180 = 0.6667.
    EXPECT_NEAR (valueOf (duovoxMix), 0.5f + 30.0f / 180.0f, 1.0e-4f);
}

TEST_F (PanelTest, DoubleClickResetsAKnobToItsDefaultOnly)
{
    setValue (duovoxWidth, 0.9f);
    setValue (ParameterIndex::onSwitch (duovox), 1.0f);
    GestureRecorder recorder (processor);

    // Calls the double-click handler alone, without the presses that precede it in live use, so
    // the recorded gesture is the reset's own.
    panel->mouseDoubleClick (eventAt (pixelAt (65, 310), juce::ModifierKeys::leftButtonModifier, {}, 2));
    EXPECT_FLOAT_EQ (valueOf (duovoxWidth), 0.5f);
    EXPECT_EQ (recorder.kindsFor (duovoxWidth), singleChange);

    recorder.events.clear();
    // This point lies on the DUOVOX ON switch, which spans x 37 to 79 and y 86 to 136. The handler
    // must neither toggle it nor return it to a default.
    panel->mouseDoubleClick (eventAt (pixelAt (50, 100), juce::ModifierKeys::leftButtonModifier, {}, 2));
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_FLOAT_EQ (valueOf (ParameterIndex::onSwitch (duovox)), 1.0f);
}

TEST_F (PanelTest, WheelStepsAKnobAndClamps)
{
    struct Case { float start, deltaY; bool shift; float expected; };
    // One unit of deltaY moves the value by 0.12, or by 0.015 with Shift. Half a unit up from 0.5
    // gives 0.56, and one unit up from 0.95 would give 1.07 and stops at 1.0.
    const Case cases[] {
        { 0.5f,  0.5f,  false, 0.56f },
        { 0.5f,  -1.0f, false, 0.38f },
        { 0.5f,  1.0f,  true,  0.515f },
        { 0.95f, 1.0f,  false, 1.0f },
        { 0.05f, -1.0f, false, 0.0f },
    };

    for (const auto& c : cases)
    {
        setValue (duovoxMix, c.start);
        // Built after setValue and once per case, so the log holds just the wheel step, which is a
        // complete gesture in itself.
        GestureRecorder recorder (processor);
        juce::MouseWheelDetails wheel { 0.0f, c.deltaY, false, false, false };
        panel->mouseWheelMove (eventAt (pixelAt (105, 197), c.shift ? juce::ModifierKeys::shiftModifier : 0), wheel);

        EXPECT_NEAR (valueOf (duovoxMix), c.expected, 1.0e-4f) << c.start << " + " << c.deltaY;
        EXPECT_EQ (recorder.kindsFor (duovoxMix), singleChange);
    }

    GestureRecorder recorder (processor);
    // This point is over the MONO toggle and no knob, so the wheel has nothing to turn.
    panel->mouseWheelMove (eventAt (pixelAt (600, 20), {}), { 0.0f, 1.0f, false, false, false });
    EXPECT_TRUE (recorder.events.empty());
}

TEST_F (PanelTest, OnSwitchesToggleInsideTheirRectangleOnly)
{
    struct Case { int column, x, y; bool hits; };
    // The left and top edges count as hits, while left + 43 and y 137 do not, which makes the area
    // 43 by 51 design units.
    const Case cases[] {
        { foggo,   onSwitchLeft[foggo],       86,  true },
        { foggo,   onSwitchLeft[foggo] + 42,  136, true },
        { foggo,   onSwitchLeft[foggo] + 43,  100, false },   // right edge excluded
        { foggo,   onSwitchLeft[foggo],       137, false },   // bottom edge excluded
        { blazzer, onSwitchLeft[blazzer] - 1, 100, false },
        { duovox,  onSwitchLeft[duovox] + 20, 110, true },
    };

    for (const auto& c : cases)
    {
        const int index = ParameterIndex::onSwitch (c.column);
        setValue (index, 0.0f);
        GestureRecorder recorder (processor);

        clickAt (static_cast<float> (c.x), static_cast<float> (c.y));

        EXPECT_EQ (valueOf (index), c.hits ? 1.0f : 0.0f) << c.x << ", " << c.y;
        EXPECT_EQ (recorder.kindsFor (index), c.hits ? singleChange : std::vector<GestureEvent::Kind> {});
    }

    // The last case left this switch on, so a second click proves that clicking toggles and does
    // not merely switch on.
    clickAt (static_cast<float> (onSwitchLeft[duovox] + 20), 110);
    EXPECT_EQ (valueOf (ParameterIndex::onSwitch (duovox)), 0.0f);
}

TEST_F (PanelTest, SelectorArrowsStepAndWrapAround)
{
    struct Case { int index, startRow, choices, x, y, expectedRow; };
    // The texture selector starts at x 189: columns 0 to 41 step back, 42 to 113 are the name, and
    // from 114 on a click steps forward. With 10 rows, stepping forward from 9 gives 0 and
    // stepping back from 0 gives 9.
    const Case cases[] {
        { ParameterIndex::texture, 9, 10, 189 + 155, 480, 0 },   // "Air", right arrow: "Vinyl"
        { ParameterIndex::texture, 0, 10, 189,       480, 9 },
        { ParameterIndex::texture, 4, 10, 189 + 41,  470, 3 },   // last column of the left arrow
        { ParameterIndex::texture, 4, 10, 189 + 42,  470, 4 },   // the name: no change
        { ParameterIndex::texture, 4, 10, 189 + 114, 470, 5 },   // first column of the right arrow
        { ParameterIndex::shaper,  0, 5,  690,       480, 4 },   // "Soft clip", left arrow: "Sine"
        { ParameterIndex::shaper,  4, 5,  820,       480, 0 },
        { ParameterIndex::shaper,  2, 5,  756,       480, 2 },
    };

    for (const auto& c : cases)
    {
        // A row is stored as row / (choices - 1). Row 4 of 10 becomes 4 / 9 = 0.444, and rounding
        // 0.444 * 9 below gives 4 again.
        setValue (c.index, static_cast<float> (c.startRow) / static_cast<float> (c.choices - 1));
        GestureRecorder recorder (processor);

        clickAt (static_cast<float> (c.x), static_cast<float> (c.y));

        const int row = juce::roundToInt (valueOf (c.index) * static_cast<float> (c.choices - 1));
        EXPECT_EQ (row, c.expectedRow) << c.index << " at " << c.x;
        const bool changes = c.startRow != c.expectedRow;
        EXPECT_EQ (recorder.kindsFor (c.index), changes ? singleChange : std::vector<GestureEvent::Kind> {});
        // A full gesture is three events, so the total shows that no other parameter changed along
        // with the selector.
        EXPECT_EQ (recorder.events.size(), changes ? 3u : 0u);
    }

    // Repeats the wrap through the displayed text, which ties row 0 to its name.
    setValue (ParameterIndex::texture, 1.0f);
    clickAt (189 + 155, 480);
    EXPECT_EQ (processor.parameters.getParameter ("TEXTURE")->getCurrentValueAsText(), "Vinyl");
}

TEST_F (PanelTest, OnlyThePresetBarFiltersMouseButtons)
{
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const auto leftAndRight = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::rightButtonModifier);

    GestureRecorder recorder (processor);
    clickAt (800, 30, right);
    // Having the left button down as well does not help: the right button is enough to make the
    // bar ignore the press.
    clickAt (690, 30, leftAndRight);
    clickAt (1102, 59, right);
    clickAt (800, 56);                 // below the bar, above the panel: nothing there
    EXPECT_TRUE (recorder.events.empty());

    // The MONO toggle area spans x 479 to 659 above y 60, for any button.
    struct Case { int x, y; juce::ModifierKeys mods; bool switches; };
    const Case cases[] {
        { 500, 30, right, true },
        { 479, 0,  juce::ModifierKeys::leftButtonModifier, true },
        { 659, 59, juce::ModifierKeys::middleButtonModifier, true },
        { 478, 30, juce::ModifierKeys::leftButtonModifier, false },
        { 560, 60, juce::ModifierKeys::leftButtonModifier, false },
    };

    for (const auto& c : cases)
    {
        setValue (ParameterIndex::mono, 0.0f);
        // The recorder is already listening, so the reset to 0 has just been logged as a value
        // event and must be removed before the click.
        recorder.events.clear();
        clickAt (static_cast<float> (c.x), static_cast<float> (c.y), c.mods);
        EXPECT_EQ (valueOf (ParameterIndex::mono), c.switches ? 1.0f : 0.0f) << c.x << ", " << c.y;
        EXPECT_EQ (recorder.kindsFor (ParameterIndex::mono), c.switches ? singleChange : std::vector<GestureEvent::Kind> {});
    }

    // Everywhere else a right press acts like a left one, on a knob too.
    pressAt (105, 197, right);
    EXPECT_EQ (panel->dragIndex, duovoxMix);
    panel->mouseUp (eventAt (pixelAt (105, 197), {}));
}

TEST_F (PanelTest, RendersTheWholeEditor)
{
    setValue (duovoxMix, 1.0f);
    setValue (ParameterIndex::onSwitch (foggo), 1.0f);
    setValue (ParameterIndex::mono, 1.0f);
    // Row 5 of the 10 textures, away from both ends of the list.
    setValue (ParameterIndex::texture, 5.0f / 9.0f);
    panel->mouseMove (eventAt (pixelAt (105, 197), {}));
    // Lets the panel take in the new values and the hover before the snapshot, as a timer tick
    // would.
    panel->refreshFrame();

    const auto snapshot = panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f);
    ASSERT_EQ (snapshot.getWidth(), 1296);
    ASSERT_EQ (snapshot.getHeight(), 648);

    // The readout and the preset bar always render, pictures or not: their screens are dark red.
    const auto readoutCentre = snapshot.getPixelAt (juce::roundToInt (317 * 1.125f), juce::roundToInt (35 * 1.08f));
    EXPECT_GT (readoutCentre.getAlpha(), 200);
    EXPECT_EQ (panel->presetBarText, "Init Preset");

    saveArtefact (snapshot, "panel.png");
}
