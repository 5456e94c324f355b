#include "BusySettings.h"
#include "ClapEmbeddingWindow.h"
#include "HostedPlugin.h"
#include "AllocationCounter.h"
#include "OrvikFixture.h"
#include "QualityStates.h"
#include "TemporaryHome.h"
#include "editor/Panel.h"
#include "editor/PanelLayout.h"
#include "formats/clap/ClapParameterIds.h"

#include <cmath>
#include <functional>

using clap_test_host::InputEvents;
using Mouse = clap_test_host::EmbeddingWindow::Mouse;
using clap_test_host::OutputEvents;
using clap_test_host::Plugin;

namespace
{
    std::vector<std::string> featuresOf (const clap_plugin_descriptor_t& descriptor)
    {
        std::vector<std::string> features;
        for (auto* const* feature = descriptor.features; feature != nullptr && *feature != nullptr; ++feature)
            features.push_back (*feature);
        return features;
    }

    // Every module on, with non-default knobs and choices, and the master section moved.
    const auto busySettings = [] {
        std::vector<std::pair<const char*, float>> settings (std::begin (busyModuleSettings), std::end (busyModuleSettings));
        settings.insert (settings.end(), { { "TONUS", -35 }, { "OUTPUT", -3 }, { "FX AMOUNT", 90 } });
        return settings;
    }();

    clap_id idOf (const char* identifier) { return clapParameterId (identifier); }

    // The processor's own parameter, for its ranges, texts and normalisation.
    juce::RangedAudioParameter& processorParameter (Orvik& processor, const char* identifier)
    {
        return *processor.parameters.getParameter (identifier);
    }
}

TEST (ClapHost, EntryAndFactoryDescribeOnePlugin)
{
    const auto& entry = clap_test_host::entry();
    EXPECT_TRUE (clapVersionIsCompatible (entry.clap_version));
    const auto& factory = clap_test_host::factory();
    ASSERT_EQ (factory.get_plugin_count (&factory), 1u);
    EXPECT_EQ (factory.get_plugin_descriptor (&factory, 1), nullptr);
    const auto& descriptor = *factory.get_plugin_descriptor (&factory, 0);
    EXPECT_STREQ (descriptor.id, "audio.kobu.orvik");
    EXPECT_STREQ (descriptor.name, "KOBU Orvik");
    EXPECT_STREQ (descriptor.vendor, "KOBU Audio");
    EXPECT_STREQ (descriptor.url, "https://kobu.audio");
    EXPECT_STREQ (descriptor.version, ORVIK_VERSION);
    EXPECT_EQ (featuresOf (descriptor), (std::vector<std::string> { "audio-effect", "stereo", "distortion", "reverb" }));

    clap_test_host::Host host;
    EXPECT_EQ (factory.create_plugin (&factory, &host.host, "audio.kobu.other"), nullptr);
    EXPECT_EQ (factory.create_plugin (&factory, nullptr, "audio.kobu.orvik"), nullptr);
    EXPECT_EQ (entry.get_factory ("clap.some-other-factory"), nullptr);

    // init and deinit count: the module stays initialised while any init is outstanding.
    EXPECT_TRUE (entry.init (ORVIK_CLAP_MODULE));
    entry.deinit();
    EXPECT_NE (entry.get_factory (CLAP_PLUGIN_FACTORY_ID), nullptr);
}

