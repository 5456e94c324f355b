#include "presets/PresetDocument.h"
#include "OrvikFixture.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
    using orvik_test::setReal;

    float realValue (Orvik& processor, const juce::String& id)
    {
        return processor.parameters.getRawParameterValue (id)->load();
    }

    class PresetDocumentTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getNonexistentChildFile ("orvik-preset-document", "");
            ASSERT_TRUE (folder.createDirectory());
        }

        void TearDown() override { folder.deleteRecursively(); }

        // The fresh processor's document as XML, edited before it is turned into text.
        juce::String documentText (const std::function<void (juce::XmlElement&)>& edit = {})
        {
            auto xml = createPresetTree (processor).createXml();
            if (edit)
                edit (*xml);
            return xml->toString();
        }

        juce::File fileWith (const juce::String& text, const juce::String& name = "preset.kobuorvik")
        {
            auto file = folder.getChildFile (name);
            EXPECT_TRUE (file.replaceWithText (text, false, false, nullptr));
            return file;
        }

        juce::File fileWithBytes (const juce::MemoryBlock& bytes)
        {
            auto file = folder.getChildFile ("preset.kobuorvik");
            EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
            return file;
        }

        juce::String savedStateText (bool withOtherSlot)
        {
            auto state = createPresetTree (processor);
            state.setProperty ("preset", "Some Name", nullptr);
            state.setProperty ("active", 0, nullptr);
            if (withOtherSlot)
            {
                juce::ValueTree other ("Other");
                other.appendChild (juce::ValueTree ("SLOT"), nullptr);
                state.appendChild (other, nullptr);
            }
            return state.createXml()->toString();
        }

        Orvik processor;
        juce::File folder;
    };

    juce::XmlElement& entry (juce::XmlElement& root, const juce::String& id)
    {
        return *root.getChildByAttribute ("id", id);
    }

    std::function<void (juce::XmlElement&)> setValueText (const juce::String& id, const juce::String& text)
    {
        return [id, text] (juce::XmlElement& root) { entry (root, id).setAttribute ("value", text); };
    }
}

TEST_F (PresetDocumentTest, WrittenDocumentReadsBackWithTheSameValues)
{
    setReal (processor, "DUOVOX ON", 1.0f);
    setReal (processor, "FOGGO DECAY", 3.8f);
    setReal (processor, "OUTPUT", -90.0f);
    setReal (processor, "TONUS", -17.0f);
    setReal (processor, "TEXTURE", 9.0f);
    setReal (processor, "PUNCHFORGE ATTACK", 0.45f);

    const auto file = folder.getChildFile ("Round Trip.kobuorvik");
    ASSERT_TRUE (writePresetFile (file, createPresetTree (processor)));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<ORVIK>\r\n  <PARAM id=\"DUOVOX ON\" value=\""));

    Orvik reader;
    const auto preset = readPresetFile (file, reader);
    ASSERT_TRUE (preset.isValid());
    ASSERT_EQ (preset.getNumChildren(), ParameterIndex::count);

    for (int index = 0; index < ParameterIndex::count; ++index)
    {
        auto& parameter = orvik_test::parameter (processor, index);
        const auto child = preset.getChild (index);
        EXPECT_TRUE (child.hasType ("PARAM"));
        EXPECT_EQ (child["id"].toString(), parameter.getParameterID());
        EXPECT_EQ (static_cast<float> (child["value"]), parameter.convertFrom0to1 (parameter.getValue())) << parameter.getParameterID();
    }
}

