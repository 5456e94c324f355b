#include "OrvikFixture.h"
#include "presets/FactoryPresets.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace orvik_test;

namespace
{
    struct RunResult
    {
        int exitCode = -1;
        juce::String output;
    };

    RunResult runRender (const juce::StringArray& arguments)
    {
        juce::StringArray command { ORVIK_RENDER };
        command.addArray (arguments);
        juce::ChildProcess process;
        RunResult result;
        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return result;
        result.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        result.exitCode = (int) process.getExitCode();
        return result;
    }

    void writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double rate, int bits)
    {
        file.deleteFile();
        juce::WavAudioFormat wav;
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.release(), rate, (unsigned) samples.getNumChannels(), bits, {}, 0));
        writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    }

    juce::AudioBuffer<float> readWav (const juce::File& file, double& rate)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        juce::AudioBuffer<float> samples;
        if (reader == nullptr)
            return samples;
        rate = reader->sampleRate;
        samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&samples, 0, samples.getNumSamples(), 0, true, true);
        return samples;
    }

    // A short signal that ends in silence, so the render keeps only a short tail.
    juce::AudioBuffer<float> shortSignal (int channels, double rate)
    {
        auto stereo = makeTestSignal ((int) (rate * 0.25), rate);
        juce::AudioBuffer<float> signal (channels, stereo.getNumSamples());
        for (int channel = 0; channel < channels; ++channel)
            signal.copyFrom (channel, 0, stereo, channel, 0, stereo.getNumSamples());
        return signal;
    }

    struct RenderFolder
    {
        juce::TemporaryFile folder { "orvik-render-test" };
        RenderFolder() { folder.getFile().createDirectory(); }
        ~RenderFolder() { folder.getFile().deleteRecursively(); }
        juce::File operator/ (const char* name) const { return folder.getFile().getChildFile (name); }
    };
}

TEST (RenderTool, InitPresetReproducesTheInput)
{
    RenderFolder folder;
    struct Case { int channels; double rate; };
    for (const auto& c : { Case { 1, 44100.0 }, Case { 2, 44100.0 }, Case { 1, 96000.0 }, Case { 2, 96000.0 } })
    {
        SCOPED_TRACE (juce::String (c.channels) + " channels at " + juce::String (c.rate));
        const auto input = shortSignal (c.channels, c.rate);
        writeWav (folder / "in.wav", input, c.rate, 32);

        const auto run = runRender ({ (folder / "in.wav").getFullPathName(), "--preset", "Init Preset", "-o", (folder / "out.wav").getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains ("real time")) << run.output;

        double rate = 0.0;
        const auto output = readWav (folder / "out.wav", rate);
        EXPECT_EQ (rate, c.rate);
        ASSERT_EQ (output.getNumChannels(), 2);
        ASSERT_GE (output.getNumSamples(), input.getNumSamples());
        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < input.getNumSamples(); ++n)
                ASSERT_NEAR (output.getSample (channel, n), input.getSample (juce::jmin (channel, c.channels - 1), n), 1.0e-6f) << n;
    }
}