TEST (ClapHost, ParametersAreTheProcessorsPlusTheBypass)
{
    Orvik reference;
    Plugin plugin;
    const auto& params = plugin.params();
    ASSERT_EQ (params.count (plugin.plugin), (uint32_t) ParameterIndex::count + 1);

    std::set<clap_id> ids;
    for (int index = 0; index <= ParameterIndex::count; ++index)
    {
        clap_param_info_t info {};
        ASSERT_TRUE (params.get_info (plugin.plugin, (uint32_t) index, &info));
        ids.insert (info.id);
        EXPECT_NE (info.id, CLAP_INVALID_ID);
        EXPECT_EQ (info.flags & CLAP_PARAM_IS_AUTOMATABLE, CLAP_PARAM_IS_AUTOMATABLE);
        EXPECT_EQ (info.flags & CLAP_PARAM_IS_MODULATABLE, 0u);
        if (index == ParameterIndex::count)
        {
            EXPECT_EQ (info.id, clapParameterId (clapBypassIdentifier));
            EXPECT_STREQ (info.name, "Bypass");
            EXPECT_EQ (info.flags & CLAP_PARAM_IS_BYPASS, CLAP_PARAM_IS_BYPASS);
            continue;
        }

        auto& parameter = orvik_test::parameter (reference, index);
        EXPECT_EQ (info.id, clapParameterId (parameter.getParameterID().toStdString())) << index;
        EXPECT_EQ (juce::String (info.name), parameter.getName (256));
        EXPECT_EQ (info.min_value, parameter.getNormalisableRange().start);
        EXPECT_EQ (info.max_value, parameter.getNormalisableRange().end);
        EXPECT_EQ (info.default_value, (double) parameter.convertFrom0to1 (parameter.getDefaultValue()));
        EXPECT_EQ (info.flags & CLAP_PARAM_IS_BYPASS, 0u);
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, parameter.isDiscrete()) << info.name;
        const auto module = juce::String (info.module);
        EXPECT_TRUE (index >= ParameterIndex::fxAmount || juce::String (info.name).startsWith (module)) << info.name << " in " << module;
    }
    EXPECT_EQ (ids.size(), (size_t) ParameterIndex::count + 1) << "two identifiers share a hash";

    // Texts both ways through the parameters' own texts and number reader.
    struct TextCase { const char* identifier; double value; const char* text; };
    const TextCase texts[] = {
        { "OUTPUT", -3.25, "-3.25" }, { "FOGGO DECAY", 8.0, "8.00" }, { "DUOVOX ON", 1.0, "On" },
        { "MONO", 0.0, "Off" }, { "TEXTURE", 5.0, "Dust" }, { "SHAPER", 4.0, "Sine" }, { "byps", 1.0, "On" },
    };
    for (const auto& c : texts)
    {
        char text[64] {};
        ASSERT_TRUE (params.value_to_text (plugin.plugin, idOf (c.identifier), c.value, text, sizeof (text))) << c.identifier;
        EXPECT_STREQ (text, c.text);
        double value = -1.0;
        ASSERT_TRUE (params.text_to_value (plugin.plugin, idOf (c.identifier), c.text, &value)) << c.text;
        EXPECT_NEAR (value, c.value, 1.0e-5) << c.text; // a knob's value goes through its normalised float
    }
    struct ReadCase { const char* identifier; const char* text; bool accepted; double value; };
    const ReadCase reads[] = {
        { "OUTPUT", " -6 dB", true, -6.0 }, { "OUTPUT", "99", true, 12.0 }, { "OUTPUT", "loud", false, 0 },
        { "OUTPUT", "nan", false, 0 }, { "OUTPUT", "1e999999999", false, 0 }, { "DUOVOX ON", "yes", true, 1.0 },
        { "DUOVOX ON", "maybe", false, 0 }, { "TEXTURE", "Vinyl", true, 0.0 }, { "TEXTURE", "Velvet", false, 0 },
        // Malformed UTF-8: a lead byte at the end, an overlong form, a surrogate.
        { "OUTPUT", "-6\xc3", false, 0 }, { "TEXTURE", "\xc1\xb2", false, 0 }, { "OUTPUT", "-6 \xed\xa0\x80", false, 0 },
    };
    for (const auto& c : reads)
    {
        double value = -1.0;
        EXPECT_EQ (params.text_to_value (plugin.plugin, idOf (c.identifier), c.text, &value), c.accepted) << c.text;
        if (c.accepted)
        {
            EXPECT_EQ (value, c.value) << c.text;
        }
    }
    // A text is read up to a kilobyte, never past it, not even to finish a character.
    double value = 0.0;
    EXPECT_TRUE (params.text_to_value (plugin.plugin, idOf ("OUTPUT"), ("-6" + std::string (1022, ' ')).c_str(), &value));
    EXPECT_EQ (value, -6.0);
    EXPECT_FALSE (params.text_to_value (plugin.plugin, idOf ("OUTPUT"), ("-6" + std::string (1023, ' ')).c_str(), &value));
    EXPECT_FALSE (params.text_to_value (plugin.plugin, idOf ("OUTPUT"), ("-6" + std::string (1021, ' ') + "\xc3\xa9").c_str(), &value));

    char text[8] {};
    EXPECT_FALSE (params.value_to_text (plugin.plugin, 12345u, 0.0, text, sizeof (text)));
}

TEST (ClapHost, PortsTailLatencyAndRenderMode)
{
    Plugin plugin;
    const auto& ports = plugin.extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    const auto& configs = plugin.extension<clap_plugin_audio_ports_config_t> (CLAP_EXT_AUDIO_PORTS_CONFIG);
    for (const bool isInput : { true, false })
    {
        ASSERT_EQ (ports.count (plugin.plugin, isInput), 1u);
        clap_audio_port_info_t info {};
        ASSERT_TRUE (ports.get (plugin.plugin, 0, isInput, &info));
        EXPECT_EQ (info.channel_count, 2u);
        EXPECT_STREQ (info.port_type, CLAP_PORT_STEREO);
        EXPECT_EQ (info.flags & CLAP_AUDIO_PORT_IS_MAIN, CLAP_AUDIO_PORT_IS_MAIN);
    }

    // Each configuration's ports are what it says; ports the host may process in one buffer, an in-place pair, have
    // one layout (a mono input and the stereo output are no pair).
    ASSERT_EQ (configs.count (plugin.plugin), 2u);
    for (const uint32_t index : { 1u, 0u, 1u })
    {
        SCOPED_TRACE (index);
        clap_audio_ports_config_t config {};
        ASSERT_TRUE (configs.get (plugin.plugin, index, &config));
        ASSERT_TRUE (configs.select (plugin.plugin, config.id));
        clap_audio_port_info_t input {}, output {};
        ASSERT_TRUE (ports.get (plugin.plugin, 0, true, &input));
        ASSERT_TRUE (ports.get (plugin.plugin, 0, false, &output));
        EXPECT_EQ (input.channel_count, config.main_input_channel_count);
        EXPECT_STREQ (input.port_type, config.main_input_port_type);
        EXPECT_EQ (output.channel_count, config.main_output_channel_count);
        const bool sameLayout = input.channel_count == output.channel_count && std::strcmp (input.port_type, output.port_type) == 0;
        EXPECT_EQ (input.in_place_pair, sameLayout ? output.id : CLAP_INVALID_ID);
        EXPECT_EQ (output.in_place_pair, sameLayout ? input.id : CLAP_INVALID_ID);
    }
    EXPECT_FALSE (configs.get (plugin.plugin, 2, nullptr));

    // A mono input reaches both outputs, as in the other formats.
    ASSERT_TRUE (plugin.plugin->activate (plugin.plugin, 48000.0, 1, 64));
    EXPECT_FALSE (configs.select (plugin.plugin, 0)) << "a layout changes only while inactive";
    std::vector<float> left (64), right (64, 0.0f);
    for (size_t n = 0; n < left.size(); ++n)
        left[n] = 0.01f * (float) n;
    float* inputs[1] { left.data() };
    std::vector<float> outLeft (64), outRight (64);
    float* outputs[2] { outLeft.data(), outRight.data() };
    clap_audio_buffer_t in { inputs, nullptr, 1, 0, 0 };
    clap_audio_buffer_t out { outputs, nullptr, 2, 0, 0 };
    clap_process_t process { 0, 64, nullptr, &in, &out, 1, 1, nullptr, nullptr };
    ASSERT_EQ (plugin.plugin->process (plugin.plugin, &process), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (outLeft, outRight);
    EXPECT_GT (outLeft.back(), 0.0f);
    plugin.plugin->deactivate (plugin.plugin);
    EXPECT_EQ (plugin.extension<clap_plugin_tail_t> (CLAP_EXT_TAIL).get (plugin.plugin), 8u * 48000u);
    EXPECT_EQ (plugin.extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY).get (plugin.plugin), 0u);

    // Offline rendering is accepted, with no demand of real time; a mode the format does not define is refused.
    const auto& render = plugin.extension<clap_plugin_render_t> (CLAP_EXT_RENDER);
    EXPECT_FALSE (render.has_hard_realtime_requirement (plugin.plugin));
    EXPECT_TRUE (render.set (plugin.plugin, CLAP_RENDER_OFFLINE));
    EXPECT_TRUE (render.set (plugin.plugin, CLAP_RENDER_REALTIME));
    EXPECT_FALSE (render.set (plugin.plugin, 7));
}