TEST_F (PresetDocumentTest, ValidationAcceptsOnlyCompletePresets)
{
    const auto reversed = [] (juce::XmlElement& root)
    {
        juce::Array<juce::XmlElement*> children;
        for (auto* child : root.getChildIterator())
            children.add (child);
        for (auto* child : children)
        {
            root.removeChildElement (child, false);
            root.prependChildElement (child);
        }
    };

    struct Case
    {
        const char* what;
        std::function<juce::String()> text;
        bool accepted;
    };

    const std::vector<Case> cases {
        { "unchanged", [&] { return documentText(); }, true },
        { "children in reverse order", [&] { return documentText (reversed); }, true },
        { "root in lower case", [&] { return documentText ([] (auto& root) { root.setTagName ("orvik"); }); }, true },
        { "another root", [&] { return documentText ([] (auto& root) { root.setTagName ("PRESET"); }); }, false },
        { "not XML", [] { return juce::String ("ORVIK DUOVOX ON 1"); }, false },
        { "47 children", [&] { return documentText ([] (auto& root) { root.removeChildElement (root.getChildElement (47), true); }); }, false },
        { "49 children", [&] { return documentText ([] (auto& root) { root.addChildElement (new juce::XmlElement (*root.getChildElement (0))); }); }, false },
        { "an extra element of another name", [&] { return documentText ([] (auto& root) { root.createNewChildElement ("NOTE"); }); }, false },
        { "two entries with one id", [&] { return documentText ([] (auto& root) { entry (root, "TONUS").setAttribute ("id", "OUTPUT"); }); }, false },
        { "an id in other letter case", [&] { return documentText ([] (auto& root) { entry (root, "TONUS").setAttribute ("id", "Tonus"); }); }, false },
        { "an entry not named PARAM", [&] { return documentText ([] (auto& root) { entry (root, "TONUS").setTagName ("param"); }); }, false },
        { "blanks around a number", [&] { return documentText (setValueText ("TONUS", " \t-17.5 \n")); }, true },
        { "exponent notation", [&] { return documentText (setValueText ("TONUS", "-1.75e1")); }, true },
        { "a unit after a number", [&] { return documentText (setValueText ("OUTPUT", "-3dB")); }, false },
        { "a number with a blank inside", [&] { return documentText (setValueText ("OUTPUT", "-3 1")); }, false },
        { "empty value", [&] { return documentText (setValueText ("OUTPUT", "")); }, false },
        { "blank value", [&] { return documentText (setValueText ("OUTPUT", "  ")); }, false },
        { "inf", [&] { return documentText (setValueText ("OUTPUT", "inf")); }, false },
        { "-infinity", [&] { return documentText (setValueText ("OUTPUT", "-infinity")); }, false },
        { "nan", [&] { return documentText (setValueText ("OUTPUT", "nan")); }, false },
        { "NAN(1)", [&] { return documentText (setValueText ("OUTPUT", "NAN(1)")); }, false },
        { "a number too large for a double", [&] { return documentText (setValueText ("OUTPUT", "1e999")); }, false },
        { "missing value", [&] { return documentText ([] (auto& root) { entry (root, "OUTPUT").removeAttribute ("value"); }); }, false },
        { "just inside the maximum", [&] { return documentText (setValueText ("DUOVOX MIX", "100.0000005")); }, true },
        { "just outside the maximum", [&] { return documentText (setValueText ("DUOVOX MIX", "100.00001")); }, false },
        { "just inside the minimum", [&] { return documentText (setValueText ("NOISE LEVEL", "-60.0000005")); }, true },
        { "just outside the minimum", [&] { return documentText (setValueText ("NOISE LEVEL", "-60.00001")); }, false },
        { "a decimal minimum below its float", [&] { return documentText (setValueText ("FOGGO DECAY", "0.1")); }, true },
        { "a choice index past the list", [&] { return documentText (setValueText ("TEXTURE", "10")); }, false },
        { "extra attributes", [&] { return documentText ([] (auto& root) { root.setAttribute ("version", "2"); entry (root, "TONUS").setAttribute ("unit", "x"); }); }, true },
        { "saved state without Other", [&] { return savedStateText (false); }, true },
        { "saved state with Other", [&] { return savedStateText (true); }, false },
    };

    for (const auto& testCase : cases)
        EXPECT_EQ (readPresetFile (fileWith (testCase.text()), processor).isValid(), testCase.accepted) << testCase.what;
}

