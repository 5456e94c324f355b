#include "presets/FactoryPresets.h"
#include "presets/PresetDocument.h"
#include "OrvikFixture.h"

#include <cmath>
#include <cstring>
#include <thread>

namespace
{
    using orvik_test::setReal;

    juce::MemoryBlock saveState (Orvik& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void restoreState (Orvik& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    std::unique_ptr<juce::XmlElement> decode (const juce::MemoryBlock& block)
    {
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    juce::MemoryBlock encode (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    juce::MemoryBlock encode (const juce::String& xmlText)
    {
        return encode (*juce::parseXML (xmlText));
    }

    // The processor's own block with its root attributes replaced and only the given "Other" child.
    juce::MemoryBlock stateBlock (Orvik& processor, const juce::StringPairArray& attributes, const juce::String& otherChildXml = {})
    {
        auto xml = decode (saveState (processor));
        xml->removeAllAttributes();
        xml->deleteAllChildElementsWithTagName ("Other");
        for (const auto& key : attributes.getAllKeys())
            xml->setAttribute (key, attributes[key]);
        if (otherChildXml.isNotEmpty())
            xml->createNewChildElement ("Other")->addChildElement (juce::parseXML (otherChildXml).release());
        return encode (*xml);
    }

    juce::StringPairArray attributes (const juce::String& preset, const juce::String& active)
    {
        juce::StringPairArray result;
        result.set ("preset", preset);
        result.set ("active", active);
        return result;
    }

    float realValue (Orvik& processor, const juce::String& id)
    {
        return processor.parameters.getRawParameterValue (id)->load();
    }
}

TEST (SavedState, FreshInstanceBlock)
{
    Orvik processor;
    const auto xml = decode (saveState (processor));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ORVIK");
    ASSERT_EQ (xml->getNumAttributes(), 3);
    EXPECT_EQ (xml->getAttributeName (0), "preset");
    EXPECT_EQ (xml->getAttributeValue (0), "Init Preset");
    EXPECT_EQ (xml->getAttributeName (1), "active");
    EXPECT_EQ (xml->getAttributeValue (1), "0");
    EXPECT_EQ (xml->getAttributeName (2), "quality");
    EXPECT_EQ (xml->getAttributeValue (2), "standard");

    EXPECT_EQ (xml->getNumChildElements(), ParameterIndex::count);
    EXPECT_EQ (xml->getChildByName ("Other"), nullptr);
    for (int index = 0; index < ParameterIndex::count; ++index)
    {
        auto& parameter = orvik_test::parameter (processor, index);
        const auto* entry = xml->getChildByAttribute ("id", parameter.getParameterID());
        ASSERT_NE (entry, nullptr) << parameter.getParameterID();
        EXPECT_TRUE (entry->hasTagName ("PARAM"));
        EXPECT_EQ ((float) entry->getDoubleAttribute ("value"), parameter.convertFrom0to1 (parameter.getDefaultValue())) << parameter.getParameterID();
    }
}

TEST (SavedState, RestoringASavedBlockRestoresEverythingAndSavesTheSameBlock)
{
    Orvik original;
    setReal (original, "DUOVOX ON", 1.0f);
    setReal (original, "FOGGO DECAY", 3.8f);
    setReal (original, "OUTPUT", -90.0f);
    setReal (original, "SHAPER", 4.0f);
    restoreState (original, stateBlock (original, attributes ("Bass Shelf", "1"),
                                        "<SLOT note=\"kept\"><PARAM id=\"TONUS\" value=\"3\"/></SLOT>"));
    ASSERT_EQ (original.currentPresetName, "Bass Shelf");
    ASSERT_EQ (original.activeSlot, 1);
    ASSERT_TRUE (original.compareSlots[0].isValid());
    ASSERT_FALSE (original.compareSlots[1].isValid());

    const auto first = saveState (original);
    Orvik restored;
    restoreState (restored, first);

    for (int index = 0; index < ParameterIndex::count; ++index)
        EXPECT_EQ (orvik_test::parameter (restored, index).getValue(), orvik_test::parameter (original, index).getValue()) << index;
    EXPECT_EQ (restored.currentPresetName, "Bass Shelf");
    EXPECT_EQ (restored.activeSlot, 1);
    EXPECT_TRUE (restored.compareSlots[0].isEquivalentTo (original.compareSlots[0]));
    EXPECT_FALSE (restored.compareSlots[1].isValid());

    const auto second = saveState (restored);
    EXPECT_EQ (second, first);
    EXPECT_EQ (saveState (restored), second) << "saving changes nothing";

    const auto xml = decode (second);
    EXPECT_EQ (xml->getChildElement (xml->getNumChildElements() - 1)->getTagName(), "Other");

    restoreState (restored, stateBlock (restored, attributes ("Plain", "1")));
    EXPECT_FALSE (restored.compareSlots[0].isValid()) << "a block without Other empties the inactive slot";
    EXPECT_EQ (decode (saveState (restored))->getChildByName ("Other"), nullptr);
}

TEST (SavedState, RestoredNamesAndSlots)
{
    const auto longName = juce::String::repeatedString ("a", 200);
    const auto longNameWithExtension = juce::String::repeatedString ("b", 200) + ".kobuorvik";

    struct Case
    {
        juce::String preset, active;
        bool presetPresent;
        juce::String expectedName;
        int expectedActive;
    };

    const std::vector<Case> cases {
        { "05: Glass Halo", "0", true, "05: Glass Halo", 0 },
        { "05: glass halo", "0", true, "05 glass halo", 0 },
        { "05: Glass Halo ", "0", true, "05 Glass Halo ", 0 },
        { "My: Preset", "1", true, "My Preset", 1 },
        { "\"#@,;:<>*^|?\\/Tape", "0", true, "Tape", 0 },
        { longName, "0", true, longName.substring (0, 128), 0 },
        { longNameWithExtension, "0", true, juce::String::repeatedString ("b", 118) + ".kobuorvik", 0 },
        { "", "0", false, "Init Preset", 0 },
        { "Seven", "7", true, "Seven", 1 },
        { "Minus", "-2", true, "Minus", 0 },
        { "Words", "one", true, "Words", 0 },
        { "Huge", "99999999999999999999", true, "Huge", 1 },
        { "Exponent", "1.1E4294967297", true, "Exponent", 1 },
        { "Tiny", "1E-4294967297", true, "Tiny", 0 },
    };

    for (const auto& testCase : cases)
    {
        Orvik processor;
        juce::StringPairArray pairs;
        if (testCase.presetPresent)
            pairs.set ("preset", testCase.preset);
        pairs.set ("active", testCase.active);
        restoreState (processor, stateBlock (processor, pairs, "<SLOT/>"));

        EXPECT_EQ (processor.currentPresetName, testCase.expectedName) << testCase.preset;
        EXPECT_EQ (processor.activeSlot, testCase.expectedActive) << testCase.active;
        EXPECT_TRUE (processor.compareSlots[(size_t) (1 - testCase.expectedActive)].hasType ("SLOT"));
        EXPECT_FALSE (processor.compareSlots[(size_t) testCase.expectedActive].isValid());

        const auto saved = decode (saveState (processor));
        EXPECT_EQ (saved->getStringAttribute ("active"), juce::String (testCase.expectedActive));
        EXPECT_EQ (saved->getStringAttribute ("preset"), testCase.expectedName);
    }
}

TEST (SavedState, RestoredAttributesKeepTheirOrderAndPresetAndActiveAreOverwrittenInPlace)
{
    Orvik processor;
    juce::StringPairArray pairs;
    pairs.set ("version", "3");
    pairs.set ("active", "1");
    pairs.set ("preset", "A:B");
    restoreState (processor, stateBlock (processor, pairs));

    const auto xml = decode (saveState (processor));
    ASSERT_EQ (xml->getNumAttributes(), 4);
    EXPECT_EQ (xml->getAttributeName (0), "version");
    EXPECT_EQ (xml->getAttributeName (1), "active");
    EXPECT_EQ (xml->getAttributeValue (1), "1");
    EXPECT_EQ (xml->getAttributeName (2), "preset");
    EXPECT_EQ (xml->getAttributeValue (2), "AB");
    EXPECT_EQ (xml->getAttributeName (3), "quality");
}

TEST (SavedState, UnreadableOrForeignBlocksChangeNothing)
{
    Orvik processor;
    setReal (processor, "TONUS", 25.0f);
    restoreState (processor, stateBlock (processor, attributes ("Before", "1"), "<SLOT/>"));
    const auto before = saveState (processor);

    auto foreignRoot = encode ("<PRESET preset=\"After\" active=\"0\"><PARAM id=\"TONUS\" value=\"-50\"/></PRESET>");
    // A state block around text that must not reach JUCE's parser as it stands; the header may
    // declare more text than follows, as in a cut block.
    const auto rawBlock = [] (const char* text, juce::uint32 declaredLength)
    {
        juce::MemoryBlock block;
        block.append ("\x56\x43\x32\x21", 4);
        block.append (&declaredLength, 4);
        block.append (text, std::strlen (text));
        return block;
    };

    // An entity that refers to itself: expanding it would never end.
    const char documentTypeXml[] = "<!DOCTYPE ORVIK [<!ENTITY a \"&&a;\">]><ORVIK preset=\"&a;\"/>";
    // JUCE's parser would never return from this one.
    const char processingInstructionXml[] = "<ORVIK preset=\"After\" active=\"0\"><?x?>x";
    // Bytes that are not UTF-8 (0xff never is): JUCE's parser would read past the end of the text.
    const char brokenXml[] = "<ORVIK preset=\"After\" active=\"0\"><Other></O\xff\xff\xff\xff\xff\xff\xff\xffther></ORVIK>";

    // One attribute twice: the parameter would read one copy and the saved state keep the other.
    const char repeatedValueXml[] = "<ORVIK preset=\"After\" active=\"0\"><PARAM id=\"TONUS\" value=\"-50\" value=\"\"/></ORVIK>";
    const char repeatedIdXml[] = "<ORVIK preset=\"After\" active=\"0\"><PARAM id=\"TONUS\" id=\"OUTPUT\" value=\"5\"/></ORVIK>";
    // An overlong form, which JUCE's UTF-8 check lets through and its writer turns into a stray byte.
    const char overlongXml[] = "<ORVIK preset=\"After\" active=\"0\"><\xc1\xb2/></ORVIK>";

    juce::MemoryBlock randomBytes (4096);
    juce::Random random (1234);
    random.fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());
    auto garbledText = randomBytes;
    garbledText.copyFrom ("\x56\x43\x32\x21", 0, 4);

    juce::MemoryBlock truncated (before.getData(), before.getSize() / 2);

    const std::vector<std::pair<const char*, juce::MemoryBlock>> blocks {
        { "foreign root", foreignRoot },
        { "random bytes", randomBytes },
        { "random text after the XML block marker", garbledText },
        { "half a block", truncated },
        { "a document type declaration", rawBlock (documentTypeXml, sizeof (documentTypeXml)) },
        { "text that is not UTF-8", rawBlock (brokenXml, sizeof (brokenXml) + 300) },
        { "a processing instruction inside the root", rawBlock (processingInstructionXml, sizeof (processingInstructionXml)) },
        { "a repeated value attribute", rawBlock (repeatedValueXml, sizeof (repeatedValueXml)) },
        { "a repeated id attribute", rawBlock (repeatedIdXml, sizeof (repeatedIdXml)) },
        { "an overlong UTF-8 form", rawBlock (overlongXml, sizeof (overlongXml)) },
        { "empty block", juce::MemoryBlock() },
    };

    for (const auto& [what, block] : blocks)
    {
        restoreState (processor, block);
        EXPECT_EQ (saveState (processor), before) << what;
        EXPECT_EQ (processor.currentPresetName, "Before") << what;
    }

    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (saveState (processor), before);

    restoreState (processor, encode ("<orvik preset=\"Lower\" active=\"0\"><PARAM id=\"TONUS\" value=\"-50\"/></orvik>"));
    EXPECT_EQ (processor.currentPresetName, "Lower") << "the root is compared ignoring case";
    EXPECT_EQ (realValue (processor, "TONUS"), -50.0f);
}

TEST (SavedState, NonFiniteValuesKeepThePreviousValueAndTheOutputStaysFinite)
{
    Orvik processor;
    setReal (processor, "OUTPUT", -6.0f);
    setReal (processor, "SHAPER", 2.0f);
    setReal (processor, "PUNCHFORGE ON", 1.0f);
    setReal (processor, "BITGNAW BITS", 4.0f);

    auto xml = decode (saveState (processor));
    xml->getChildByAttribute ("id", "OUTPUT")->setAttribute ("value", "nan");
    xml->getChildByAttribute ("id", "SHAPER")->setAttribute ("value", "NaN");
    xml->getChildByAttribute ("id", "PUNCHFORGE MIX")->setAttribute ("value", "-inf");
    xml->getChildByAttribute ("id", "BITGNAW BITS")->setAttribute ("value", "1e39");
    xml->getChildByAttribute ("id", "TONUS")->setAttribute ("value", "12");
    // The parameter tree reads every child with a known id, whatever its name.
    xml->createNewChildElement ("EXTRA")->setAttribute ("id", "FX AMOUNT");
    xml->getChildByName ("EXTRA")->setAttribute ("value", "nan");
    restoreState (processor, encode (*xml));

    EXPECT_EQ (realValue (processor, "OUTPUT"), -6.0f);
    EXPECT_EQ (realValue (processor, "SHAPER"), 2.0f);
    EXPECT_EQ (realValue (processor, "PUNCHFORGE MIX"), 50.0f);
    EXPECT_EQ (realValue (processor, "BITGNAW BITS"), 4.0f);
    EXPECT_EQ (realValue (processor, "FX AMOUNT"), 75.0f);
    EXPECT_EQ (realValue (processor, "TONUS"), 12.0f);

    orvik_test::expectFiniteOutput (processor);

    const auto saved = decode (saveState (processor));
    EXPECT_EQ ((float) saved->getChildByAttribute ("id", "OUTPUT")->getDoubleAttribute ("value"), -6.0f);
}

// Values are read by the plug-in's own decimal reader, through a host block and a lenient ".xml" file
// alike: a number that does not fit a float, or text that is no plain decimal number, keeps the
// parameter's value; a number that fits is taken (and clamped to the range, as always).
TEST (SavedState, ValuesAreReadAsPlainDecimalNumbersOnly)
{
    constexpr float kept = -6.0f;
    const struct
    {
        const char* text;
        float expected;
    } cases[] {
        { "1.1E4294967297", kept },
        { "-1.1E4294967297", kept },
        { "1E99", kept },
        { "1e39", kept },
        { "1E-4294967297", 0.0f },
        { "-0.0000000000000000000000000000000000000000000000000000001", 0.0f },
        { "-3.000000000000000000000000000000000000000000000000000001", -3.0f },
        { "+5", 5.0f },
        { " 7.5e-1 ", 0.75f },
        { "99999999999999999999999999999", 12.0f },
        { "0x10", kept },
        { "5e", kept },
        { "5 dB", kept },
        { "--5", kept },
        { ".", kept },
        { "infinity", kept },
        { "", kept },
    };

    const auto file = juce::File::createTempFile (".xml");
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.text);
        const auto document = juce::String ("<ORVIK><PARAM id=\"OUTPUT\" value=\"") + testCase.text + "\"/></ORVIK>";

        Orvik fromBlock;
        setReal (fromBlock, "OUTPUT", kept);
        restoreState (fromBlock, encode (document));
        EXPECT_EQ (realValue (fromBlock, "OUTPUT"), testCase.expected);

        Orvik fromFile;
        setReal (fromFile, "OUTPUT", kept);
        ASSERT_TRUE (file.replaceWithText (document));
        ASSERT_TRUE (loadLenientPresetFile (file, fromFile.parameters));
        EXPECT_EQ (realValue (fromFile, "OUTPUT"), testCase.expected);
    }
    file.deleteFile();
}

TEST (SavedState, OnlyTheFirstOtherChildIsTheSlotAndNoneStaysInTheParameterState)
{
    Orvik processor;
    auto xml = decode (stateBlock (processor, attributes ("Two", "0"), "<FIRST/>"));
    xml->createNewChildElement ("Other")->createNewChildElement ("SECOND");
    restoreState (processor, encode (*xml));

    EXPECT_TRUE (processor.compareSlots[1].hasType ("FIRST"));
    const auto saved = decode (saveState (processor));
    int otherCount = 0;
    for (auto* child : saved->getChildWithTagNameIterator ("Other"))
    {
        ++otherCount;
        EXPECT_NE (child->getChildByName ("FIRST"), nullptr);
    }
    EXPECT_EQ (otherCount, 1);

    restoreState (processor, stateBlock (processor, attributes ("Empty", "0"), {}));
    auto withEmptyOther = decode (saveState (processor));
    withEmptyOther->createNewChildElement ("Other");
    restoreState (processor, encode (*withEmptyOther));
    EXPECT_FALSE (processor.compareSlots[1].isValid()) << "an empty Other leaves the slot empty";
}

TEST (SavedState, AnOtherChildFromALoadedDocumentIsNotSavedAsTheSlot)
{
    Orvik processor;
    const auto file = juce::File::createTempFile (".xml");
    ASSERT_TRUE (file.replaceWithText ("<ORVIK><PARAM id=\"TONUS\" value=\"5\"/><Other><STALE/></Other></ORVIK>"));
    ASSERT_TRUE (loadLenientPresetFile (file, processor.parameters));
    file.deleteFile();

    EXPECT_EQ (decode (saveState (processor))->getChildByName ("Other"), nullptr);
}

TEST (SavedState, StateCallsWaitForTheStateLock)
{
    Orvik processor;
    const auto block = stateBlock (processor, attributes ("Locked Out", "0"));
    std::atomic<bool> restored { false };
    std::thread host;
    {
        const juce::ScopedLock lock (processor.stateLock);
        host = std::thread ([&] {
            restoreState (processor, block);
            restored = true;
        });
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        EXPECT_FALSE (restored.load());
        EXPECT_EQ (processor.currentPresetName, "Init Preset");
    }
    host.join();
    EXPECT_EQ (processor.currentPresetName, "Locked Out");
}

// The quality setting travels with the project's state: restored with it, untouched by presets and the
// compare slots. A state from before the setting has none and is Standard; a damaged one is Standard with
// a note in the log, and the rest of the state restores.
TEST (SavedState, QualityIsKeptWithTheProjectAndADamagedOneIsStandard)
{
    Orvik original;
    original.setQuality (Quality::hq);
    setReal (original, "TONUS", 25.0f);
    Orvik restored;
    restoreState (restored, saveState (original));
    EXPECT_EQ (restored.getQuality(), Quality::hq);
    EXPECT_EQ (restored.getLatencySamples(), Orvik::highQualityLatency);

    ASSERT_TRUE (loadFactoryPreset (restored, factoryPresets[3].name));
    replaceParameterState (restored.parameters, juce::ValueTree::fromXml (*decode (stateBlock (original, attributes ("Doc", "0")))));
    std::swap (restored.compareSlots[0], restored.compareSlots[1]);
    EXPECT_EQ (restored.getQuality(), Quality::hq) << "presets and slots leave it";

    struct LogCapture : juce::Logger
    {
        juce::StringArray lines;
        void logMessage (const juce::String& message) override { lines.add (message); }
    };

    struct Case
    {
        const char* stored; // nullptr: no attribute
        Quality expected;
        bool logged;
    };
    const Case cases[] {
        { nullptr, Quality::standard, false },
        { "standard", Quality::standard, false },
        { "hq", Quality::hq, false },
        { "hq-when-rendering", Quality::hqWhenRendering, false },
        { "HQ", Quality::standard, true },
        { "", Quality::standard, true },
        { "ultra \"<&", Quality::standard, true },
    };
    for (const auto& testCase : cases)
    {
        auto pairs = attributes ("Kept", "0");
        if (testCase.stored != nullptr)
            pairs.set ("quality", testCase.stored);
        Orvik processor;
        processor.setQuality (Quality::hq);
        LogCapture log;
        juce::Logger::setCurrentLogger (&log);
        restoreState (processor, stateBlock (original, pairs));
        juce::Logger::setCurrentLogger (nullptr);

        const juce::String name = testCase.stored == nullptr ? "(none)" : testCase.stored;
        EXPECT_EQ (processor.getQuality(), testCase.expected) << name;
        EXPECT_EQ (processor.getLatencySamples(), testCase.expected == Quality::hq ? Orvik::highQualityLatency : 0) << name;
        EXPECT_EQ (log.lines.size(), testCase.logged ? 1 : 0) << name;
        if (testCase.logged)
        {
            EXPECT_TRUE (log.lines[0].contains ("quality") && log.lines[0].contains ("Standard")) << log.lines[0];
        }
        EXPECT_EQ (realValue (processor, "TONUS"), 25.0f) << name;
        EXPECT_EQ (processor.currentPresetName, "Kept") << name;
        EXPECT_EQ (decode (saveState (processor))->getStringAttribute ("quality"), qualityStateText (testCase.expected)) << name;
    }
}