namespace
{
    std::vector<char> bytesOf (const juce::MemoryBlock& block)
    {
        return { static_cast<const char*> (block.getData()), static_cast<const char*> (block.getData()) + block.getSize() };
    }

    bool loadState (Plugin& plugin, std::vector<char> bytes)
    {
        clap_test_host::InputStream stream (std::move (bytes));
        return plugin.state().load (plugin.plugin, &stream.stream);
    }

    uint32_t latencyAfterActivating (Plugin& plugin)
    {
        EXPECT_TRUE (plugin.plugin->activate (plugin.plugin, 48000.0, 1, 512));
        const auto latency = plugin.latency().get (plugin.plugin);
        plugin.plugin->deactivate (plugin.plugin);
        return latency;
    }
}

// The quality in a loaded state and the host's render mode set the latency a host reads at activation; the host's
// latency extension hears of it when it is not the one it last read, and the quality travels in the state.
TEST (ClapHost, LatencyFollowsTheQualityAndTheRenderMode)
{
    for (const auto& c : orvik_test::qualityLatencyCases)
    {
        SCOPED_TRACE (orvik_test::describe (c));
        const auto mode = c.renderingOffline ? CLAP_RENDER_OFFLINE : CLAP_RENDER_REALTIME;
        Plugin first;
        ASSERT_TRUE (loadState (first, bytesOf (orvik_test::stateWithQuality (c.quality))));
        ASSERT_TRUE (first.render().set (first.plugin, mode));
        EXPECT_EQ (latencyAfterActivating (first), (uint32_t) c.latency);
        EXPECT_EQ (first.host.latencyChanges, c.latency != 0 ? 1 : 0);
        EXPECT_EQ (first.host.restartRequests.load(), 0) << "nothing changed while active";

        // Saved and loaded into a fresh instance, as a project is.
        const auto saved = first.saveState();
        EXPECT_EQ (orvik_test::savedQuality (saved.data(), saved.size()), qualityStateText (c.quality));
        Plugin reopened;
        reopened.host.offerLatency = false;
        ASSERT_TRUE (loadState (reopened, saved));
        ASSERT_TRUE (reopened.render().set (reopened.plugin, mode));
        EXPECT_EQ (latencyAfterActivating (reopened), (uint32_t) c.latency) << "without the host's latency extension";
        EXPECT_EQ (reopened.saveState(), saved);
    }
}