TEST_F (PresetDocumentTest, ResultIsInParameterOrderWithTheDocumentsValuesOnly)
{
    const auto text = documentText ([] (juce::XmlElement& root)
    {
        root.setAttribute ("preset", "ignored");
        auto* first = root.getChildElement (0);
        root.removeChildElement (first, false);
        root.addChildElement (first);
        entry (root, "DUOVOX MIX").setAttribute ("value", "100.0000005");
        entry (root, "TONUS").setAttribute ("value", " -17.5 ");
        entry (root, "TONUS").setAttribute ("unit", "x");
    });
    ASSERT_TRUE (text.contains ("<PARAM id=\"DUOVOX MIX\"") && text.indexOf ("\"DUOVOX MIX\"") < text.indexOf ("\"DUOVOX ON\""));

    const auto preset = readPresetFile (fileWith (text), processor);
    ASSERT_TRUE (preset.isValid());
    EXPECT_EQ (preset.getNumProperties(), 0);
    EXPECT_EQ (preset.getChild (0)["id"].toString(), "DUOVOX ON");
    EXPECT_EQ (static_cast<double> (preset.getChild (1)["value"]), 100.0000005) << "kept unclamped and unsnapped";
    EXPECT_EQ (static_cast<double> (preset.getChild (43)["value"]), -17.5);
    EXPECT_EQ (preset.getChild (43).getNumProperties(), 2);
    EXPECT_EQ (realValue (processor, "TONUS"), 0.0f) << "reading changes no parameter";
}

TEST_F (PresetDocumentTest, FileSizeLimits)
{
    const auto valid = documentText();
    const auto padded = [&] (int size)
    {
        juce::MemoryBlock bytes (valid.toRawUTF8(), valid.getNumBytesAsUTF8());
        bytes.setSize ((size_t) size, false);
        std::fill (static_cast<char*> (bytes.getData()) + valid.getNumBytesAsUTF8(),
                   static_cast<char*> (bytes.getData()) + size, ' ');
        return bytes;
    };

    EXPECT_TRUE (readPresetFile (fileWithBytes (padded (1048576)), processor).isValid());
    EXPECT_FALSE (readPresetFile (fileWithBytes (padded (1048577)), processor).isValid());
    const auto empty = folder.getChildFile ("empty.kobuorvik");
    ASSERT_TRUE (empty.create());
    EXPECT_FALSE (readPresetFile (empty, processor).isValid());
    EXPECT_FALSE (readPresetFile (folder.getChildFile ("missing.kobuorvik"), processor).isValid());
    EXPECT_FALSE (readPresetFile (folder, processor).isValid()) << "a folder is no preset";
}

TEST_F (PresetDocumentTest, DocumentTypeDeclarationsAreNeverExpanded)
{
    // An entity that refers to itself would make the parser recurse until the stack runs out.
    const auto selfReferring = documentText (setValueText ("TONUS", "&a;"))
                                   .replace ("<ORVIK>", "<!DOCTYPE ORVIK [<!ENTITY a \"&&a;\">]>\r\n<ORVIK>")
                                   .replace ("&amp;a;", "&a;");
    ASSERT_TRUE (selfReferring.contains ("value=\"&a;\""));
    EXPECT_FALSE (readPresetFile (fileWith (selfReferring), processor).isValid());

    // An external definition next to the document would be read by a file-based parse.
    fileWith ("<!ENTITY level \"-40\">", "levels.dtd");
    const auto external = documentText (setValueText ("TONUS", "&level;"))
                              .replace ("<ORVIK>", "<!DOCTYPE ORVIK SYSTEM \"levels.dtd\">\r\n<ORVIK>")
                              .replace ("&amp;level;", "&level;");
    EXPECT_FALSE (readPresetFile (fileWith (external), processor).isValid());
    EXPECT_FALSE (loadLenientPresetFile (fileWith (external, "external.xml"), processor.parameters));
    EXPECT_EQ (realValue (processor, "TONUS"), 0.0f);
}

