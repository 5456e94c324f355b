/*
 * Clicks on the preset bar at chosen design points and checks what follows: a changed preset name,
 * an opened menu or an opened file chooser. A helper returns the panel to Init Preset and empties
 * the fixture's records before it clicks, so one case cannot affect the next, and hands back the
 * outcome as one value. Further tests cover the zone edges, the replacement of an open chooser and
 * the name shown after a tick.
 */
#include "PresetFixture.h"

using preset_test::PresetFixture;

namespace
{
    class PresetBarClicks : public PresetFixture
    {
    protected:
        void pressAt (int designX, int designY, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
        {
            // The cast comes first so that the scaling runs in floating point: x 690 becomes
            // 776.25. Dropping the fraction could move a click on an edge column into its
            // neighbour.
            const juce::Point<float> position { static_cast<float> (designX) * Panel::editorWidth / Panel::designWidth,
                                                static_cast<float> (designY) * Panel::editorHeight / Panel::designHeight };
            const auto now = juce::Time::getCurrentTime();
            const juce::MouseEvent event { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                           juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                           panel.get(), panel.get(), now, position, now, 1, false };
            // One event serves as press and release, with the same position and buttons, so this
            // is a click without travel.
            panel->mouseDown (event);
            panel->mouseUp (event);
        }

        // What a click did: the preset name afterwards, whether the menu opened, and the flags of
        // the chooser it opened (0 for none).
        struct Outcome
        {
            juce::String name;
            bool menuOpened;
            int chooserFlags;
        };

        Outcome clickFromInitPreset (int designX, int designY, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
        {
            // Loading comes before the clearing, so anything it might record is dropped too and
            // the outcome shows the click's effect alone.
            panel->loadPreset ("Init Preset");
            openedMenus.clear();
            openedChoosers.clear();
            pressAt (designX, designY, mods);
            // 0 stands for no chooser and differs from both flag values expected below. If several
            // were opened, the last one counts.
            return { processor.currentPresetName, ! openedMenus.empty(), openedChoosers.empty() ? 0 : openedChoosers.back().flags };
        }
    };

    // The two values differ, so an outcome also tells which of the two icons acted.
    constexpr int importFlags = 5;
    constexpr int exportFlags = 134;
}

TEST_F (PresetBarClicks, ZonesSplitTheBarAtTheirEdges)
{
    struct Case { int x; PresetBarZone zone; };
    // Zones meet without a gap: 704 is still previous and 705 is already name. The lookup takes x
    // alone, so the rows have to be covered by the click tests below.
    const Case cases[] {
        { 660, PresetBarZone::previous },   { 704, PresetBarZone::previous },
        { 705, PresetBarZone::name },       { 909, PresetBarZone::name },
        { 910, PresetBarZone::next },       { 955, PresetBarZone::next },
        { 956, PresetBarZone::importIcon }, { 1029, PresetBarZone::importIcon },
        { 1030, PresetBarZone::exportIcon }, { 1102, PresetBarZone::exportIcon },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Panel::presetBarZoneAt (c.x), c.zone) << c.x;
}

TEST_F (PresetBarClicks, LeftClicksStepOpenTheMenuOrOpenAChooser)
{
    struct Case { int x, y; const char* name; bool menuOpened; int chooserFlags; };
    // Stepping wraps around through Init Preset: one step back from it gives preset 15 and one
    // step forward gives 01. Rows 17 and 54 are the outermost ones that still react.
    const Case cases[] {
        { 690, 30, "15: Afterimage", false, 0 },
        { 930, 30, "01: Velvet Double", false, 0 },
        { 800, 30, "Init Preset", true, 0 },
        { 1000, 30, "Init Preset", false, importFlags },
        { 1050, 30, "Init Preset", false, exportFlags },
        { 690, 17, "15: Afterimage", false, 0 },
        { 690, 54, "15: Afterimage", false, 0 },
        { 1102, 54, "Init Preset", false, exportFlags },
    };

    for (const auto& c : cases)
    {
        const auto outcome = clickFromInitPreset (c.x, c.y);
        EXPECT_EQ (outcome.name, c.name) << c.x << ", " << c.y;
        EXPECT_EQ (outcome.menuOpened, c.menuOpened) << c.x << ", " << c.y;
        EXPECT_EQ (outcome.chooserFlags, c.chooserFlags) << c.x << ", " << c.y;
    }
    // The list is not cleared between cases, so one check after the loop covers them all.
    EXPECT_TRUE (messages.isEmpty());
}

TEST_F (PresetBarClicks, ClicksOffTheBarOrWithTheRightButtonDoNothing)
{
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    struct Case { int x, y; juce::ModifierKeys mods; };
    // Rows 16 and 55 lie one past the rows that still react. The right button is tried once in
    // each of the five zones.
    const Case cases[] {
        { 800, 56, juce::ModifierKeys::leftButtonModifier },
        { 690, 55, juce::ModifierKeys::leftButtonModifier },
        { 690, 16, juce::ModifierKeys::leftButtonModifier },
        { 690, 30, right },
        { 800, 30, right },
        { 930, 30, right },
        { 1000, 30, right },
        { 1050, 30, right },
    };

    for (const auto& c : cases)
    {
        const auto outcome = clickFromInitPreset (c.x, c.y, c.mods);
        EXPECT_EQ (outcome.name, "Init Preset") << c.x << ", " << c.y;
        EXPECT_FALSE (outcome.menuOpened) << c.x << ", " << c.y;
        EXPECT_EQ (outcome.chooserFlags, 0) << c.x << ", " << c.y;
    }
}

TEST_F (PresetBarClicks, AnotherChooserReplacesTheOpenOne)
{
    panel->openPresetFileChooser (false);
    // Kept for comparing addresses and not dereferenced later, since opening the second chooser
    // may already have destroyed this one.
    const auto* first = panel->fileChooser.get();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (openedChoosers.back().chooser, first);

    panel->openPresetFileChooser (true);
    EXPECT_NE (panel->fileChooser.get(), nullptr);
    EXPECT_NE (panel->fileChooser.get(), first);
    // The recorded chooser and the one the panel holds must be the same object, so the replacement
    // is also the one that was opened.
    EXPECT_EQ (openedChoosers.back().chooser, panel->fileChooser.get());
}

TEST_F (PresetBarClicks, ShowsTheNewNameAtTheNextTick)
{
    juce::Image canvas (juce::Image::ARGB, Panel::editorWidth, Panel::editorHeight, true);
    const auto repaint = [&]
    {
        // The tick goes before the paint, because a name set by loadPreset reaches the bar's text
        // with the next tick and not at once.
        panel->refreshFrame();
        juce::Graphics g (canvas);
        panel->paintEntireComponent (g, false);
    };

    // Pins down the starting text, so the check after loadPreset proves a change.
    repaint();
    EXPECT_EQ (panel->presetBarText, "Init Preset");

    panel->loadPreset ("13: Air Corridor");
    repaint();
    EXPECT_EQ (panel->presetBarText, "13: Air Corridor");
}