// The latency changes only at activation: a quality loaded or a render mode set while the plug-in is active asks the
// host for a restart when it changes the latency, and the host's latency extension hears of the new one when the
// restart activates the plug-in again.
TEST (ClapHost, ALatencyChangeWhileActiveAsksForARestart)
{
    Plugin plugin;
    const auto& render = plugin.render();
    struct Step
    {
        const char* what;
        std::function<void()> change;
        int restartRequests;
        uint32_t latencyAfterRestart;
    };
    const auto loading = [&plugin] (Quality quality) {
        return [&plugin, quality] { ASSERT_TRUE (loadState (plugin, bytesOf (orvik_test::stateWithQuality (quality)))); };
    };
    const auto rendering = [&] (clap_plugin_render_mode mode) {
        return [&render, &plugin, mode] { ASSERT_TRUE (render.set (plugin.plugin, mode)); };
    };
    constexpr auto hq = (uint32_t) Orvik::highQualityLatency;
    const Step steps[] {
        { "HQ loaded", loading (Quality::hq), 1, hq },
        { "offline rendering with HQ", rendering (CLAP_RENDER_OFFLINE), 0, hq },
        { "HQ when rendering loaded while rendering offline", loading (Quality::hqWhenRendering), 0, hq },
        { "back to playing with HQ when rendering", rendering (CLAP_RENDER_REALTIME), 1, 0 },
        { "offline rendering with HQ when rendering", rendering (CLAP_RENDER_OFFLINE), 1, hq },
        { "Standard loaded", loading (Quality::standard), 1, 0 },
        { "Standard loaded again", loading (Quality::standard), 0, 0 },
    };

    ASSERT_TRUE (plugin.plugin->activate (plugin.plugin, 48000.0, 1, 512));
    EXPECT_EQ (plugin.latency().get (plugin.plugin), 0u);
    uint32_t lastRead = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        const int requestsBefore = plugin.host.restartRequests;
        const int changesBefore = plugin.host.latencyChanges;
        step.change();
        EXPECT_EQ (plugin.host.restartRequests - requestsBefore, step.restartRequests);

        // The host restarts the plug-in, as it was asked or for a reason of its own.
        plugin.plugin->deactivate (plugin.plugin);
        ASSERT_TRUE (plugin.plugin->activate (plugin.plugin, 48000.0, 1, 512));
        EXPECT_EQ (plugin.host.latencyChanges - changesBefore, step.latencyAfterRestart != lastRead ? 1 : 0);
        lastRead = plugin.latency().get (plugin.plugin);
        EXPECT_EQ (lastRead, step.latencyAfterRestart);

        // The restarted plug-in plays.
        std::vector<float> left (512, 0.25f), right (512, -0.25f);
        EXPECT_EQ (plugin.process (left.data(), right.data(), 512), CLAP_PROCESS_CONTINUE);
    }
    plugin.plugin->deactivate (plugin.plugin);
}

// The CLAP and the VST3, given the same settings and signal, produce the same samples at every block size.
TEST (ClapHost, RendersSampleForSampleLikeTheVst3)
{
    constexpr int numSamples = 9000;
    Orvik reference;
    const auto input = orvik_test::makeTestSignal (numSamples);

    for (const int blockSize : { 1, 7, 32, 512, 4096 })
    {
        auto vst3 = hosted_plugin::load (48000.0, blockSize);
        ASSERT_NE (vst3, nullptr);
        for (const auto& [id, value] : busySettings)
        {
            auto& parameter = processorParameter (reference, id);
            vst3->getParameters()[parameter.getParameterIndex()]->setValueNotifyingHost (parameter.convertTo0to1 (value));
        }
        vst3->enableAllBuses();
        vst3->prepareToPlay (48000.0, blockSize);

        Plugin clap;
        ASSERT_TRUE (clap.plugin->activate (clap.plugin, 48000.0, 1, (uint32_t) blockSize));
        InputEvents settings;
        for (const auto& [id, value] : busySettings)
            settings.add (0, idOf (id), value);

        // Both take the settings with a first silent block, then start again from a fresh prepare.
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        block.clear();
        vst3->processBlock (block, midi);
        vst3->releaseResources();
        vst3->prepareToPlay (48000.0, blockSize);
        ASSERT_EQ (clap.process (block.getWritePointer (0), block.getWritePointer (1), (uint32_t) blockSize, &settings),
                   CLAP_PROCESS_CONTINUE);
        clap.plugin->deactivate (clap.plugin);
        ASSERT_TRUE (clap.plugin->activate (clap.plugin, 48000.0, 1, (uint32_t) blockSize));

        auto expected = input;
        auto actual = input;
        for (int start = 0; start < numSamples; start += blockSize)
        {
            const int length = std::min (blockSize, numSamples - start);
            juce::AudioBuffer<float> vst3Block (2, length);
            for (int channel = 0; channel < 2; ++channel)
                vst3Block.copyFrom (channel, 0, expected, channel, start, length);
            vst3->processBlock (vst3Block, midi);
            for (int channel = 0; channel < 2; ++channel)
                expected.copyFrom (channel, start, vst3Block, channel, 0, length);
            ASSERT_EQ (clap.process (actual.getWritePointer (0, start), actual.getWritePointer (1, start), (uint32_t) length),
                       CLAP_PROCESS_CONTINUE);
        }
        vst3->releaseResources();

        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < numSamples; ++n)
                ASSERT_EQ (actual.getSample (channel, n), expected.getSample (channel, n))
                    << "block size " << blockSize << " channel " << channel << " sample " << n;
        EXPECT_GT (expected.getMagnitude (0, numSamples), 0.05f);
    }
}

