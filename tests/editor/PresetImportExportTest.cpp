/*
 * Exercises the ways a preset file enters or leaves the library: import by path, chooser or drop,
 * and export of a captured settings tree. Tests place files outside the library, call the Panel or
 * run a recorded chooser completion, then read the resulting file back and check the processor's
 * name and values. Failure cases take a snapshot just before the action and compare it afterwards,
 * so an error message combined with a partial change still fails.
 */
#include "PresetFixture.h"
#include "TemporaryHome.h"

using preset_test::PresetFixture;
using orvik_test::TemporaryHome;

namespace
{
    using PresetImportExport = PresetFixture;

    // Reads the stored value, not the live parameter, so it proves what was written. An invalid
    // tree gives an empty value that converts to 0.0, which makes a failed read show up as a wrong
    // number.
    double duovoxMixIn (const juce::File& file, Orvik& processor)
    {
        return static_cast<double> (readPresetFile (file, processor).getChildWithProperty ("id", "DUOVOX MIX")["value"]);
    }
}

TEST_F (PresetImportExport, ImportFromOutsideAddsACopyUnderAFreeNameAndAppliesIt)
{
    // The library copy holds 10 and the outside file 77, so the checks can tell an added copy from
    // an overwritten one.
    addUserPreset ("Warm Keys", 10.0f);
    const auto desktopFile = writePreset (outside.getChildFile ("Warm Keys.kobuorvik"), 77.0f);
    // A name that no preset here has, so the check below proves that the import set it.
    processor.currentPresetName = "Before";

    panel->importPresetFile (desktopFile);
    EXPECT_EQ (processor.currentPresetName, "Warm Keys (2)");
    EXPECT_FLOAT_EQ (real ("DUOVOX MIX"), 77.0f);
    EXPECT_DOUBLE_EQ (duovoxMixIn (userFile ("Warm Keys (2)"), processor), 77.0);
    EXPECT_DOUBLE_EQ (duovoxMixIn (userFile ("Warm Keys"), processor), 10.0);

    // "Warm Keys" and "Warm Keys (2)" are both taken by now, so the same file lands on "(3)";
    // equal content is not merged.
    panel->importPresetFile (desktopFile);
    EXPECT_EQ (processor.currentPresetName, "Warm Keys (3)");
    EXPECT_TRUE (messages.isEmpty());
}

TEST_F (PresetImportExport, ImportCreatesTheLibraryAndWritesANormalisedCopy)
{
    // A complete preset in another order with extra attributes; the copy is in parameter order.
    auto preset = createPresetTree (processor);
    preset.getChildWithProperty ("id", "DUOVOX MIX").setProperty ("value", 31.0, nullptr);
    auto reversed = juce::ValueTree ("ORVIK");
    // Each child is copied because a ValueTree node can have only one parent. Walking from the
    // last child to the first reverses the order.
    for (int i = preset.getNumChildren(); --i >= 0;)
        reversed.appendChild (preset.getChild (i).createCopy().setProperty ("note", "extra", nullptr), nullptr);
    auto xml = reversed.createXml();
    xml->setAttribute ("version", "9");
    // The colon is legal in this source file's name but not in a preset name, so "01: Odd" is
    // imported as "01 Odd".
    writeText (outside.getChildFile ("01: Odd.kobuorvik"), xml->toString());

    panel->importPresetFile (outside.getChildFile ("01: Odd.kobuorvik"));
    EXPECT_EQ (processor.currentPresetName, "01 Odd");
    // Parsed as plain XML and not through readPresetFile, so that leftover attributes would be
    // visible.
    const auto copy = juce::parseXML (userFile ("01 Odd"));
    ASSERT_NE (copy, nullptr);
    EXPECT_FALSE (copy->hasAttribute ("version"));
    // This parameter came last in the reversed file; finding it first shows that the copy was
    // rebuilt in parameter order.
    EXPECT_EQ (copy->getFirstChildElement()->getStringAttribute ("id"), "DUOVOX ON");
    EXPECT_FALSE (copy->getFirstChildElement()->hasAttribute ("note"));
    EXPECT_DOUBLE_EQ (duovoxMixIn (userFile ("01 Odd"), processor), 31.0);
}

TEST_F (PresetImportExport, ImportFromInsideTheLibraryAppliesItUnderItsOwnName)
{
    addUserPreset ("Pad", 12.0f);
    panel->importPresetFile (userFile ("Pad"));
    EXPECT_EQ (processor.currentPresetName, "Pad");
    EXPECT_FLOAT_EQ (real ("DUOVOX MIX"), 12.0f);
    // Still a single file: importing from within the library makes no second copy.
    EXPECT_EQ (libraryFileNames(), juce::StringArray { "Pad.kobuorvik" });

    // Except a file that would shadow "Init Preset": it becomes a user preset of its own.
    writePreset (userFile ("init preset"), 13.0f);
    panel->importPresetFile (userFile ("init preset"));
    EXPECT_EQ (processor.currentPresetName, "init preset (2)");
    EXPECT_TRUE (userFile ("init preset (2)").existsAsFile());
    EXPECT_TRUE (messages.isEmpty());
}

