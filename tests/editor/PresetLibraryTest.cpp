/*
 * Checks what the Panel does with its library folder: listing, loading, saving, deleting and
 * finding free names. Tests put ".kobuorvik" and ".xml" files into the temporary folder, run an
 * action, and compare the processor's name and parameters, the files and the recorded messages.
 * Failure tables take a fresh snapshot before each case, so an action that reports an error but
 * still changes something is caught. The last test holds the processor's state lock on a second
 * thread to show that preset actions wait for it.
 */
#include "PresetFixture.h"

#include <atomic>
#include <functional>
#include <thread>

using preset_test::PresetFixture;

namespace
{
    using PresetLibrary = PresetFixture;

    // Longer than the 255 characters that common file systems allow for a name.
    const juce::String longName = juce::String::repeatedString ("n", 300);
}

TEST_F (PresetLibrary, ListsInitFactoryThenUserNamesOnceInNaturalOrder)
{
    EXPECT_EQ (panel->getAllPresetNames(), factoryNames()) << "a missing folder gives no user names";

    addUserPreset ("Bass 10");
    // Has no parameters at all, yet it is listed: the list goes by file names and does not check
    // contents.
    writeText (userFile ("bass 2", ".xml"), "<ORVIK/>");
    addUserPreset ("Arp");
    addUserPreset ("Pad");
    // Same name as the file above with the other extension, so it must not add a second "Pad".
    writeText (userFile ("Pad", ".xml"), "<ORVIK/>");
    writeText (userFile ("notes", ".txt"), "not a preset");
    // Files in subfolders are not part of the list.
    writePreset (folder.getChildFile ("Sub").getChildFile ("Deep.kobuorvik"), 10.0f);

    auto expected = factoryNames();
    // Numbers compare by value and letter case is ignored, so "bass 2" comes before "Bass 10"; a
    // plain character comparison would put them the other way round.
    expected.addArray ({ "Arp", "bass 2", "Bass 10", "Pad" });
    EXPECT_EQ (panel->getAllPresetNames(), expected);
}

TEST_F (PresetLibrary, InitPresetSavedByTheUserIsListedTwiceAndBothEntriesResetToDefaults)
{
    setReal ("DUOVOX MIX", 80.0f);
    // Saving under the reserved name is allowed and writes a file, but loading that name still
    // gives the defaults and not the saved 80.
    panel->savePreset ("Init Preset");
    EXPECT_TRUE (userFile ("Init Preset").existsAsFile());
    EXPECT_EQ (processor.currentPresetName, "Init Preset");

    const auto names = panel->getAllPresetNames();
    // Init Preset, 15 factory presets and the one user file make 17, with the user entry at index
    // 16.
    EXPECT_EQ (names.size(), 17);
    EXPECT_EQ (names[16], "Init Preset");

    for (int position : { 0, 16 })
    {
        // Moved away from the default in each round, so that each load has to do the reset itself.
        setReal ("DUOVOX MIX", 80.0f);
        panel->loadPreset (names[position]);
        EXPECT_TRUE (allParametersAtDefault()) << position;
    }
    EXPECT_TRUE (messages.isEmpty());
}

TEST_F (PresetLibrary, LoadsFactoryAndUserPresetsAndNamesThemExactly)
{
    // Both files exist: the ".kobuorvik" one is the preset.
    addUserPreset ("Pad", 12.0f);
    // 90 here against 12 in the other file shows which of the two was read.
    writeText (userFile ("Pad", ".xml"), R"(<ORVIK><PARAM id="DUOVOX MIX" value="90"/></ORVIK>)");

    panel->loadPreset ("05: Glass Halo");
    EXPECT_EQ (processor.currentPresetName, "05: Glass Halo");
    // Set by the factory preset. "Pad" was written from a fresh processor and stores 50, so a load
    // that only merged values would leave 73 behind.
    EXPECT_FLOAT_EQ (real ("FOGGO SIZE"), 73.0f);

    panel->loadPreset ("Pad");
    EXPECT_EQ (processor.currentPresetName, "Pad");
    EXPECT_FLOAT_EQ (real ("DUOVOX MIX"), 12.0f);
    EXPECT_FLOAT_EQ (real ("FOGGO SIZE"), 50.0f) << "a user preset replaces every parameter";

    // A ".xml" file is read leniently: one entry and a root in other letter case are enough.
    writeText (userFile ("Old", ".xml"), R"(<orvik><PARAM id="DUOVOX MIX" value="33"/></orvik>)");
    panel->loadPreset ("Old");
    EXPECT_EQ (processor.currentPresetName, "Old");
    EXPECT_FLOAT_EQ (real ("DUOVOX MIX"), 33.0f);
    EXPECT_TRUE (messages.isEmpty());
}