// A mono track in the "Mono to stereo" configuration, its input in a buffer of its own, gets the same samples as the
// VST3's mono input bus.
TEST (ClapHost, MonoToStereoRendersLikeTheVst3sMonoBus)
{
    constexpr int blockSize = 512;
    constexpr int numSamples = 6000;
    Orvik reference;
    const auto signal = orvik_test::makeTestSignal (numSamples);

    auto vst3 = hosted_plugin::load (48000.0, blockSize);
    ASSERT_NE (vst3, nullptr);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (vst3->setBusesLayout (layout));
    for (const auto& [id, value] : busySettings)
    {
        auto& parameter = processorParameter (reference, id);
        vst3->getParameters()[parameter.getParameterIndex()]->setValueNotifyingHost (parameter.convertTo0to1 (value));
    }
    vst3->prepareToPlay (48000.0, blockSize);

    Plugin clap;
    ASSERT_TRUE (clap.extension<clap_plugin_audio_ports_config_t> (CLAP_EXT_AUDIO_PORTS_CONFIG).select (clap.plugin, 1));
    InputEvents settings;
    for (const auto& [id, value] : busySettings)
        settings.add (0, idOf (id), value);
    clap.params().flush (clap.plugin, &settings.list, nullptr);
    ASSERT_TRUE (clap.plugin->activate (clap.plugin, 48000.0, 1, blockSize));

    juce::MidiBuffer midi;
    std::vector<float> monoInput (blockSize), outLeft (blockSize), outRight (blockSize);
    float* inputs[1] { monoInput.data() };
    float* outputs[2] { outLeft.data(), outRight.data() };
    clap_audio_buffer_t in { inputs, nullptr, 1, 0, 0 };
    clap_audio_buffer_t out { outputs, nullptr, 2, 0, 0 };
    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int length = std::min (blockSize, numSamples - start);
        juce::AudioBuffer<float> vst3Block (2, length);
        vst3Block.clear();
        vst3Block.copyFrom (0, 0, signal, 0, start, length);
        vst3->processBlock (vst3Block, midi);

        std::copy_n (signal.getReadPointer (0, start), length, monoInput.begin());
        clap_process_t process { start, (uint32_t) length, nullptr, &in, &out, 1, 1, nullptr, nullptr };
        ASSERT_EQ (clap.plugin->process (clap.plugin, &process), CLAP_PROCESS_CONTINUE);
        for (int n = 0; n < length; ++n)
        {
            ASSERT_EQ (outLeft[(size_t) n], vst3Block.getSample (0, n)) << start + n;
            ASSERT_EQ (outRight[(size_t) n], vst3Block.getSample (1, n)) << start + n;
        }
        ASSERT_EQ (monoInput[0], signal.getSample (0, start)) << "the host's input buffer stays as the host gave it";
    }
    vst3->releaseResources();
    EXPECT_NE (outLeft, outRight) << "the busy settings make a stereo image of the mono input";
}

// Events inside a block take effect at their sample: the same as the values set in-process at those samples.
TEST (ClapHost, AppliesEventsAtTheirSamples)
{
    constexpr int blockSize = 512;
    constexpr int numBlocks = 12;
    struct Change { int sample; const char* identifier; float value; };
    const Change changes[] = {
        { 0, "FOGGO ON", 1 }, { 0, "DUOVOX ON", 1 }, { 100, "OUTPUT", -9 }, { 101, "FOGGO SIZE", 80 },
        { 700, "SHAPER", 2 }, { 700, "PUNCHFORGE ON", 1 }, { 1500, "byps", 1 }, { 1501, "TONUS", 40 },
        { 2047, "byps", 0 }, { 2048, "MONO", 1 }, { 3333, "BITGNAW ON", 1 }, { 3333, "BITGNAW BITS", 5 },
        { 5000, "FX AMOUNT", 20 },
    };

    Orvik reference;
    reference.setRateAndBufferSizeDetails (48000.0, blockSize);
    reference.prepareToPlay (48000.0, blockSize);
    auto expected = orvik_test::makeTestSignal (blockSize * numBlocks);
    auto actual = expected;
    bool bypassed = false;
    int position = 0;
    const auto renderReference = [&] (int end) {
        while (position < end)
        {
            const int length = std::min (end, (position / blockSize + 1) * blockSize) - position;
            juce::AudioBuffer<float> piece (expected.getArrayOfWritePointers(), 2, position, length);
            juce::MidiBuffer midi;
            if (bypassed)
                reference.processBlockBypassed (piece, midi);
            else
                reference.processBlock (piece, midi);
            position += length;
        }
    };
    for (const auto& c : changes)
    {
        renderReference (c.sample);
        if (std::string (c.identifier) == "byps")
            bypassed = c.value >= 0.5f;
        else
            processorParameter (reference, c.identifier).setValueNotifyingHost (processorParameter (reference, c.identifier).convertTo0to1 (c.value));
    }
    renderReference (blockSize * numBlocks);

    Plugin clap;
    ASSERT_TRUE (clap.plugin->activate (clap.plugin, 48000.0, 1, blockSize));
    for (int block = 0; block < numBlocks; ++block)
    {
        InputEvents events;
        for (const auto& c : changes)
            if (c.sample / blockSize == block)
                events.add ((uint32_t) (c.sample % blockSize), idOf (c.identifier), c.value);
        ASSERT_EQ (clap.process (actual.getWritePointer (0, block * blockSize), actual.getWritePointer (1, block * blockSize),
                                 blockSize, &events),
                   CLAP_PROCESS_CONTINUE);
    }

    for (int channel = 0; channel < 2; ++channel)
        for (int n = 0; n < blockSize * numBlocks; ++n)
            ASSERT_EQ (actual.getSample (channel, n), expected.getSample (channel, n)) << "channel " << channel << " sample " << n;

    // The host's values reach the parameters' other listeners on the main thread, when the host calls back.
    EXPECT_GT (clap.host.callbackRequests, 0);
    clap.plugin->on_main_thread (clap.plugin);
    EXPECT_EQ (clap.value (idOf ("OUTPUT")), -9.0);
    EXPECT_EQ (clap.value (idOf ("SHAPER")), 2.0);
}