TEST_F (PresetImportExport, FailedImportsReportAndChangeNothing)
{
    // One parameter is not enough for an import, although the value itself is readable.
    const auto incomplete = writeText (outside.getChildFile ("Incomplete.kobuorvik"),
                                       R"(<ORVIK><PARAM id="DUOVOX MIX" value="33"/></ORVIK>)");
    // Differs from the 33 in the file, so applying the file in part would be noticed.
    setReal ("DUOVOX MIX", 21.0f);
    processor.currentPresetName = "Before";

    // Taken after the setup above, so that only changes made by the import count.
    auto before = unchanged();
    panel->importPresetFile (incomplete);
    expectFailure (before, "This file does not contain a complete ORVIK preset.");

    // A regular file where the library folder must be created.
    const auto complete = writePreset (outside.getChildFile ("Complete.kobuorvik"), 66.0f);
    writeText (folder, "in the way");
    // Drops the message of the first failure, because expectFailure accepts exactly one.
    messages.clear();
    before = unchanged();
    panel->importPresetFile (complete);
    expectFailure (before, "Could not add this preset to your collection.");
    EXPECT_TRUE (folder.existsAsFile());
}

TEST_F (PresetImportExport, ExportWritesTheCapturedSettingsOnlyToAKobuorvikFile)
{
    processor.currentPresetName = "Current";
    setReal ("DUOVOX MIX", 42.0f);
    // The tree is captured at 42 before the live value moves to 5, so the exported number tells
    // which of the two was written.
    const auto captured = createPresetTree (processor);
    setReal ("DUOVOX MIX", 5.0f);

    // The extension is matched without regard to letter case.
    for (const auto* fileName : { "Out.kobuorvik", "Upper.KOBUORVIK" })
    {
        const auto target = outside.getChildFile (fileName);
        // The second argument selects the direction: true exports the given tree, false imports
        // the chosen file.
        panel->presetFileChosen (target, true, captured);
        EXPECT_DOUBLE_EQ (duovoxMixIn (target, processor), 42.0) << fileName;
    }
    EXPECT_TRUE (messages.isEmpty());

    // A wrong or missing extension is refused with a message; no file is written, neither under
    // this name nor with an extension added by the test's target.
    for (const auto* fileName : { "Out.xml", "Out" })
    {
        messages.clear();
        panel->presetFileChosen (outside.getChildFile (fileName), true, captured);
        EXPECT_EQ (messages, juce::StringArray { "Use the .kobuorvik extension when exporting." }) << fileName;
        EXPECT_FALSE (outside.getChildFile (fileName).exists()) << fileName;
    }

    // A directory in the way of the export: reported, and left as it was.
    const auto blocked = outside.getChildFile ("Blocked.kobuorvik");
    // create() also makes the missing parent, which turns "Blocked.kobuorvik" into a directory
    // that is not empty.
    blocked.getChildFile ("inside").create();
    messages.clear();
    panel->presetFileChosen (blocked, true, captured);
    EXPECT_EQ (messages, juce::StringArray { "Could not export the preset." });
    EXPECT_TRUE (blocked.getChildFile ("inside").existsAsFile());

    // Exporting leaves the preset name and the live settings alone, whether it succeeded or
    // failed.
    EXPECT_EQ (processor.currentPresetName, "Current");
    EXPECT_FLOAT_EQ (real ("DUOVOX MIX"), 5.0f);
}

// The choosers start in the documents folder, or in the home folder while there is no documents folder.
TEST_F (PresetImportExport, ChoosersOpenWhereAUserCanActWithTheirTitlesPatternAndFlags)
{
    const TemporaryHome home;
    // There is no Documents folder yet. The same calls give another location once it exists, so
    // the start location must be looked up on each call and not cached.
    EXPECT_EQ (panel->presetFileChooserSetup (false).startLocation, home.folder);
    EXPECT_EQ (panel->presetFileChooserSetup (true).startLocation, home.folder.getChildFile ("Init Preset.kobuorvik"));

    const auto documents = home.folder.getChildFile ("Documents");
    ASSERT_TRUE (documents.createDirectory());
    // Checks the test's own premise: unless JUCE resolves the documents folder to this one, the
    // comparisons below would say nothing about the panel.
    ASSERT_EQ (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), documents);

    const auto import = panel->presetFileChooserSetup (false);
    EXPECT_EQ (import.title, "Import ORVIK preset");
    EXPECT_EQ (import.startLocation, documents);
    EXPECT_EQ (import.filePattern, "*.kobuorvik");
    // JUCE's file browser flags: openMode (1) + canSelectFiles (4) = 5.
    EXPECT_EQ (import.flags, 5);

    // The preset keeps its colon in the plugin, but the proposed file name drops it.
    panel->loadPreset ("01: Velvet Double");
    const auto exportSetup = panel->presetFileChooserSetup (true);
    EXPECT_EQ (exportSetup.title, "Export ORVIK preset");
    EXPECT_EQ (exportSetup.startLocation, documents.getChildFile ("01 Velvet Double.kobuorvik"));
    EXPECT_EQ (exportSetup.filePattern, "*.kobuorvik");
    // saveMode (2) + canSelectFiles (4) + warnAboutOverwriting (128) = 134, so the chooser asks
    // before replacing a file.
    EXPECT_EQ (exportSetup.flags, 134);
}