TEST (RenderTool, FactoryPresetRenderEqualsTheInProcessProcessor)
{
    RenderFolder folder;
    constexpr double rate = 48000.0;
    constexpr int blockSize = 333;
    const auto input = shortSignal (2, rate);
    writeWav (folder / "in.wav", input, rate, 32);

    const auto run = runRender ({ (folder / "in.wav").getFullPathName(), "-p", "broken clock", "--block", juce::String (blockSize),
                                  "-o", (folder / "out.wav").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    double readRate = 0.0;
    const auto rendered = readWav (folder / "out.wav", readRate);

    Orvik reference;
    applyFactoryPreset (reference, findFactoryPreset ("10: Broken Clock"));
    reference.setRateAndBufferSizeDetails (rate, blockSize);
    reference.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> expected (2, rendered.getNumSamples());
    expected.clear();
    for (int channel = 0; channel < 2; ++channel)
        expected.copyFrom (channel, 0, input, channel, 0, input.getNumSamples());
    processInBlocks (reference, expected, blockSize);

    ASSERT_GT (rendered.getNumSamples(), input.getNumSamples());
    for (int channel = 0; channel < 2; ++channel)
        for (int n = 0; n < rendered.getNumSamples(); ++n)
            ASSERT_EQ (rendered.getSample (channel, n), expected.getSample (channel, n)) << channel << " " << n;
}

TEST (RenderTool, SettingsApplyInOrderAndStateRoundTrips)
{
    RenderFolder folder;
    const auto first = runRender ({ "--rate", "22050", "-p", "05: Glass Halo", "-s", "FOGGO DECAY=0.5", "-s", "TEXTURE=Dust",
                                    "--save-state", (folder / "state.bin").getFullPathName(), "-o", (folder / "a.wav").getFullPathName() });
    ASSERT_EQ (first.exitCode, 0) << first.output;

    const auto listed = runRender ({ "--state", (folder / "state.bin").getFullPathName(), "--list-params" });
    ASSERT_EQ (listed.exitCode, 0) << listed.output;
    EXPECT_TRUE (listed.output.contains ("now 0.50")) << listed.output;
    EXPECT_TRUE (listed.output.contains ("now Dust")) << listed.output;

    const auto second = runRender ({ "--rate", "22050", "--state", (folder / "state.bin").getFullPathName(), "-o", (folder / "b.wav").getFullPathName() });
    ASSERT_EQ (second.exitCode, 0) << second.output;
    EXPECT_TRUE ((folder / "a.wav").hasIdenticalContentTo (folder / "b.wav"));

    // A preset applied after a parameter setting overrides it.
    const auto overridden = runRender ({ "-s", "FOGGO DECAY=0.5", "-p", "glass halo", "--list-params" });
    EXPECT_TRUE (overridden.output.contains ("now 3.80")) << overridden.output;
}

TEST (RenderTool, BadInputGivesOneLineErrorAndLeavesFilesAlone)
{
    RenderFolder folder;
    writeWav (folder / "in.wav", shortSignal (2, 48000.0), 48000.0, 24);
    (folder / "existing.wav").replaceWithText ("keep me");
    (folder / "notes.txt").replaceWithText ("not audio");
    (folder / "folder").createDirectory();
    (folder / "blocker").replaceWithText ("a file where a folder should be");
    const auto in = (folder / "in.wav").getFullPathName();
    const auto existing = (folder / "existing.wav").getFullPathName();

    struct Case { juce::StringArray arguments; const char* message; };
    const Case cases[] = {
        { { (folder / "missing.wav").getFullPathName(), "-o", existing }, "input file not found" },
        { { (folder / "notes.txt").getFullPathName(), "-o", existing }, "unsupported audio format" },
        { { in, "-p", "No Such Preset", "-o", existing }, "unknown preset: No Such Preset" },
        { { in, "-s", "FOGGO DECAYS=2", "-o", existing }, "unknown parameter: FOGGO DECAYS" },
        { { in, "-s", "FOGGO DECAY=9", "-o", existing }, "value out of range for FOGGO DECAY" },
        { { in, "-s", "FOGGO DECAY=2s", "-o", existing }, "not a number for FOGGO DECAY" },
        { { in, "-f", (folder / "notes.txt").getFullPathName(), "-o", existing }, "not a valid ORVIK preset file" },
        { { in, "--state", (folder / "notes.txt").getFullPathName(), "-o", existing }, "not an ORVIK state block" },
        { { in, "-o", in }, "the output would overwrite the input" },
        { { in, "-o", (folder / "folder").getFullPathName() }, "cannot write output file" },
        { { in, "-o", (folder / "blocker").getChildFile ("out.wav").getFullPathName() }, "cannot write output file" },
        { { in, "--plugin", (folder / "nowhere.vst3").getFullPathName(), "-o", existing }, "plug-in bundle not found" },
        { { in, "--block", "0" }, "block size must be" },
        { { in, "--bogus" }, "unknown option: --bogus" },
    };

    const auto inputBefore = (folder / "in.wav").loadFileAsString();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto run = runRender (c.arguments);
        EXPECT_NE (run.exitCode, 0);
        EXPECT_TRUE (run.output.startsWith ("orvik-render: ")) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        EXPECT_EQ ((folder / "existing.wav").loadFileAsString(), "keep me");
        EXPECT_EQ ((folder / "in.wav").loadFileAsString(), inputBefore);
    }
    EXPECT_EQ (folder.folder.getFile().getNumberOfChildFiles (juce::File::findFiles), 4) << "no temporary file is left behind";
}