// A state moves between CLAP instances and the VST3 both ways, bypass included: the blocks are the same bytes.
TEST (ClapHost, StateMovesBetweenInstancesAndTheVst3)
{
    Plugin first;
    InputEvents settings;
    for (const auto& [id, value] : busySettings)
        settings.add (0, idOf (id), value);
    settings.add (0, idOf ("byps"), 1.0);
    first.params().flush (first.plugin, &settings.list, nullptr);
    const auto saved = first.saveState();
    ASSERT_GT (saved.size(), 100u);

    Plugin second;
    clap_test_host::InputStream stream (saved);
    ASSERT_TRUE (second.state().load (second.plugin, &stream.stream));
    for (uint32_t index = 0; index <= (uint32_t) ParameterIndex::count; ++index)
    {
        clap_param_info_t info {};
        ASSERT_TRUE (second.params().get_info (second.plugin, index, &info));
        EXPECT_EQ (second.value (info.id), first.value (info.id)) << info.name;
    }
    EXPECT_EQ (second.value (idOf ("OUTPUT")), -3.0);
    EXPECT_EQ (second.value (idOf ("byps")), 1.0);
    ASSERT_FALSE (second.host.rescans.empty());
    EXPECT_EQ (second.host.rescans.back() & CLAP_PARAM_RESCAN_VALUES, CLAP_PARAM_RESCAN_VALUES);
    EXPECT_EQ (second.saveState(), saved);

    // Into the VST3, as its component state, and back.
    auto vst3 = hosted_plugin::load();
    ASSERT_NE (vst3, nullptr);
    auto head = juce::AudioProcessor::getXmlFromBinary (hosted_plugin::saveState (*vst3).getData(),
                                                          (int) hosted_plugin::saveState (*vst3).getSize());
    ASSERT_NE (head, nullptr);
    auto* component = head->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);
    component->deleteAllChildElements();
    component->addTextElement (juce::MemoryBlock (saved.data(), saved.size()).toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (*head, hostState);
    vst3->setStateInformation (hostState.getData(), (int) hostState.getSize());
    EXPECT_EQ (hostedParameterByName (*vst3, "OUTPUT")->getText (hostedParameterByName (*vst3, "OUTPUT")->getValue(), 16), "-3.00");
    EXPECT_GE (hostedParameterByName (*vst3, "Bypass")->getValue(), 0.5f);

    const auto fromVst3 = hosted_plugin::componentBlock (hosted_plugin::saveState (*vst3));
    EXPECT_EQ (std::vector<char> (static_cast<const char*> (fromVst3.getData()),
                                  static_cast<const char*> (fromVst3.getData()) + fromVst3.getSize()),
               saved);
}