TEST_F (PresetDocumentTest, ProcessingInstructionsInsideElementsAreRefused)
{
    // JUCE's parser never returns from a processing instruction inside an element that is followed by
    // text at the end of the document; the declaration in front of the root is fine.
    const auto complete = documentText();
    ASSERT_TRUE (complete.startsWith ("<?xml"));
    EXPECT_TRUE (readPresetFile (fileWith (complete), processor).isValid());
    EXPECT_FALSE (readPresetFile (fileWith (complete.replace ("</ORVIK>", "<?x?>x")), processor).isValid());
    EXPECT_FALSE (loadLenientPresetFile (fileWith ("<ORVIK><?x?>x", "hangs.xml"), processor.parameters));

    EXPECT_FALSE (containsProcessingInstructionInsideElements ("<?xml version=\"1.0\"?>\r\n<!-- note --><ORVIK/>"));
    EXPECT_TRUE (containsProcessingInstructionInsideElements ("<ORVIK><PARAM/><?x?></ORVIK>"));
}

TEST_F (PresetDocumentTest, BytesThatAreNotUtf8AreRefused)
{
    // A valid document followed by bytes that are no UTF-8: a byte no text holds, a lead byte cut short, overlong
    // forms (which JUCE's own check lets through) and a surrogate.
    for (const char* insertion : { "\xff", "\xc3", "\xc1\xb2", "\xe0\x80\xb2", "\xed\xa0\x80" })
    {
        const auto text = documentText();
        juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
        juce::MemoryBlock broken (bytes);
        broken.append (insertion, std::strlen (insertion));
        EXPECT_TRUE (readPresetFile (fileWithBytes (bytes), processor).isValid());
        EXPECT_FALSE (readPresetFile (fileWithBytes (broken), processor).isValid()) << (int) (unsigned char) insertion[0];

        auto brokenXml = folder.getChildFile ("broken.xml");
        ASSERT_TRUE (brokenXml.replaceWithData (broken.getData(), broken.getSize()));
        EXPECT_FALSE (loadLenientPresetFile (brokenXml, processor.parameters));
    }
}

// XML allows an attribute once per element; JUCE's parser keeps both copies, so such a document is refused.
TEST_F (PresetDocumentTest, RepeatedAttributesAreRefused)
{
    const auto complete = documentText();
    ASSERT_TRUE (readPresetFile (fileWith (complete), processor).isValid());
    for (const auto& broken : { complete.replaceFirstOccurrenceOf ("<ORVIK", "<ORVIK a=\"1\" a=\"1\""),
                                complete.replace ("id=\"TONUS\"", "id=\"TONUS\" id=\"OUTPUT\""),
                                complete.replace ("</ORVIK>", "<X><Y b=\"\" b=\"\"/></X></ORVIK>") })
    {
        ASSERT_NE (broken, complete);
        EXPECT_FALSE (readPresetFile (fileWith (broken), processor).isValid()) << broken;
        EXPECT_FALSE (loadLenientPresetFile (fileWith (broken, "repeated.xml"), processor.parameters)) << broken;
    }
}