TEST_F (PresetLibrary, FailedLoadsReportAndChangeNothing)
{
    addUserPreset ("Incomplete");
    writeText (userFile ("Incomplete"), R"(<ORVIK><PARAM id="DUOVOX MIX" value="33"/></ORVIK>)");
    // Cut off in the middle of a tag, so it cannot be parsed; the next file parses but has the
    // wrong root.
    writeText (userFile ("Broken", ".xml"), "<ORVIK><PARAM");
    writeText (userFile ("Foreign", ".xml"), R"(<OTHER><PARAM id="DUOVOX MIX" value="33"/></OTHER>)");
    // This file and the next are complete presets at the places where "../Elsewhere" and
    // "Sub/Deep" would lead, so those cases fail because of the name and not for want of a file.
    writePreset (root.getChildFile ("Elsewhere.kobuorvik"), 99.0f);
    writePreset (folder.getChildFile ("Sub").getChildFile ("Deep.kobuorvik"), 99.0f);

    struct Case { const char* name; const char* message; };
    // A missing file and a bad ".kobuorvik" file share one message, while a bad ".xml" file has
    // its own.
    const Case cases[] {
        { "Gone", "Invalid ORVIK preset." },
        { "Incomplete", "Invalid ORVIK preset." },
        { "Broken", "Could not read this preset." },
        { "Foreign", "Could not read this preset." },
        { "01: velvet double", "Invalid ORVIK preset." },     // not a factory name, and no such file
        { "../Elsewhere", "Invalid ORVIK preset." },           // never read outside the library
        { "Sub/Deep", "Invalid ORVIK preset." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        panel->loadPreset ("03: Cassette Drift");
        // After this change the state matches no stored preset, so even a reload of the current
        // one would be noticed.
        setReal ("DUOVOX MIX", 21.0f);
        messages.clear();
        const auto before = unchanged();
        panel->loadPreset (c.name);
        expectFailure (before, c.message);
    }
}

TEST_F (PresetLibrary, SavesTheCurrentSettingsUnderTheNameExactlyAsGivenAndReplacesWithoutAsking)
{
    setReal ("DUOVOX MIX", 61.0f);
    // The blanks at both ends are kept in the preset name and in the file name, unlike in
    // makeUniquePresetName, which trims them.
    panel->savePreset (" Lead ");
    EXPECT_EQ (processor.currentPresetName, " Lead ");
    const auto saved = readPresetFile (userFile (" Lead "), processor);
    ASSERT_TRUE (saved.isValid());
    EXPECT_DOUBLE_EQ (static_cast<double> (saved.getChildWithProperty ("id", "DUOVOX MIX")["value"]), 61.0);

    setReal ("DUOVOX MIX", 7.0f);
    // The second save replaces the file; the single file name checked below shows that no numbered
    // copy appeared, as it would on import.
    panel->savePreset (" Lead ");
    EXPECT_DOUBLE_EQ (static_cast<double> (readPresetFile (userFile (" Lead "), processor)
                                               .getChildWithProperty ("id", "DUOVOX MIX")["value"]), 7.0);
    EXPECT_EQ (libraryFileNames(), juce::StringArray { " Lead .kobuorvik" });
    EXPECT_TRUE (messages.isEmpty());
}

TEST_F (PresetLibrary, FailedSavesReportAndWriteNothing)
{
    struct Case
    {
        const char* label;
        juce::String name;
        // Puts the obstacle of the case in place; it runs on an empty library and before the
        // snapshot, so what it creates is not counted as a change.
        std::function<void()> prepare;
        const char* message;
    };

    const auto nothing = [] {};
    // In the separator case "Sub" exists, so the save must be refused for its name and not because
    // a folder is missing.
    const Case cases[] {
        { "empty", "", nothing, "Enter a preset name." },
        { "blank", " \t ", nothing, "Enter a preset name." },
        { "longer than a file name may be", longName, nothing, "Could not save the preset." },
        { "a directory where the file must be", "Taken", [this] { userFile ("Taken").getChildFile ("keep").create(); },
          "Could not save the preset." },
        { "a separator", "Sub/Lead", [this] { folder.getChildFile ("Sub").createDirectory(); }, "Could not save the preset." },
        { "a backslash", "Sub\\Lead", nothing, "Could not save the preset." },
        { "a parent step", "../Lead", nothing, "Could not save the preset." },
        { "an absolute path", "/tmp/Lead", nothing, "Could not save the preset." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case starts with an empty library, so an obstacle from one case cannot affect the
        // next.
        folder.deleteRecursively();
        folder.createDirectory();
        c.prepare();
        messages.clear();
        processor.currentPresetName = "Before";
        const auto before = unchanged();

        panel->savePreset (c.name);
        expectFailure (before, c.message);
        // The places where "../Lead" and "Sub/Lead" would end up if taken as paths. The snapshot
        // lists only the top level of the library, so it would not see either.
        EXPECT_FALSE (root.getChildFile ("Lead.kobuorvik").exists());
        EXPECT_FALSE (folder.getChildFile ("Sub").getChildFile ("Lead.kobuorvik").exists());
    }

    // A regular file where the library folder must be created.
    folder.deleteRecursively();
    // The loop left a directory here, which had to be removed before a regular file could take its
    // place.
    writeText (folder, "in the way");
    messages.clear();
    panel->savePreset ("Lead");
    EXPECT_EQ (messages, juce::StringArray { "Could not save the preset." });
    EXPECT_EQ (processor.currentPresetName, "Before");
    EXPECT_TRUE (folder.existsAsFile());
}

TEST_F (PresetLibrary, DeletingRemovesTheKobuorvikFileAndLoadsInitPreset)
{
    addUserPreset ("Pad", 12.0f);
    writeText (userFile ("Pad", ".xml"), R"(<ORVIK><PARAM id="DUOVOX MIX" value="90"/></ORVIK>)");
    panel->loadPreset ("Pad");

    panel->deleteCurrentPreset();
    EXPECT_FALSE (userFile ("Pad").exists());
    // Deleting removes only the ".kobuorvik" file. The ".xml" one remains, so the name stays in
    // the list and can be loaded again.
    EXPECT_TRUE (userFile ("Pad", ".xml").existsAsFile());
    EXPECT_EQ (processor.currentPresetName, "Init Preset");
    EXPECT_TRUE (allParametersAtDefault());
    EXPECT_TRUE (panel->getAllPresetNames().contains ("Pad"));

    // A preset whose file is already gone counts as deleted.
    panel->loadPreset ("Pad");
    // Removed behind the panel's back, while "Pad" is still the current preset.
    userFile ("Pad", ".xml").deleteFile();
    panel->deleteCurrentPreset();
    EXPECT_EQ (processor.currentPresetName, "Init Preset");
    EXPECT_TRUE (messages.isEmpty());
}

TEST_F (PresetLibrary, DeleteNeverReachesOutsideTheLibraryAndReportsARefusedDeletion)
{
    // A name restored from a host project could point anywhere; it has no file in the library.
    const auto victim = writePreset (root.getChildFile ("Victim.kobuorvik"), 40.0f);
    // Joined to the library folder, this would lead to the victim file. It is handled like a
    // preset whose file is gone: nothing is deleted and Init Preset is loaded.
    processor.currentPresetName = "../Victim";
    panel->deleteCurrentPreset();
    EXPECT_TRUE (victim.existsAsFile());
    EXPECT_EQ (processor.currentPresetName, "Init Preset");

    // A non-empty directory where the preset's file should be cannot be deleted.
    userFile ("Stuck").getChildFile ("inside").create();
    // Set directly, because a directory cannot be loaded as a preset.
    processor.currentPresetName = "Stuck";
    // Would be lost if the refused deletion still went on to load Init Preset.
    setReal ("DUOVOX MIX", 21.0f);
    messages.clear();
    const auto before = unchanged();
    panel->deleteCurrentPreset();
    expectFailure (before, "Could not delete the preset.");
}

TEST_F (PresetLibrary, UniqueNamesAreLegalNotEmptyAndFree)
{
    addUserPreset ("My Preset");
    // Together with the ".xml" file below, this takes both "Warm Keys" and "Warm Keys (2)", so the
    // next free name is "Warm Keys (3)".
    addUserPreset ("Warm Keys (2)");
    writeText (userFile ("Warm Keys", ".xml"), "<ORVIK/>");
    // userFile adds the extension, so this is a directory named "Folder.kobuorvik"; it makes the
    // name taken just as a file would.
    userFile ("Folder").createDirectory();

    struct Case { juce::String name; juce::String unique; };
    // Names are cleaned first and checked afterwards. "01: Velvet Double" loses its colon and no
    // longer equals the factory name, so it needs no number. A name left empty becomes "My
    // Preset", which is taken here. "Init Preset" counts as taken in any letter case.
    const Case cases[] {
        { "", "My Preset (2)" },
        { "  ", "My Preset (2)" },
        { "init preset", "init preset (2)" },
        { "Init Preset", "Init Preset (2)" },
        { "01: Velvet Double", "01 Velvet Double" },
        { " Lead ", "Lead" },
        { "a/b?c", "abc" },
        { "Warm Keys", "Warm Keys (3)" },
        { "Folder", "Folder (2)" },
        { "../x", "..x" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (panel->makeUniquePresetName (c.name), c.unique) << "\"" << c.name << "\"";

    // The 300 characters are cut to 128.
    EXPECT_EQ (panel->makeUniquePresetName (longName), juce::String::repeatedString ("n", 128));
}

TEST_F (PresetLibrary, EveryPresetActionWaitsForTheStateLock)
{
    addUserPreset ("Pad", 12.0f);
    const auto outsideFile = writePreset (outside.getChildFile ("Import.kobuorvik"), 44.0f);

    // The order matters: "save" creates the preset that "delete" removes. In the last entry, 100 +
    // 16 picks the first user preset.
    const std::pair<const char*, std::function<void()>> actions[] {
        { "load", [this] { panel->loadPreset ("02: Dusty Needles"); } },
        { "save", [this] { panel->savePreset ("Saved"); } },
        { "delete", [this] { processor.currentPresetName = "Saved"; panel->deleteCurrentPreset(); } },
        { "step", [this] { panel->stepPreset (1); } },
        { "import", [this, outsideFile] { panel->importPresetFile (outsideFile); } },
        { "menu choice", [this] { panel->presetMenuChosen (100 + 16, panel->getAllPresetNames()); } },
    };

    for (const auto& [label, action] : actions)
    {
        // The host's thread is in the middle of a state call: the action must not run until it ends.
        std::atomic<bool> released { false };
        juce::WaitableEvent locked;
        std::thread host ([&]
        {
            const juce::ScopedLock lock (processor.stateLock);
            // Signalled only once the lock is held; otherwise the action could get the lock first
            // and prove nothing.
            locked.signal();
            // Gives the action time to reach the lock. One that ignored the lock would normally
            // return within these 50 ms and find the flag still false.
            juce::Thread::sleep (50);
            // Set before the lock is released at the end of the scope, so an action that had to
            // wait sees true.
            released = true;
        });

        locked.wait();
        action();
        EXPECT_TRUE (released.load()) << label;
        // The thread uses this round's local variables by reference, and destroying a std::thread
        // that was not joined ends the program.
        host.join();
    }
    EXPECT_TRUE (messages.isEmpty());
}