// A host that calls out of order or hands over nonsense gets a refusal or nothing happens; processing stays
// finite and never allocates.
TEST (ClapHost, HostileHostGetsRefusals)
{
    {
        Plugin uninitialised (false);
        EXPECT_EQ (uninitialised.params().count (uninitialised.plugin), 0u);
        clap_param_info_t info {};
        EXPECT_FALSE (uninitialised.params().get_info (uninitialised.plugin, 0, &info));
        EXPECT_FALSE (uninitialised.plugin->activate (uninitialised.plugin, 48000.0, 1, 512));
        uninitialised.params().flush (uninitialised.plugin, nullptr, nullptr);
    }

    Plugin plugin;
    EXPECT_FALSE (plugin.plugin->init (plugin.plugin)) << "a second init";
    // One sample more than activated for, so the host can offer a block that is too long.
    std::vector<float> left (257, 0.25f), right (257, -0.25f);
    EXPECT_EQ (plugin.process (left.data(), right.data(), 256), CLAP_PROCESS_ERROR) << "process before activate";
    EXPECT_FALSE (plugin.plugin->activate (plugin.plugin, std::nan (""), 1, 256));
    EXPECT_FALSE (plugin.plugin->activate (plugin.plugin, 48000.0, 1, 0));
    ASSERT_TRUE (plugin.plugin->activate (plugin.plugin, 48000.0, 1, 256));
    EXPECT_FALSE (plugin.plugin->activate (plugin.plugin, 48000.0, 1, 256)) << "activate twice";
    EXPECT_EQ (plugin.process (left.data(), right.data(), 257), CLAP_PROCESS_ERROR) << "more frames than activated for";
    EXPECT_EQ (plugin.plugin->process (plugin.plugin, nullptr), CLAP_PROCESS_ERROR);
    ASSERT_TRUE (plugin.plugin->start_processing (plugin.plugin));

    // Unknown ids, a NaN, an infinity, a truncated event and an event of another space change nothing.
    InputEvents nonsense;
    nonsense.add (3, 12345u, 0.5);
    nonsense.add (4, idOf ("FOGGO ON"), std::nan (""));
    nonsense.add (5, idOf ("OUTPUT"), std::numeric_limits<double>::infinity());
    nonsense.add (6, idOf ("OUTPUT"), -1.0e300);
    nonsense.add (9999, idOf ("DUOVOX ON"), 1.0);
    nonsense.events[3].header.size = 8;
    nonsense.add (7, idOf ("NOISE ON"), 1.0);
    nonsense.events.back().header.space_id = 7;
    const auto outputBefore = plugin.value (idOf ("OUTPUT"));

    allocation_counter::reset();
    allocation_counter::enable (true);
    const auto withNonsense = plugin.process (left.data(), right.data(), 256, &nonsense);
    const auto withNullList = plugin.process (left.data(), right.data(), 256, nullptr);
    allocation_counter::enable (false);
    EXPECT_EQ (allocation_counter::count(), 0) << "allocations on the audio thread";
    EXPECT_EQ (withNonsense, CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (withNullList, CLAP_PROCESS_CONTINUE);
    for (size_t n = 0; n < left.size(); ++n)
        ASSERT_TRUE (std::isfinite (left[n]) && std::isfinite (right[n])) << n;
    EXPECT_EQ (plugin.value (idOf ("OUTPUT")), outputBefore);
    EXPECT_EQ (plugin.value (idOf ("FOGGO ON")), 0.0);
    EXPECT_EQ (plugin.value (idOf ("DUOVOX ON")), 1.0) << "an event past the block's end applies at its end";

    // reset clears the reverb's tail on the audio thread, without allocating: silence in, silence out.
    InputEvents reverb;
    reverb.add (0, idOf ("FOGGO ON"), 1.0);
    reverb.add (0, idOf ("FOGGO MIX"), 100.0);
    plugin.process (left.data(), right.data(), 256, &reverb);
    allocation_counter::reset();
    allocation_counter::enable (true);
    plugin.plugin->reset (plugin.plugin);
    allocation_counter::enable (false);
    EXPECT_EQ (allocation_counter::count(), 0);
    std::fill (left.begin(), left.end(), 0.0f);
    std::fill (right.begin(), right.end(), 0.0f);
    plugin.process (left.data(), right.data(), 256);
    EXPECT_EQ (*std::max_element (left.begin(), left.end()), 0.0f);
    EXPECT_EQ (*std::min_element (right.begin(), right.end()), 0.0f);

    plugin.plugin->stop_processing (plugin.plugin);
    plugin.plugin->deactivate (plugin.plugin);
    plugin.plugin->deactivate (plugin.plugin);

    // States that end early, lie about their length, fail, are too large or are not ORVIK's are refused.
    auto saved = plugin.saveState();
    using Kind = clap_test_host::InputStream::Kind;
    struct StateCase { const char* what; std::vector<char> bytes; Kind kind; };
    const StateCase states[] = {
        { "empty", {}, Kind::honest },
        { "ends early", std::vector<char> (saved.begin(), saved.begin() + (long) saved.size() / 2), Kind::honest },
        { "reports more than asked", saved, Kind::reportsMore },
        { "fails", saved, Kind::fails },
        { "too large", std::vector<char> ((1 << 20) + 1, 'x'), Kind::honest },
        { "not a state", std::vector<char> (300, 'x'), Kind::honest },
    };
    InputEvents change;
    change.add (0, idOf ("OUTPUT"), -20.0);
    plugin.params().flush (plugin.plugin, &change.list, nullptr);
    for (const auto& c : states)
    {
        clap_test_host::InputStream stream (c.bytes, c.kind);
        EXPECT_FALSE (plugin.state().load (plugin.plugin, &stream.stream)) << c.what;
        EXPECT_EQ (plugin.value (idOf ("OUTPUT")), -20.0) << c.what;
    }
    EXPECT_FALSE (plugin.state().load (plugin.plugin, nullptr));
}

// The editor under the test display: created, embedded into the host's X window, sized, scaled and removed,
// with JUCE's event loop run by the host's timer and descriptors.
TEST (ClapHost, EditorEmbedsIntoTheHostsWindow)
{
    const orvik_test::TemporaryHome home;
    Plugin plugin;
    const auto& gui = plugin.gui();
    EXPECT_TRUE (gui.is_api_supported (plugin.plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui.is_api_supported (plugin.plugin, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (gui.is_api_supported (plugin.plugin, CLAP_WINDOW_API_WIN32, false));
    ASSERT_EQ (plugin.host.timers.size(), 1u);
    EXPECT_FALSE (plugin.host.fds.empty()) << "JUCE's message queue";

    ASSERT_TRUE (gui.create (plugin.plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui.create (plugin.plugin, CLAP_WINDOW_API_X11, false)) << "one editor at a time";
    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui.get_size (plugin.plugin, &width, &height));
    EXPECT_GT (width, 600u);
    EXPECT_GT (height, 300u);
    EXPECT_FALSE (gui.can_resize (plugin.plugin));
    EXPECT_FALSE (gui.set_size (plugin.plugin, width + 10, height));
    EXPECT_TRUE (gui.set_size (plugin.plugin, width, height));

    {
        const clap_test_host::EmbeddingWindow host (plugin, width, height);
        ASSERT_TRUE (host.isOpen()) << "no X display";
        ASSERT_TRUE (host.embedEditor());
        host.runEventLoop();
        EXPECT_GE (plugin.host.fds.size(), 2u) << "the X connection joins the message queue";
        EXPECT_EQ (host.children().size(), 1u);
        EXPECT_EQ (host.embeddedSize(), std::make_pair ((int) width, (int) height));

        // The host's scale, as the VST3's content scale: the plug-in's window takes the size it reports, and the
        // host, having asked for it, is not asked to resize.
        ASSERT_TRUE (gui.set_scale (plugin.plugin, 2.0));
        host.runEventLoop();
        uint32_t scaledWidth = 0, scaledHeight = 0;
        ASSERT_TRUE (gui.get_size (plugin.plugin, &scaledWidth, &scaledHeight));
        EXPECT_EQ (scaledWidth, 2 * width);
        EXPECT_EQ (scaledHeight, 2 * height);
        EXPECT_EQ (host.embeddedSize(), std::make_pair ((int) scaledWidth, (int) scaledHeight));
        EXPECT_TRUE (plugin.host.resizeRequests.empty());
        EXPECT_FALSE (gui.set_scale (plugin.plugin, std::nan ("")));

        gui.destroy (plugin.plugin);
        host.runEventLoop();
        EXPECT_TRUE (host.children().empty());
    }
}

// A knob dragged in the embedded editor reaches the host as a gesture with its values, in order, through the
// flush the plug-in asks for (no processing is running) and then through process.
TEST (ClapHost, EditorGesturesReachTheHost)
{
    const orvik_test::TemporaryHome home;
    Plugin plugin;
    const auto& gui = plugin.gui();
    ASSERT_TRUE (gui.create (plugin.plugin, CLAP_WINDOW_API_X11, false));
    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui.get_size (plugin.plugin, &width, &height));
    {
        const clap_test_host::EmbeddingWindow host (plugin, width, height);
        ASSERT_TRUE (host.isOpen()) << "no X display";
        ASSERT_TRUE (host.embedEditor());
        host.runEventLoop();
        ASSERT_EQ (host.children().size(), 1u);

        const auto fxAmount = idOf ("FX AMOUNT");
        const double before = plugin.value (fxAmount);
        const auto& knob = layout::masterKnobs[0];
        ASSERT_STREQ (knob.label, "FX AMOUNT");
        const int x = (int) std::lround (knob.x * (double) width / Panel::designWidth);
        const int y = (int) std::lround (layout::masterKnobY * (double) height / Panel::designHeight);

        // Pressed, dragged up in steps, released: the flush requests and the events they carry.
        const auto flushesBefore = plugin.host.flushRequests;
        host.sendMouse (Mouse::press, x, y);
        host.runEventLoop();
        for (int step = 1; step <= 4; ++step)
        {
            host.sendMouse (Mouse::drag, x, y - 10 * step);
            host.runEventLoop();
        }
        host.sendMouse (Mouse::release, x, y - 40);
        host.runEventLoop();
        EXPECT_GT (plugin.host.flushRequests, flushesBefore);

        OutputEvents out;
        plugin.params().flush (plugin.plugin, nullptr, &out.list);
        ASSERT_GE (out.events.size(), 3u);
        EXPECT_EQ (out.events.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
        EXPECT_EQ (out.events.back().type, CLAP_EVENT_PARAM_GESTURE_END);
        double last = before;
        for (const auto& event : out.events)
        {
            EXPECT_EQ (event.id, fxAmount);
            if (event.type == CLAP_EVENT_PARAM_VALUE)
            {
                EXPECT_GT (event.value, last) << "dragging up turns the knob up";
                last = event.value;
            }
        }
        EXPECT_GT (last, before);
        EXPECT_EQ (plugin.value (fxAmount), last) << "the value the host was told is the plug-in's";

        // While processing, the next gesture comes out of process, and a full list holds it back for later.
        ASSERT_TRUE (plugin.plugin->activate (plugin.plugin, 48000.0, 1, 64));
        ASSERT_TRUE (plugin.plugin->start_processing (plugin.plugin));
        host.sendMouse (Mouse::press, x, y);
        host.sendMouse (Mouse::drag, x, y + 10);
        host.sendMouse (Mouse::release, x, y + 10);
        host.runEventLoop();

        std::vector<float> left (64), right (64);
        OutputEvents full;
        full.capacity = 0;
        EXPECT_EQ (plugin.process (left.data(), right.data(), 64, nullptr, &full), CLAP_PROCESS_CONTINUE);
        EXPECT_TRUE (full.events.empty());
        OutputEvents later;
        EXPECT_EQ (plugin.process (left.data(), right.data(), 64, nullptr, &later), CLAP_PROCESS_CONTINUE);
        ASSERT_GE (later.events.size(), 3u);
        EXPECT_EQ (later.events.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
        EXPECT_EQ (later.events.back().type, CLAP_EVENT_PARAM_GESTURE_END);
        EXPECT_LT (later.events[1].value, last) << "dragged back down";
        plugin.plugin->stop_processing (plugin.plugin);
        plugin.plugin->deactivate (plugin.plugin);

        gui.destroy (plugin.plugin);
        host.runEventLoop();
    }
}

// Where the host offers its thread check, calls from the wrong thread are refused.
TEST (ClapHost, RefusesCallsFromTheWrongThread)
{
    Plugin plugin (false);
    plugin.host.offerThreadCheck = true;
    ASSERT_TRUE (plugin.plugin->init (plugin.plugin));
    ASSERT_TRUE (plugin.plugin->activate (plugin.plugin, 48000.0, 1, 64));
    std::vector<float> left (64), right (64);
    EXPECT_EQ (plugin.process (left.data(), right.data(), 64), CLAP_PROCESS_ERROR) << "process on the main thread";
    plugin.host.onMainThread = false;
    EXPECT_EQ (plugin.process (left.data(), right.data(), 64), CLAP_PROCESS_CONTINUE);
    std::vector<char> bytes;
    clap_ostream_t stream { &bytes, [] (const clap_ostream_t*, const void*, uint64_t size) { return (int64_t) size; } };
    EXPECT_FALSE (plugin.state().save (plugin.plugin, &stream)) << "state from the audio thread";
    plugin.host.onMainThread = true;
    plugin.plugin->deactivate (plugin.plugin);
}
