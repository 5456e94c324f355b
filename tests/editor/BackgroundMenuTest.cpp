/*
 * Sends synthetic mouse presses to a Panel and checks which menu they open, what the menu lists
 * and what a choice changes. The fixture replaces the panel's menu launcher with one that stores
 * the menu and its completion, so a test first presses, then reads the stored items, then answers
 * through the completion or by calling backgroundMenuChosen with an id. One processor and one
 * temporary folder serve a whole test. The quality is therefore followed through the processor and
 * its saved state, and the zoom through a settings file that the next editor reads back.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

#include "editor/EditorSettings.h"
#include "editor/Panel.h"
#include "editor/PanelMenu.h"
#include "processor/Orvik.h"
#include "presets/PresetDocument.h"

// The menu a right-click on the panel's background opens: the zoom, for hosts that pass no scale of their own,
// the quality setting and the user guide.
namespace
{
    // The three escaped bytes are the UTF-8 form of the ellipsis character. CharPointer_UTF8 is
    // needed because a juce::String built from a plain char pointer expects ASCII.
    const juce::String userGuideItemText (juce::CharPointer_UTF8 ("User Guide\xe2\x80\xa6"));

    // GoogleTest builds a new fixture for each test, so zoom, quality and files start afresh every
    // time. Panels are locals of the test bodies and are gone before the fixture's processor is
    // destroyed.
    class Zoom : public ::testing::Test
    {
    protected:
        // Deletes whatever the test left under root, including the folder that one test puts in
        // place of the settings file.
        ~Zoom() override { root.deleteRecursively(); }

        // The panel is told only the preset folder. The tests expect it to keep its settings in
        // Editor.settings beside that folder, which is why both paths share one root.
        std::unique_ptr<Panel> openEditor()
        {
            auto panel = std::make_unique<Panel> (processor, presetFolder);
            // Keeps the menu instead of showing it, so no window or user is needed. Menu and
            // completion stay until the next press overwrites them, which lets a test call one
            // completion several times. The lambda holds the fixture's address, so a panel must
            // not outlive the fixture.
            panel->backgroundMenuLauncher = [this] (juce::PopupMenu menu, std::function<void (int)> completion)
            {
                shownMenu = std::move (menu);
                menuCompletion = std::move (completion);
            };
            return panel;
        }

        // Clicks at a point given in design coordinates, scaled to the editor's own size. With the
        // factors 1.125 and 1.08 that EditorLifetimeTest.cpp uses, { 520, 420 } becomes { 585,
        // 453.6 }.
        void pressAt (Panel& panel, juce::Point<int> designPoint, juce::ModifierKeys mods)
        {
            // The cast makes the product a float before the division; with integers alone the
            // scaled position would lose its fraction.
            const juce::Point<float> position { designPoint.x * (float) Panel::editorWidth / Panel::designWidth,
                                                designPoint.y * (float) Panel::editorHeight / Panel::designHeight };
            const auto now = juce::Time::getCurrentTime();
            panel.mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                               juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                               &panel, &panel, now, position, now, 1, false });
            // The release carries no modifiers, so the panel can tell the right button only from
            // the press before it. Position and time equal those of the press, and the event is
            // marked as not dragged.
            panel.mouseUp ({ juce::Desktop::getInstance().getMainMouseSource(), position, {},
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &panel, &panel, now, position, now, 1, false });
        }

        // Flattens the stored menu to one string per entry, so order, separators and ticks can be
        // compared in one go. A menu must have been stored first, because an empty optional must
        // not be dereferenced.
        juce::StringArray menuTexts() const
        {
            juce::StringArray texts;
            // The iterator starts before the first item, so next() has to succeed before getItem()
            // is used.
            for (juce::PopupMenu::MenuItemIterator item (*shownMenu); item.next();)
                texts.add (item.getItem().isSeparator ? juce::String ("----")
                                                      : item.getItem().text + (item.getItem().isTicked ? " (ticked)" : ""));
            return texts;
        }

        // The id of the shown menu's item with this text, or 0.
        int itemId (const juce::String& text) const
        {
            // JUCE reports 0 for a dismissed menu, so no real item can have that id. A text that
            // is not found would act like a dismissal if passed on, which is why several tests
            // assert that the id is not 0.
            for (juce::PopupMenu::MenuItemIterator item (*shownMenu); item.next();)
                if (item.getItem().text == text)
                    return item.getItem().itemID;
            return 0;
        }

        // createTempFile only picks an unused name and creates nothing on disk. The next two
        // members are built from root, so it must be declared before them.
        const juce::File root = juce::File::createTempFile ("zoom");
        const juce::File presetFolder = root.getChildFile ("Presets");
        const juce::File settingsFile = root.getChildFile ("Editor.settings");
        Orvik processor;
        // Optional, so that a press that opened nothing can be told from one that opened a menu.
        std::optional<juce::PopupMenu> shownMenu;
        std::function<void (int)> menuCompletion;
    };

    const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    // The quality settings, on the zoom's editor and recorded menu.
    class BackgroundMenu : public Zoom {};

    // Counts what the processor tells its host that is not a parameter: the quality lives in the project's
    // state, which a host saves only when it learns that the state changed.
    struct HostNotes : juce::AudioProcessorListener
    {
        // Listens for as long as the object lives. The processor is held by reference and must
        // still exist when the destructor unregisters.
        explicit HostNotes (juce::AudioProcessor& processorToWatch) : processor (processorToWatch) { processor.addListener (this); }
        ~HostNotes() override { processor.removeListener (this); }
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        // Counts only calls that carry the non-parameter flag. A latency change comes through the
        // same callback with a flag of its own and adds nothing here.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            stateChanges += details.nonParameterStateChanged ? 1 : 0;
        }
        juce::AudioProcessor& processor;
        int stateChanges = 0;
    };
}

// The same point { 520, 420 } is clicked with the left and with the right button, so the button
// alone decides there. The other rows keep the right button and vary the place.
TEST_F (Zoom, ARightClickOnTheBackgroundAloneOpensTheMenu)
{
    auto panel = openEditor();

    const struct
    {
        const char* where;
        juce::Point<int> designPoint;
        juce::ModifierKeys mods;
        bool opens;
    } clicks[] {
        { "left click on the background",   { 520, 420 }, juce::ModifierKeys::leftButtonModifier, false },
        { "right click on a MIX knob",      { 105, 197 }, rightButton, false },
        { "right click on an on switch",    { 50, 100 },  rightButton, false },
        { "right click on the preset bar",  { 800, 35 },  rightButton, false },
        { "right click on a selector",      { 200, 480 }, rightButton, false },
        { "right click on the mono toggle", { 560, 30 },  rightButton, false },
        { "right click between the knobs",  { 520, 420 }, rightButton, true },
        { "right click on the top strip",   { 100, 30 },  rightButton, true },
        { "right click on the scope",       { 900, 550 }, rightButton, true },
    };

    for (const auto& click : clicks)
    {
        SCOPED_TRACE (click.where);
        // Forgets the menu of the row before, which would otherwise count as opened by this click.
        shownMenu.reset();
        pressAt (*panel, click.designPoint, click.mods);
        EXPECT_EQ (shownMenu.has_value(), click.opens);
    }

    // The last row of the table opens a menu, so one is still stored here; a row that opens
    // nothing must not be put at the end.
    ASSERT_TRUE (shownMenu.has_value());
    // With no settings file and a fresh processor, the ticks stand at 100 % and Standard.
    juce::StringArray expected { "Zoom 100 % (ticked)", "Zoom 125 %", "Zoom 150 %", "Zoom 175 %", "Zoom 200 %", "Zoom 250 %",
                                 "Zoom 300 %", "----", "Standard (ticked)", "HQ", "HQ when rendering", "----" };
    expected.add (userGuideItemText);
    EXPECT_EQ (menuTexts(), expected);
}

TEST_F (Zoom, AChoiceResizesTheEditorAndOpensTheNextAtIt)
{
    auto panel = openEditor();
    panel->setScaleFactor (1.5f);   // the host's own scale, which the zoom multiplies

    pressAt (*panel, { 520, 420 }, rightButton);
    ASSERT_TRUE (menuCompletion != nullptr);
    // Zoom ids count from 1 in menu order: 100, 125, 150, 175 and then 200 % as the fifth.
    menuCompletion (5);   // "Zoom 200 %"

    EXPECT_EQ (panel->getZoomPercent(), 200);
    // The host's 1.5 times the zoom's 2.0 gives 3.0.
    EXPECT_EQ (panel->getTransform(), juce::AffineTransform::scale (3.0f));
    EXPECT_EQ (panel->getWidth(), Panel::editorWidth);   // the logical size never changes
    // Read while the panel is still open, so the choice must be saved at once and not only when
    // the editor closes.
    EXPECT_EQ (editorSettings::readZoomPercent (settingsFile), 200);

    menuCompletion (0);   // the menu dismissed: nothing changes
    EXPECT_EQ (panel->getZoomPercent(), 200);

    panel.reset();
    auto next = openEditor();
    EXPECT_EQ (next->getZoomPercent(), 200);
    // The new panel was given no host scale, so the zoom of 2.0 stands alone.
    EXPECT_EQ (next->getTransform(), juce::AffineTransform::scale (2.0f));

    pressAt (*next, { 520, 420 }, rightButton);
    EXPECT_TRUE (menuTexts().contains ("Zoom 200 % (ticked)"));

    // The zoom belongs to the user, not to the project.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    EXPECT_FALSE (state.toString().contains ("zoom"));
}

TEST_F (Zoom, ASettingsFileThatIsMissingDamagedOrStrangeMeansOneHundredPercent)
{
    const struct
    {
        const char* what;
        // No value means that no file is written, while an empty string writes a file without
        // content.
        std::optional<juce::String> content;
        int zoom;
    } files[] {
        { "no file",             std::nullopt, 100 },
        { "empty",               "", 100 },
        { "not XML",             "\x01\x02 garbage <<<", 100 },
        { "another XML",         "<?xml version=\"1.0\"?><SOMETHING zoomPercent=\"200\"/>", 100 },
        { "a zoom not offered",  "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"zoomPercent\" val=\"123\"/></PROPERTIES>", 100 },
        { "a negative zoom",     "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"zoomPercent\" val=\"-200\"/></PROPERTIES>", 100 },
        { "a zoom with a tail",  "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"zoomPercent\" val=\"200x\"/></PROPERTIES>", 100 },
        { "a zoom offered",      "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"zoomPercent\" val=\"250\"/></PROPERTIES>", 250 },
    };

    // Each damaged or foreign content must fall back to 100 %. The value "200x" checks that the
    // whole text is judged, since a lenient conversion such as getIntValue would read it as 200.
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.what);
        // The folder does not exist before the first row, because root is only a name until now;
        // on later rows the call changes nothing.
        root.createDirectory();
        settingsFile.deleteFile();
        if (file.content)
        {
            ASSERT_TRUE (settingsFile.replaceWithText (*file.content));
        }

        auto panel = openEditor();
        EXPECT_EQ (panel->getZoomPercent(), file.zoom);
        EXPECT_EQ (panel->getTransform(), juce::AffineTransform::scale (file.zoom / 100.0f));
    }

    // Where the file cannot be written (a folder stands in its place) the zoom still applies to the editor.
    settingsFile.deleteFile();
    // The file is deleted just before, as a folder cannot be created where a file of that name
    // stands.
    ASSERT_TRUE (settingsFile.createDirectory());
    auto panel = openEditor();
    EXPECT_EQ (panel->getZoomPercent(), 100);
    pressAt (*panel, { 520, 420 }, rightButton);
    // Id 3 is the third zoom, 150 %.
    menuCompletion (3);
    EXPECT_EQ (panel->getZoomPercent(), 150);
    // The failed save must leave the folder where it was.
    EXPECT_TRUE (settingsFile.isDirectory());
}

// One panel stays open while the processor's quality changes under it, so the tick has to be
// worked out afresh for each press.
TEST_F (BackgroundMenu, ListsTheQualitySettingsAfterTheZoomsWithThePresentOneTicked)
{
    const struct
    {
        Quality quality;
        juce::StringArray items;
    } cases[] {
        { Quality::standard,        { "Standard (ticked)", "HQ", "HQ when rendering" } },
        { Quality::hq,              { "Standard", "HQ (ticked)", "HQ when rendering" } },
        { Quality::hqWhenRendering, { "Standard", "HQ", "HQ when rendering (ticked)" } },
    };

    auto panel = openEditor();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (qualityName (c.quality));
        processor.setQuality (c.quality);   // as a restored project sets it, with the editor open
        shownMenu.reset();
        pressAt (*panel, { 520, 420 }, rightButton);
        ASSERT_TRUE (shownMenu.has_value());

        const auto texts = menuTexts();
        // The six further entries are a separator, three qualities, another separator and the user
        // guide.
        ASSERT_EQ (texts.size(), (int) editorSettings::zoomPercents.size() + 6);
        EXPECT_EQ (texts[0], "Zoom 100 % (ticked)");
        EXPECT_EQ (texts[(int) editorSettings::zoomPercents.size()], "----");
        juce::StringArray qualityItems;
        // Skips the zooms and their separator, then takes three entries; with seven zooms these
        // are indices 8 to 10.
        qualityItems.addArray (texts, (int) editorSettings::zoomPercents.size() + 1, 3);
        EXPECT_EQ (qualityItems, c.items);
    }
}

TEST_F (BackgroundMenu, ChoosingAQualitySetsTheProcessorsAndLeavesTheZoom)
{
    HostNotes host (processor);
    auto panel = openEditor();
    pressAt (*panel, { 520, 420 }, rightButton);
    ASSERT_TRUE (menuCompletion != nullptr);
    menuCompletion (itemId ("Zoom 150 %"));
    // A zoom other than the default makes it visible if a later quality choice resets it.
    ASSERT_EQ (panel->getZoomPercent(), 150);

    // A host playing in real time: "HQ when rendering" runs Standard there, with no latency.
    const struct
    {
        const char* item;
        Quality quality;
        int latency;
        juce::String savedAs;
    } choices[] {
        { "HQ",                Quality::hq,              Orvik::highQualityLatency, "quality=\"hq\"" },
        { "HQ when rendering", Quality::hqWhenRendering, 0,                         "quality=\"hq-when-rendering\"" },
        { "Standard",          Quality::standard,        0,                         "quality=\"standard\"" },
        { "HQ",                Quality::hq,              Orvik::highQualityLatency, "quality=\"hq\"" },
    };

    // Each row differs from the quality before it, starting from Standard, so each is a real
    // change and must give exactly one note. The list ends on HQ, which the checks after the loop
    // take as the setting in force.
    for (const auto& choice : choices)
    {
        SCOPED_TRACE (choice.item);
        const auto notesBefore = host.stateChanges;
        pressAt (*panel, { 520, 420 }, rightButton);
        // Looks the item up by its plain text; the " (ticked)" ending exists only in what
        // menuTexts returns.
        const int id = itemId (choice.item);
        ASSERT_NE (id, 0);
        panel->backgroundMenuChosen (id);

        EXPECT_EQ (processor.getQuality(), choice.quality);
        EXPECT_EQ (processor.getLatencySamples(), choice.latency);
        EXPECT_EQ (host.stateChanges, notesBefore + 1) << "the host learns that the project's state changed";
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        EXPECT_TRUE (parseStateBlock (state.getData(), (int) state.getSize())->toString().contains (choice.savedAs));

        EXPECT_EQ (panel->getZoomPercent(), 150);
        EXPECT_EQ (panel->getTransform(), juce::AffineTransform::scale (1.5f));
        EXPECT_EQ (editorSettings::readZoomPercent (settingsFile), 150);
    }

    // The setting already in force, a dismissed menu and ids the menu never holds change nothing.
    const auto notesBefore = host.stateChanges;
    // The last two ids lie just below and just above the range of quality ids, so both ends of the
    // range check are tried.
    for (const int id : { itemId ("HQ"), 0, -1, panelMenu::firstQualityItem - 1, panelMenu::firstQualityItem + qualityCount })
    {
        SCOPED_TRACE (id);
        panel->backgroundMenuChosen (id);
        EXPECT_EQ (processor.getQuality(), Quality::hq);
        EXPECT_EQ (panel->getZoomPercent(), 150);
    }
    EXPECT_EQ (host.stateChanges, notesBefore);

    // A zoom chosen afterwards leaves the quality as it is, and the quality never reaches the user's settings.
    panel->backgroundMenuChosen (itemId ("Zoom 250 %"));
    EXPECT_EQ (panel->getZoomPercent(), 250);
    EXPECT_EQ (panel->getTransform(), juce::AffineTransform::scale (2.5f));
    EXPECT_EQ (processor.getQuality(), Quality::hq);
    // The zoom of 250 % has just been saved, so the file is examined after a write made with HQ in
    // force.
    EXPECT_FALSE (settingsFile.loadFileAsString().containsIgnoreCase ("quality"));
    EXPECT_FALSE (settingsFile.loadFileAsString().containsIgnoreCase ("hq"));
}

TEST_F (BackgroundMenu, UserGuideOpensTheFirstGuideFoundOrSaysWhereItLooked)
{
    auto panel = openEditor();
    juce::Array<juce::File> opened;
    juce::StringArray messages;
    // Both hooks only record their calls, so the test opens no page and shows no message box.
    panel->userGuideOpener = [&] (const juce::File& guide) { opened.add (guide); };
    panel->userGuideMessageBox = [&] (const juce::String& text) { messages.add (text); };
    const auto packaged = root.getChildFile ("package/guide/index.html");
    const auto fromSource = root.getChildFile ("home/guide/index.html");
    // The order matters: the first of these files that exists is the one to open.
    panel->userGuideLocations = [=] { return juce::Array<juce::File> { packaged, fromSource }; };

    pressAt (*panel, { 520, 420 }, rightButton);
    ASSERT_TRUE (menuCompletion != nullptr);
    const int id = itemId (userGuideItemText);
    ASSERT_NE (id, 0);

    // None installed: the message names both places, and nothing opens.
    menuCompletion (id);
    EXPECT_TRUE (opened.isEmpty());
    ASSERT_EQ (messages.size(), 1);
    EXPECT_TRUE (messages[0].contains (packaged.getFullPathName())) << messages[0];
    EXPECT_TRUE (messages[0].contains (fromSource.getFullPathName())) << messages[0];

    // Installed from source: that page opens, and nothing is said.
    ASSERT_TRUE (fromSource.create());
    // The same completion is used again without a new press, so the panel must look for the guide
    // when the item is chosen and not when the menu opens.
    menuCompletion (id);
    EXPECT_EQ (opened, juce::Array<juce::File> { fromSource });
    EXPECT_EQ (messages.size(), 1);

    // The guide leaves the zoom and the quality as they are, and no other item opens it.
    EXPECT_EQ (panel->getZoomPercent(), 100);
    EXPECT_EQ (processor.getQuality(), Quality::standard);
    for (const auto& other : { "Zoom 150 %", "HQ" })
        panel->backgroundMenuChosen (itemId (other));
    // Still the one opening and the one message from the two guide choices above.
    EXPECT_EQ (opened.size(), 1);
    EXPECT_EQ (messages.size(), 1);
}