TEST_F (PresetImportExport, ChoosersCompleteIntoImportAndAnExportOfTheSettingsWhenOpened)
{
    const auto desktopFile = writePreset (outside.getChildFile ("Picked.kobuorvik"), 77.0f);
    panel->openPresetFileChooser (false);
    ASSERT_EQ (openedChoosers.size(), 1u);
    // Stands in for the user picking this file.
    openedChoosers[0].completion (desktopFile);
    EXPECT_EQ (processor.currentPresetName, "Picked");

    setReal ("DUOVOX MIX", 42.0f);
    panel->openPresetFileChooser (true);
    ASSERT_EQ (openedChoosers.size(), 2u);
    // Changed while the chooser is open: the export must still contain 42, the value at the moment
    // of opening.
    setReal ("DUOVOX MIX", 5.0f);
    openedChoosers[1].completion (outside.getChildFile ("Exported.kobuorvik"));
    EXPECT_DOUBLE_EQ (duovoxMixIn (outside.getChildFile ("Exported.kobuorvik"), processor), 42.0);
    EXPECT_EQ (processor.currentPresetName, "Picked");
    EXPECT_TRUE (messages.isEmpty());
}

TEST_F (PresetImportExport, CancelledChoosersDoNothing)
{
    const auto before = unchanged();
    // An empty File is what a cancelled JUCE chooser yields; it must not be treated as a bad file
    // and reported.
    panel->presetFileChosen (juce::File(), false, {});
    panel->presetFileChosen (juce::File(), true, createPresetTree (processor));
    EXPECT_TRUE (messages.isEmpty());
    EXPECT_EQ (processor.currentPresetName, before.name);
}

TEST_F (PresetImportExport, TheDropTargetTakesExactlyOneKobuorvikFile)
{
    const auto one = writePreset (outside.getChildFile ("Dropped.kobuorvik"), 55.0f).getFullPathName();
    // The upper-case extension is accepted, and the library copy gets the usual lower-case one.
    const auto two = writePreset (outside.getChildFile ("Second.KOBUORVIK"), 66.0f).getFullPathName();
    const auto xml = writePreset (outside.getChildFile ("Plain.xml"), 77.0f).getFullPathName();

    struct Case { juce::StringArray files; bool accepted; };
    const Case cases[] {
        { { one }, true },
        { { two }, true },
        { { one, two }, false },
        { { xml }, false },
        { {}, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (panel->isInterestedInFileDrag (c.files), c.accepted) << c.files.joinIntoString (", ");
        // Called for refused sets as well, so the drop handler has to check the files itself and
        // cannot rely on the earlier interest query.
        panel->filesDropped (c.files, 10, 10);
    }

    // Only the two single preset files were imported, and nothing was reported.
    EXPECT_EQ (libraryFileNames(), (juce::StringArray { "Dropped.kobuorvik", "Second.kobuorvik" }));
    // The cases run in order, so the second one was the last import; the three refused sets after
    // it left its name and its 66 in place.
    EXPECT_EQ (processor.currentPresetName, "Second");
    EXPECT_FLOAT_EQ (real ("DUOVOX MIX"), 66.0f);
    EXPECT_TRUE (messages.isEmpty());

    const auto incomplete = writeText (outside.getChildFile ("Short.kobuorvik"), R"(<ORVIK><PARAM id="DUOVOX MIX" value="1"/></ORVIK>)");
    const auto before = unchanged();
    // A single file with the right extension passes the drop check and then fails like any other
    // import, with the same message.
    panel->filesDropped ({ incomplete.getFullPathName() }, 0, 0);
    expectFailure (before, "This file does not contain a complete ORVIK preset.");
}

TEST_F (PresetImportExport, ChooserCompletionsAfterTheEditorClosedDoNothing)
{
    const auto desktopFile = writePreset (outside.getChildFile ("Late.kobuorvik"), 77.0f);
    panel->openPresetFileChooser (false);
    panel->openPresetFileChooser (true);
    ASSERT_EQ (openedChoosers.size(), 2u);

    // The stored completions outlive the panel, so they have to notice that it is gone before
    // touching it.
    panel.reset();
    openedChoosers[0].completion (desktopFile);
    openedChoosers[1].completion (outside.getChildFile ("Exported.kobuorvik"));

    EXPECT_EQ (processor.currentPresetName, "Init Preset");
    EXPECT_TRUE (allParametersAtDefault());
    // A late import would have created the library folder.
    EXPECT_FALSE (folder.exists());
    EXPECT_FALSE (outside.getChildFile ("Exported.kobuorvik").exists());
}