TEST_F (PresetDocumentTest, FailedWriteLeavesTheEarlierFileIntact)
{
    const auto preset = createPresetTree (processor);

    // The temporary file's name (the target's plus "_temp" and a number) exceeds 255 bytes.
    const auto longTarget = folder.getChildFile (juce::String::repeatedString ("n", 245) + ".kobuorvik");
    ASSERT_TRUE (longTarget.appendText ("earlier"));
    EXPECT_FALSE (writePresetFile (longTarget, preset));
    EXPECT_EQ (longTarget.loadFileAsString(), "earlier");

    // A folder stands where the file must go: the temporary file is written but cannot replace it.
    const auto folderTarget = folder.getChildFile ("Folder.kobuorvik");
    ASSERT_TRUE (folderTarget.getChildFile ("inside").create());
    EXPECT_FALSE (writePresetFile (folderTarget, preset));
    EXPECT_TRUE (folderTarget.getChildFile ("inside").existsAsFile());

    // A regular file stands where the containing folder must be.
    const auto notAFolder = folder.getChildFile ("plain");
    ASSERT_TRUE (notAFolder.replaceWithText ("earlier"));
    EXPECT_FALSE (writePresetFile (notAFolder.getChildFile ("x.kobuorvik"), preset));
    EXPECT_EQ (notAFolder.loadFileAsString(), "earlier");

    EXPECT_FALSE (writePresetFile (folder.getChildFile ("invalid.kobuorvik"), juce::ValueTree()));

    const auto replaced = folder.getChildFile ("Replaced.kobuorvik");
    ASSERT_TRUE (replaced.replaceWithText ("earlier"));
    EXPECT_TRUE (writePresetFile (replaced, preset));
    EXPECT_TRUE (readPresetFile (replaced, processor).isValid());

    // Whatever happened, no temporary file stays behind.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*_temp*").size(), 0);
}

TEST_F (PresetDocumentTest, LenientReadingHandsTheTreeOverUnchecked)
{
    setReal (processor, "TONUS", 40.0f);
    const auto partial = fileWith ("<orvik><PARAM id=\"OUTPUT\" value=\"-6\"/><PARAM id=\"UNKNOWN\" value=\"1\"/></orvik>", "partial.xml");
    EXPECT_TRUE (loadLenientPresetFile (partial, processor.parameters));
    EXPECT_EQ (realValue (processor, "OUTPUT"), -6.0f);
    EXPECT_EQ (realValue (processor, "TONUS"), 0.0f) << "the parameter tree sets an entry the document lacks to its default";

    EXPECT_FALSE (loadLenientPresetFile (fileWith ("<ORVIK><PARAM", "broken.xml"), processor.parameters));
    EXPECT_FALSE (loadLenientPresetFile (fileWith ("<PRESET><PARAM id=\"OUTPUT\" value=\"-9\"/></PRESET>", "foreign.xml"), processor.parameters));
    EXPECT_FALSE (loadLenientPresetFile (folder.getChildFile ("missing.xml"), processor.parameters));
    EXPECT_EQ (realValue (processor, "OUTPUT"), -6.0f);
}

TEST_F (PresetDocumentTest, NonFiniteValuesKeepThePreviousValueAndTheOutputStaysFinite)
{
    setReal (processor, "OUTPUT", -6.0f);
    setReal (processor, "TEXTURE", 3.0f);
    setReal (processor, "FOGGO ON", 1.0f);

    const auto file = fileWith ("<ORVIK>"
                                "<PARAM id=\"OUTPUT\" value=\"nan\"/>"
                                "<PARAM id=\"TEXTURE\" value=\"-nan\"/>"
                                "<PARAM id=\"TONUS\" value=\"inf\"/>"
                                "<PARAM id=\"FOGGO MIX\" value=\"1e39\"/>"
                                "<NOTE id=\"FOGGO SIZE\" value=\"NaN\"/>"
                                "<PARAM id=\"FOGGO ON\" value=\"NAN\"/>"
                                "<PARAM id=\"FOGGO DAMP\" value=\"20\"/>"
                                "</ORVIK>",
                                "garbled.xml");
    ASSERT_TRUE (loadLenientPresetFile (file, processor.parameters));

    EXPECT_EQ (realValue (processor, "OUTPUT"), -6.0f);
    EXPECT_EQ (realValue (processor, "TEXTURE"), 3.0f);
    EXPECT_EQ (realValue (processor, "TONUS"), 0.0f);
    EXPECT_EQ (realValue (processor, "FOGGO MIX"), 50.0f);
    EXPECT_EQ (realValue (processor, "FOGGO SIZE"), 50.0f);
    EXPECT_EQ (realValue (processor, "FOGGO ON"), 1.0f);
    EXPECT_EQ (realValue (processor, "FOGGO DAMP"), 20.0f);

    orvik_test::expectFiniteOutput (processor);
}
