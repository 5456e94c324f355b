#include "OrvikFixture.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetDocument.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstring>
#include <functional>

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

    // Writes AIFF for a ".aiff" name, else WAV.
    void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& samples, double rate, int bits)
    {
        file.deleteFile();
        std::unique_ptr<juce::AudioFormat> format;
        if (file.hasFileExtension ("aiff"))
            format = std::make_unique<juce::AiffAudioFormat>();
        else
            format = std::make_unique<juce::WavAudioFormat>();
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.release(), rate, (unsigned) samples.getNumChannels(), bits, {}, 0));
        writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    }

    std::unique_ptr<juce::AudioFormatReader> openAudio (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerFormat (new juce::WavAudioFormat(), true);
        formats.registerFormat (new juce::AiffAudioFormat(), false);
        return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
    }

    juce::AudioBuffer<float> readAudio (const juce::File& file, double& rate)
    {
        auto reader = openAudio (file);
        juce::AudioBuffer<float> samples;
        if (reader == nullptr)
            return samples;
        rate = reader->sampleRate;
        samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&samples, 0, samples.getNumSamples(), 0, true, true);
        return samples;
    }

    // The "now" text --list-params shows for one parameter.
    juce::String currentText (const juce::String& listing, const juce::String& id)
    {
        for (const auto& line : juce::StringArray::fromLines (listing))
            if (line.startsWith (id + "  "))
                return line.fromLastOccurrenceOf ("now ", false, false);
        return {};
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
        juce::File operator/ (const juce::String& name) const { return folder.getFile().getChildFile (name); }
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
        writeAudio (folder / "in.wav", input, c.rate, 32);

        const auto run = runRender ({ (folder / "in.wav").getFullPathName(), "--preset", "Init Preset", "-o", (folder / "out.wav").getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains ("real time")) << run.output;
        EXPECT_TRUE (run.output.contains (" dBFS, RMS ")) << run.output;
        EXPECT_FALSE (run.output.contains ("non-finite")) << run.output;

        double rate = 0.0;
        const auto output = readAudio (folder / "out.wav", rate);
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
    writeAudio (folder / "in.wav", input, rate, 32);

    const auto run = runRender ({ (folder / "in.wav").getFullPathName(), "-p", "broken clock", "--block", juce::String (blockSize),
                                  "-o", (folder / "out.wav").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    double readRate = 0.0;
    const auto rendered = readAudio (folder / "out.wav", readRate);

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
    const auto signal = shortSignal (2, 48000.0);
    writeAudio (folder / "in.wav", signal, 48000.0, 24);
    (folder / "existing.wav").replaceWithText ("keep me");
    (folder / "notes.txt").replaceWithText ("not audio");
    (folder / "folder").createDirectory();
    (folder / "folder.wav").createDirectory();
    (folder / "blocker").replaceWithText ("a file where a folder should be");
    const auto in = (folder / "in.wav").getFullPathName();
    const auto existing = (folder / "existing.wav").getFullPathName();
    const auto fresh = (folder / "fresh.wav").getFullPathName();

    // Inputs holding less audio than their headers declare: cut in half, cut inside the last frame, and an
    // AIFF whose COMM chunk declares one frame more than its sound data chunk holds.
    auto rewrite = [&] (const char* name, int bits, const std::function<void (juce::MemoryBlock&)>& change) {
        writeAudio (folder / name, signal, 48000.0, bits);
        juce::MemoryBlock data;
        (folder / name).loadFileAsData (data);
        change (data);
        (folder / name).replaceWithData (data.getData(), data.getSize());
        return (folder / name).getFullPathName();
    };
    const auto halfWav = rewrite ("half.wav", 32, [] (juce::MemoryBlock& data) { data.setSize (data.getSize() / 2); });
    const auto shortWav = rewrite ("short.wav", 24, [] (juce::MemoryBlock& data) { data.setSize (data.getSize() - 3); });
    const auto shortAiff = rewrite ("short.aiff", 24, [] (juce::MemoryBlock& data) { data.setSize (data.getSize() - 3); });
    const auto inflatedAiff = rewrite ("inflated.aiff", 24, [] (juce::MemoryBlock& data) {
        auto* bytes = static_cast<char*> (data.getData());
        auto* frames = std::search (bytes, bytes + data.getSize(), "COMM", "COMM" + 4) + 10;
        const auto bigEndianFrames = juce::ByteOrder::swapIfLittleEndian (juce::ByteOrder::bigEndianInt (frames) + 1);
        std::memcpy (frames, &bigEndianFrames, 4);
    });

    struct Case { juce::StringArray arguments; const char* message; };
    const Case cases[] = {
        { { (folder / "missing.wav").getFullPathName(), "-o", existing }, "input file not found" },
        { { (folder / "notes.txt").getFullPathName(), "-o", existing }, "unsupported audio format" },
        { { halfWav, "-o", existing }, "input file holds less audio than its header declares" },
        { { shortWav, "-o", fresh }, "input file holds less audio than its header declares" },
        { { shortAiff, "-o", fresh }, "input file holds less audio than its header declares" },
        { { inflatedAiff, "-o", fresh }, "input file holds less audio than its header declares" },
        { { in, "-p", "No Such Preset", "-o", existing }, "unknown preset: No Such Preset" },
        { { in, "-s", "FOGGO DECAYS=2", "-o", existing }, "unknown parameter: FOGGO DECAYS" },
        { { in, "-s", "FOGGO DECAY=9", "-o", existing }, "value out of range for FOGGO DECAY" },
        { { in, "-s", "FOGGO DECAY=2s", "-o", existing }, "not a number for FOGGO DECAY" },
        { { in, "-s", "DUOVOX ON=0.5", "-o", fresh }, "not a switch setting for DUOVOX ON: 0.5" },
        { { in, "-s", "MONO=maybe", "-o", fresh }, "not a switch setting for MONO: maybe" },
        { { in, "-f", (folder / "notes.txt").getFullPathName(), "-o", existing }, "not a valid ORVIK preset file" },
        { { in, "--state", (folder / "notes.txt").getFullPathName(), "-o", existing }, "not an ORVIK state block" },
        { { in, "-o", in }, "the output would overwrite the input" },
        { { in, "-o", (folder / "folder").getFullPathName() }, "cannot write output file" },
        { { in, "-o", (folder / "folder.wav").getFullPathName() }, ".wav (Is a directory)" },
        { { in, "-o", (folder / "blocker").getChildFile ("out.wav").getFullPathName() }, "out.wav (Not a directory)" },
        { { in, "-o", (folder / "nowhere").getChildFile ("out.wav").getFullPathName() }, "out.wav (No such file or directory)" },
        { { folder.folder.getFile().getFullPathName(), "-o", fresh }, "input is a directory, not an audio file" },
        { { in, "-s", "TEXTURE=Dusty", "-o", fresh }, "not a choice for TEXTURE: Dusty (" },
        { { in, "--save-state", (folder / "state.bin").getFullPathName(), "-o", (folder / "out.mp3").getFullPathName() }, "unsupported output format" },
        { { in, "-o", (folder / "out").getFullPathName() }, "unsupported output format" },
        { { in, "--plugin", (folder / "nowhere.vst3").getFullPathName(), "-o", existing }, "plug-in bundle not found" },
        { { in, "--block", "0" }, "block size must be" },
        { { in, "--bogus" }, "unknown option: --bogus" },
        { { in, "-p", "-o", fresh }, "missing value after -p" },
        { { in, "-s", "--24bit", "-o", fresh }, "missing value after -s" },
        { { in, "-o" }, "missing value after -o" },
        { { in, "--rate", "44100", "-o", fresh }, "--rate applies only to the demo signal" },
        { { in, "--quality", "ultra", "-o", fresh }, "quality must be standard or hq: ultra" },
        { { in, "--quality", "hq-when-rendering", "-o", existing }, "quality must be standard or hq: hq-when-rendering" },
        { { in, "--quality", "-o", fresh }, "missing value after --quality" },
    };

    const auto inputBefore = (folder / "in.wav").loadFileAsString();
    const auto filesBefore = folder.folder.getFile().getNumberOfChildFiles (juce::File::findFiles);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto run = runRender (c.arguments);
        EXPECT_NE (run.exitCode, 0);
        EXPECT_TRUE (run.output.startsWith ("orvik-render: ")) << run.output;
        EXPECT_FALSE (run.output.trim().containsChar ('\n')) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        EXPECT_EQ ((folder / "existing.wav").loadFileAsString(), "keep me");
        EXPECT_EQ ((folder / "in.wav").loadFileAsString(), inputBefore);
        EXPECT_EQ (folder.folder.getFile().getNumberOfChildFiles (juce::File::findFiles), filesBefore) << "nothing is written, no temporary file is left behind";
    }
}

TEST (RenderTool, OutputFormatFollowsTheExtension)
{
    RenderFolder folder;
    constexpr double rate = 44100.0;
    const auto input = shortSignal (2, rate);
    writeAudio (folder / "in.wav", input, rate, 32);
    writeAudio (folder / "in.aiff", input, rate, 24);

    // JUCE's AIFF writer has no float, so AIFF output is 24-bit with or without --24bit. The longest names a
    // folder takes (255 bytes) are written too: the temporary file beside them has a short name of its own.
    struct Case { const char* input; juce::String output; bool twentyFourBit; const char* format; unsigned bits; bool isFloat; };
    const Case cases[] = {
        { "in.wav",  "out.wav",  false, "WAV file",  32, true },
        { "in.wav",  "out.WAV",  true,  "WAV file",  24, false },
        { "in.wav",  "out.aiff", false, "AIFF file", 24, false },
        { "in.wav",  "out.AIF",  true,  "AIFF file", 24, false },
        { "in.aiff", "from-aiff.wav", false, "WAV file", 32, true },
        { "in.wav",  juce::String::repeatedString ("w", 251) + ".wav", false, "WAV file", 32, true },
        { "in.wav",  juce::String::repeatedString ("a", 250) + ".aiff", false, "AIFF file", 24, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.input) + " -> " + c.output);
        juce::StringArray arguments { (folder / c.input).getFullPathName(), "-p", "Init Preset", "-o", (folder / c.output).getFullPathName() };
        if (c.twentyFourBit)
            arguments.add ("--24bit");
        const auto run = runRender (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        auto reader = openAudio (folder / c.output);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->getFormatName(), c.format);
        EXPECT_EQ (reader->bitsPerSample, c.bits);
        EXPECT_EQ (reader->usesFloatingPointData, c.isFloat);
        EXPECT_EQ (reader->sampleRate, rate);

        double readRate = 0.0;
        const auto output = readAudio (folder / c.output, readRate);
        ASSERT_EQ (output.getNumChannels(), 2);
        ASSERT_GE (output.getNumSamples(), input.getNumSamples());
        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < input.getNumSamples(); ++n)
                ASSERT_NEAR (output.getSample (channel, n), input.getSample (channel, n), 1.0e-6f) << n;
    }
    EXPECT_EQ (folder.folder.getFile().getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"),
               folder.folder.getFile().getNumberOfChildFiles (juce::File::findFiles, "*")) << "no temporary file is left";
}

