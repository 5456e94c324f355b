/*
 * Covers stepping through the preset list, the entries of the preset menu and what each result of
 * the menu and the Save As dialog does. The fixture records menus and dialogs, and the tests call
 * their completions with a result number. In the menu, 1 saves, 2 opens the Save As dialog, 3
 * deletes, and 100 + position loads from the names listed when the menu opened. Many cases set the
 * current preset name directly, since stepping and the enabled state depend on that name.
 */
#include "PresetFixture.h"

#include <vector>

using preset_test::PresetFixture;

namespace
{
    using PresetMenu = PresetFixture;

    // A comparable copy of a menu item's relevant fields, so that whole menus can be checked with
    // one EXPECT_EQ.
    struct MenuEntry
    {
        int id;
        juce::String text;
        bool enabled;
        bool separator;

        bool operator== (const MenuEntry& other) const
        {
            return id == other.id && text == other.text && enabled == other.enabled && separator == other.separator;
        }
    };

    // GoogleTest finds this through the namespace of MenuEntry, so the two have to stay together.
    void PrintTo (const MenuEntry& entry, std::ostream* out)
    {
        *out << entry.id << " \"" << entry.text << "\"" << (entry.enabled ? "" : " disabled") << (entry.separator ? " separator" : "");
    }

    // Flattens the top level of a menu, checking along the way that no item is ticked or opens a
    // submenu.
    std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuEntry> entries;
        // next() has to succeed before getItem() may be called, so it serves as the loop
        // condition.
        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        {
            const auto& item = items.getItem();
            EXPECT_FALSE (item.isTicked) << item.text;
            EXPECT_EQ (item.subMenu, nullptr);
            entries.push_back ({ item.itemID, item.text, item.isEnabled, item.isSeparator });
        }
        return entries;
    }
}

TEST_F (PresetMenu, StepsThroughTheWholeListWithWrapAround)
{
    struct Case { const char* current; int step; const char* expected; };

    // With 16 names, stepping back from index 0 wraps to 15. An unknown name acts like index -1:
    // one step forward gives 0, and one step back gives -2, which wraps to 14, "14: Burnt Chrome".
    const Case withoutUserPresets[] {
        { "Init Preset", -1, "15: Afterimage" },
        { "15: Afterimage", 1, "Init Preset" },
        { "Init Preset", 1, "01: Velvet Double" },
        { "07: Snare Snap", -1, "06: Kick Foundry" },
        { "Gone", 1, "Init Preset" },
        { "Gone", -1, "14: Burnt Chrome" },
    };

    for (const auto& c : withoutUserPresets)
    {
        processor.currentPresetName = c.current;
        panel->stepPreset (c.step);
        EXPECT_EQ (processor.currentPresetName, c.expected) << c.current << " " << c.step;
    }

    addUserPreset ("Bass 10");
    addUserPreset ("Arp");
    // Two more names make 18, with "Arp" at 16 and "Bass 10" at 17. From an unknown name, -2 now
    // wraps to 16, which is "Arp".
    const Case withUserPresets[] {
        { "15: Afterimage", 1, "Arp" },
        { "Arp", 1, "Bass 10" },
        { "Bass 10", 1, "Init Preset" },
        { "Init Preset", -1, "Bass 10" },
        { "Gone", -1, "Arp" },
        { "Gone", 1, "Init Preset" },
    };

    for (const auto& c : withUserPresets)
    {
        processor.currentPresetName = c.current;
        panel->stepPreset (c.step);
        EXPECT_EQ (processor.currentPresetName, c.expected) << c.current << " " << c.step;
    }
    EXPECT_TRUE (messages.isEmpty());
}

TEST_F (PresetMenu, ListsEveryPresetThenTheCommandsEnabledOnlyForAUserPreset)
{
    addUserPreset ("Arp");
    const auto names = panel->getAllPresetNames();

    // Builds the expected menu from the same names. Save and Delete act on the current preset's
    // own file, so they are enabled only for a user preset, while Save As is always available.
    const auto expectedFor = [&names] (bool userPreset)
    {
        std::vector<MenuEntry> entries;
        for (int position = 0; position < names.size(); ++position)
            entries.push_back ({ 100 + position, names[position], true, false });
        // JUCE's separator is an item with id 0 and no text that still counts as enabled.
        entries.push_back ({ 0, {}, true, true });
        entries.push_back ({ 1, "Save", userPreset, false });
        entries.push_back ({ 2, "Save As...", true, false });
        entries.push_back ({ 3, "Delete user preset", userPreset, false });
        return entries;
    };

    // Reserved names are compared exactly: other letter case or a trailing blank is a user preset.
    struct Case { const char* current; bool userPreset; };
    // Only the name decides: "init preset" counts as a user preset although no such file exists
    // here.
    const Case cases[] {
        { "Init Preset", false },
        { "09: Pocket Sampler", false },
        { "Arp", true },
        { "init preset", true },
        { "09: Pocket Sampler ", true },
    };

    for (const auto& c : cases)
    {
        processor.currentPresetName = c.current;
        EXPECT_EQ (panel->isUserPreset(), c.userPreset) << c.current;
        EXPECT_EQ (entriesOf (panel->createPresetMenu (names)), expectedFor (c.userPreset)) << c.current;
    }
}

