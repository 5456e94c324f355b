#include "OrvikFixture.h"

TEST (Processor, IdentityTailMidiAndPrograms)
{
    Orvik processor;
    EXPECT_EQ (processor.getName(), "KOBU Orvik");
    EXPECT_EQ (processor.getTailLengthSeconds(), 8.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (processor.currentPresetName, "Init Preset");

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    processor.currentPresetName = "My sound";
    for (int index : { 0, 1, -1, 99 })
        EXPECT_EQ (processor.getProgramName (index), "Init Preset");
}

TEST (Processor, BusesAndLayouts)
{
    Orvik processor;
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);

    using Set = juce::AudioChannelSet;
    struct Case { Set input; Set output; bool accepted; };
    const Case cases[] = {
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::mono(), false },
        { Set::stereo(), Set::create5point1(), false },
        { Set::create5point1(), Set::stereo(), false },
        { Set::createLCR(), Set::stereo(), false },
        { Set::disabled(), Set::stereo(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }

    juce::AudioProcessor::BusesLayout noInput;
    noInput.outputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.isBusesLayoutSupported (noInput));
}

TEST (Processor, PresetFolderIsUnderUserApplicationData)
{
    const auto folder = Orvik::presetFolderLocation();
    EXPECT_EQ (folder, juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("KOBU Audio").getChildFile ("ORVIK").getChildFile ("Presets"));
}