// A float WAV needs an 18-byte format chunk (cbSize 0) and a fact chunk, else readers warn about the header.
TEST (RenderTool, FloatWavCarriesTheCompleteFloatHeader)
{
    RenderFolder folder;
    constexpr double rate = 44100.0;
    writeAudio (folder / "in.wav", shortSignal (1, rate), rate, 16);
    const auto run = runRender ({ (folder / "in.wav").getFullPathName(), "-o", (folder / "out.wav").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::MemoryBlock bytes;
    ASSERT_TRUE ((folder / "out.wav").loadFileAsData (bytes));
    juce::MemoryInputStream in (bytes, false);
    auto chunkName = [&in] { char name[5] = {}; in.read (name, 4); return juce::String (name); };
    EXPECT_EQ (chunkName(), "RIFF");
    EXPECT_EQ (in.readInt(), (int) bytes.getSize() - 8);
    EXPECT_EQ (chunkName(), "WAVE");
    EXPECT_EQ (chunkName(), "fmt ");
    EXPECT_EQ (in.readInt(), 18);
    EXPECT_EQ (in.readShort(), 3) << "IEEE float";
    EXPECT_EQ (in.readShort(), 2);
    EXPECT_EQ (in.readInt(), 44100);
    EXPECT_EQ (in.readInt(), 44100 * 8);
    EXPECT_EQ (in.readShort(), 8);
    EXPECT_EQ (in.readShort(), 32);
    EXPECT_EQ (in.readShort(), 0) << "cbSize";
    EXPECT_EQ (chunkName(), "fact");
    EXPECT_EQ (in.readInt(), 4);
    const auto frames = in.readInt();
    EXPECT_EQ (chunkName(), "data");
    EXPECT_EQ (in.readInt(), frames * 8);
    EXPECT_EQ (in.getPosition() + frames * 8, (juce::int64) bytes.getSize());

    double readRate = 0.0;
    EXPECT_EQ (readAudio (folder / "out.wav", readRate).getNumSamples(), frames);
}

TEST (RenderTool, SwitchesAndChoicesTakeTheirTexts)
{
    struct Case { juce::StringArray settings; const char* id; const char* shown; };
    const Case cases[] = {
        { { "DUOVOX ON=On" }, "DUOVOX ON", "On" },
        { { "DUOVOX ON=on" }, "DUOVOX ON", "On" },
        { { "DUOVOX ON=TRUE" }, "DUOVOX ON", "On" },
        { { "DUOVOX ON=1" }, "DUOVOX ON", "On" },
        { { "MONO=on", "MONO=Off" }, "MONO", "Off" },
        { { "MONO=on", "MONO=OFF" }, "MONO", "Off" },
        { { "MONO=on", "MONO=false" }, "MONO", "Off" },
        { { "MONO=on", "MONO=0" }, "MONO", "Off" },
        { { "TEXTURE=dust" }, "TEXTURE", "Dust" },
        { { "SHAPER=Hard clip" }, "SHAPER", "Hard clip" },
        { { "SHAPER=2" }, "SHAPER", "Tube" },
        { { "OUTPUT=-6" }, "OUTPUT", "-6.00" },
    };
    for (const auto& c : cases)
    {
        juce::StringArray arguments;
        for (const auto& setting : c.settings)
            arguments.addArray ({ "-s", setting });
        arguments.add ("--list-params");
        SCOPED_TRACE (arguments.joinIntoString (" "));
        const auto run = runRender (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (currentText (run.output, c.id), c.shown) << run.output;
    }
}

// Samples near the float maximum overflow at OUTPUT +12 dB; just below it they stay huge but finite.
TEST (RenderTool, SummaryReportsNonFiniteOutput)
{
    RenderFolder folder;
    constexpr double rate = 48000.0;
    juce::AudioBuffer<float> huge (2, 4800);
    for (int n = 0; n < huge.getNumSamples(); ++n)
    {
        huge.setSample (0, n, 3.0e38f);
        huge.setSample (1, n, -3.0e38f);
    }
    writeAudio (folder / "huge.wav", huge, rate, 32);

    const auto overflowing = runRender ({ (folder / "huge.wav").getFullPathName(), "-s", "OUTPUT=12", "-o", (folder / "a.wav").getFullPathName() });
    ASSERT_EQ (overflowing.exitCode, 0) << overflowing.output;
    EXPECT_TRUE (overflowing.output.contains ("non-finite samples")) << overflowing.output;
    EXPECT_FALSE (overflowing.output.contains ("dBFS")) << overflowing.output;

    const auto finite = runRender ({ (folder / "huge.wav").getFullPathName(), "-o", (folder / "b.wav").getFullPathName() });
    ASSERT_EQ (finite.exitCode, 0) << finite.output;
    EXPECT_TRUE (finite.output.contains ("peak 769.5/769.5 dBFS, RMS 76")) << finite.output;
    EXPECT_FALSE (finite.output.contains ("non-finite") || finite.output.contains ("inf")) << finite.output;
}

// HQ reaches the hosted plug-in: PUNCHFORGE and BLAZZER driven render exactly as the processor renders in HQ, which
// differs from Standard; the quality travels in the saved state block and applies in the order of the settings.
TEST (RenderTool, QualityHqRendersAsTheProcessorInHq)
{
    RenderFolder folder;
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    const auto input = shortSignal (2, rate);
    writeAudio (folder / "in.wav", input, rate, 32);
    const auto in = (folder / "in.wav").getFullPathName();
    auto render = [&] (const char* name, juce::StringArray settings) {
        settings.insert (0, in);
        settings.addArray ({ "--block", juce::String (blockSize), "-o", (folder / name).getFullPathName() });
        const auto run = runRender (settings);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return folder / name;
    };

    const auto hq = render ("hq.wav", { "-p", "kick foundry", "--quality", "HQ", "--save-state", (folder / "hq.state").getFullPathName() });
    double readRate = 0.0;
    const auto rendered = readAudio (hq, readRate);

    Orvik reference;
    applyFactoryPreset (reference, findFactoryPreset ("06: Kick Foundry"));
    reference.setQuality (Quality::hq);
    reference.setNonRealtime (true);
    reference.setRateAndBufferSizeDetails (rate, blockSize);
    reference.prepareToPlay (rate, blockSize);
    ASSERT_TRUE (reference.isRunningHighQuality());
    juce::AudioBuffer<float> expected (2, rendered.getNumSamples());
    expected.clear();
    for (int channel = 0; channel < 2; ++channel)
        expected.copyFrom (channel, 0, input, channel, 0, input.getNumSamples());
    processInBlocks (reference, expected, blockSize);

    ASSERT_GT (rendered.getNumSamples(), input.getNumSamples() + Orvik::highQualityLatency);
    for (int channel = 0; channel < 2; ++channel)
        for (int n = 0; n < rendered.getNumSamples(); ++n)
            ASSERT_EQ (rendered.getSample (channel, n), expected.getSample (channel, n)) << channel << " " << n;

    const auto standard = render ("standard.wav", { "-p", "kick foundry" });
    EXPECT_TRUE (render ("explicit-standard.wav", { "-p", "kick foundry", "--quality", "standard" }).hasIdenticalContentTo (standard))
        << "Standard is the default";
    EXPECT_FALSE (hq.hasIdenticalContentTo (standard));

    const auto state = (folder / "hq.state").getFullPathName();
    juce::MemoryBlock block;
    ASSERT_TRUE ((folder / "hq.state").loadFileAsData (block));
    const auto stateXml = parseStateBlock (block.getData(), (int) block.getSize());
    ASSERT_NE (stateXml, nullptr);
    EXPECT_EQ (stateXml->getStringAttribute ("quality"), "hq");
    EXPECT_TRUE (render ("from-state.wav", { "--state", state }).hasIdenticalContentTo (hq));
    EXPECT_TRUE (render ("state-then-standard.wav", { "--state", state, "--quality", "standard" }).hasIdenticalContentTo (standard));
    EXPECT_TRUE (render ("hq-then-state.wav", { "--quality", "standard", "--state", state }).hasIdenticalContentTo (hq));
    EXPECT_TRUE (render ("hq-then-preset.wav", { "--quality", "hq", "-p", "kick foundry" }).hasIdenticalContentTo (hq))
        << "a preset leaves the quality as it is";
}

// In HQ the whole output, dry signal included, comes the latency later, and the render runs on until the input's
// end has come through it, however quiet the input is just before that end.
TEST (RenderTool, QualityHqDelaysTheOutputByTheLatencyAndKeepsTheInputsEnd)
{
    RenderFolder folder;
    constexpr double rate = 48000.0;
    auto input = shortSignal (2, rate);
    const int length = input.getNumSamples();
    for (int channel = 0; channel < 2; ++channel)
    {
        input.clear (channel, length - 300, 300);
        input.setSample (channel, length - 1, channel == 0 ? 0.5f : -0.25f);
    }
    writeAudio (folder / "in.wav", input, rate, 32);

    for (const int blockSize : { 1, 64, 512 })
    {
        SCOPED_TRACE (blockSize);
        const auto run = runRender ({ (folder / "in.wav").getFullPathName(), "-p", "Init Preset", "--quality", "hq",
                                      "--block", juce::String (blockSize), "-o", (folder / "out.wav").getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        double readRate = 0.0;
        const auto output = readAudio (folder / "out.wav", readRate);
        ASSERT_EQ (output.getNumChannels(), 2);
        ASSERT_GE (output.getNumSamples(), length + Orvik::highQualityLatency);
        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < length + Orvik::highQualityLatency; ++n)
            {
                const float delayed = n >= Orvik::highQualityLatency ? input.getSample (channel, n - Orvik::highQualityLatency) : 0.0f;
                ASSERT_NEAR (output.getSample (channel, n), delayed, 1.0e-6f) << channel << " " << n;
            }
    }
}