TEST_F (PresetMenu, AChosenEntryMeansItsPositionWhenTheMenuOpened)
{
    addUserPreset ("Arp", 11.0f);
    addUserPreset ("Bass", 22.0f);
    const auto namesWhenOpened = panel->getAllPresetNames();
    panel->showPresetMenu();
    ASSERT_EQ (openedMenus.size(), 1u);
    EXPECT_EQ (entriesOf (openedMenus[0].menu), entriesOf (panel->createPresetMenu (namesWhenOpened)));

    // A preset added while the menu is open shifts the live list but not the menu's.
    addUserPreset ("Aaa", 33.0f);
    // A copy, since the same completion is called several times below.
    const auto callback = openedMenus[0].completion;

    // Position 16 was "Arp" when the menu opened. In the live list it is now "Aaa", whose mix of
    // 33 would show the mistake.
    callback (100 + 16);
    EXPECT_EQ (processor.currentPresetName, "Arp");
    EXPECT_FLOAT_EQ (real ("DUOVOX MIX"), 11.0f);

    callback (100 + 2);
    EXPECT_EQ (processor.currentPresetName, "02: Dusty Needles");

    // Dismissed, out of range, or between the commands and the list: nothing happens.
    for (int result : { 0, 4, 99, 100 + namesWhenOpened.size(), -1 })
    {
        callback (result);
        EXPECT_EQ (processor.currentPresetName, "02: Dusty Needles") << result;
    }
    EXPECT_TRUE (messages.isEmpty());
}

TEST_F (PresetMenu, SaveWritesTheCurrentUserPresetAndDeleteRemovesIt)
{
    addUserPreset ("Arp", 11.0f);
    panel->loadPreset ("Arp");
    setReal ("DUOVOX MIX", 64.0f);

    // Result 1 writes to the current name at once, without opening the dialog.
    panel->presetMenuChosen (1, panel->getAllPresetNames());
    EXPECT_EQ (processor.currentPresetName, "Arp");
    EXPECT_DOUBLE_EQ (static_cast<double> (readPresetFile (userFile ("Arp"), processor)
                                               .getChildWithProperty ("id", "DUOVOX MIX")["value"]), 64.0);

    // A preset known only from its ".xml" file gains a ".kobuorvik" file, which wins from then on.
    writeText (userFile ("Old", ".xml"), R"(<ORVIK><PARAM id="DUOVOX MIX" value="5"/></ORVIK>)");
    panel->loadPreset ("Old");
    panel->presetMenuChosen (1, panel->getAllPresetNames());
    EXPECT_TRUE (userFile ("Old").existsAsFile());
    // Both files exist now, and the lookup prefers the new one.
    EXPECT_EQ (panel->resolveUserPresetFile ("Old"), userFile ("Old"));

    // Deletes the file that the save has just created; Init Preset then becomes current.
    panel->presetMenuChosen (3, panel->getAllPresetNames());
    EXPECT_FALSE (userFile ("Old").exists());
    EXPECT_EQ (processor.currentPresetName, "Init Preset");
    EXPECT_TRUE (messages.isEmpty());
}

TEST_F (PresetMenu, SaveAsSavesTheTypedNameExactlyOnlyWhenTheDialogEndsWithSave)
{
    panel->presetMenuChosen (2, panel->getAllPresetNames());
    ASSERT_EQ (openedDialogs.size(), 1u);
    const auto finishDialog = openedDialogs[0];

    // A result of 0 discards the typed text, so not even the library folder is created.
    finishDialog (0, "Cancelled");
    EXPECT_FALSE (folder.exists());
    EXPECT_EQ (processor.currentPresetName, "Init Preset");

    const auto before = unchanged();
    // An empty name from the dialog gives the same message as a direct save.
    finishDialog (1, "");
    expectFailure (before, "Enter a preset name.");

    messages.clear();
    // The typed blanks are kept in both the preset name and the file name.
    finishDialog (1, "  Lead 2 ");
    EXPECT_EQ (processor.currentPresetName, "  Lead 2 ");
    EXPECT_TRUE (userFile ("  Lead 2 ").existsAsFile());
    EXPECT_TRUE (messages.isEmpty());
}

TEST_F (PresetMenu, CompletionsArrivingAfterTheEditorClosedDoNothing)
{
    addUserPreset ("Arp", 11.0f);
    panel->showPresetMenu();
    panel->showSavePresetDialog();
    ASSERT_EQ (openedMenus.size(), 1u);
    ASSERT_EQ (openedDialogs.size(), 1u);

    // Both records stay in the fixture, so their completions can still be called without a panel.
    panel.reset();
    // The three calls would load "Arp", delete the current preset and save "Late" if the panel
    // were still there.
    openedMenus[0].completion (100 + 16);
    openedMenus[0].completion (3);
    openedDialogs[0] (1, "Late");

    EXPECT_EQ (processor.currentPresetName, "Init Preset");
    EXPECT_TRUE (allParametersAtDefault());
    // "Arp" alone shows that nothing was deleted and that "Late" was not saved.
    EXPECT_EQ (libraryFileNames(), juce::StringArray { "Arp.kobuorvik" });
}
