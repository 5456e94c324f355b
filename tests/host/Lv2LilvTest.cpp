#include "AllocationCounter.h"
#include "BusySettings.h"
#include "HostedPlugin.h"
#include "OrvikFixture.h"
#include "QualityStates.h"

#include "formats/lv2/Lv2Ports.h"
#include "presets/FactoryPresets.h"

#if defined (ORVIK_LV2_BUNDLE)

#include "LilvHost.h"

// The LV2 bundle through lilv, as Linux hosts run it: the ports hosts keep, sound bit for bit the VST3's, the state
// whichever way a host restores it, hostile values, and the presets.

using namespace orvik_test;

namespace
{
    constexpr double rate = 48000.0;

    // Every module on, with non-default knobs and choices, and the master section moved.
    const auto busySettings = [] {
        std::vector<std::pair<const char*, float>> settings (std::begin (busyModuleSettings), std::end (busyModuleSettings));
        settings.insert (settings.end(), { { "TONUS", -35 }, { "OUTPUT", -3 }, { "FX AMOUNT", 90 } });
        return settings;
    }();

    int indexOf (Orvik& processor, const juce::String& id)
    {
        return processor.parameters.getParameter (id)->getParameterIndex();
    }

    juce::MemoryBlock blockOf (Orvik& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    std::unique_ptr<juce::XmlElement> documentOfText (const std::string& text)
    {
        juce::MemoryBlock block;
        if (! block.fromBase64Encoding (juce::String (text)))
            return nullptr;
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    // The plug-in's state block as it saves it, read back as its document.
    std::unique_ptr<juce::XmlElement> savedDocument (lilv_host::Instance& instance)
    {
        return documentOfText (instance.savedText (ORVIK_LV2_URI ":StateString"));
    }

    // A state restored as lilv restores a project's or a preset's (its port values, then its keys), one run, and the
    // plug-in's state block as it then saves it.
    std::unique_ptr<juce::XmlElement> documentAfterRestoring (lilv_host::Instance& instance, LilvState* state)
    {
        if (state == nullptr)
            return nullptr;
        instance.restoreState (state);
        lilv_state_free (state);
        instance.run (64);
        return savedDocument (instance);
    }

    double savedValue (const juce::XmlElement& document, const juce::String& id)
    {
        const auto* entry = document.getChildByAttribute ("id", id);
        return entry != nullptr ? entry->getDoubleAttribute ("value") : std::numeric_limits<double>::quiet_NaN();
    }
}

// Hosts keep the port symbols in their projects and automation: they are fixed for good.
TEST (Lv2Bundle, PortSymbolsNeverChange)
{
    const char* const symbols[] {
        "audio_in_1", "audio_in_2", "audio_out_1", "audio_out_2",
        "duovox_on", "duovox_mix", "duovox_width", "duovox_detune", "duovox_spread", "duovox_phase",
        "noise_on", "noise_mix", "noise_level", "noise_tone", "noise_color", "noise_duct",
        "drifter_on", "drifter_mix", "drifter_wow", "drifter_flutter", "drifter_rate", "drifter_random",
        "foggo_on", "foggo_mix", "foggo_size", "foggo_decay", "foggo_damp", "foggo_diff",
        "punchforge_on", "punchforge_mix", "punchforge_drive", "punchforge_punch", "punchforge_attack", "punchforge_release",
        "bitgnaw_on", "bitgnaw_mix", "bitgnaw_bits", "bitgnaw_rate", "bitgnaw_jitter", "bitgnaw_mix_hp",
        "blazzer_on", "blazzer_mix", "blazzer_heat", "blazzer_comp", "blazzer_tone", "blazzer_sat",
        "fx_amount", "tonus", "output", "mono", "texture", "shaper",
        "enabled", "freeWheeling", "latency",
    };
    lilv_host::World world;
    ASSERT_NE (world.plugin, nullptr);
    ASSERT_EQ (lilv_plugin_get_num_ports (world.plugin), std::size (symbols));
    ASSERT_EQ (std::size (symbols), lv2_ports::count);
    for (uint32_t index = 0; index < std::size (symbols); ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (world.plugin, index);
        EXPECT_STREQ (lilv_node_as_string (lilv_port_get_symbol (world.plugin, port)), symbols[index]) << "port " << index;
    }

    // Ports are added only with a higher minor version (LV2's rule), kept even: the version the bundle has for each
    // length of the table, over the product's own minor version. A port added without a new row fails here.
    const std::pair<size_t, int> minorVersionSteps[] { { 54, 0 }, { 55, 2 } };
    const auto step = std::find_if (std::begin (minorVersionSteps), std::end (minorVersionSteps),
                                    [&] (const auto& row) { return row.first == std::size (symbols); });
    ASSERT_NE (step, std::end (minorVersionSteps)) << "a table of " << std::size (symbols) << " ports has no minor version yet";
    const auto version = juce::StringArray::fromTokens (ORVIK_VERSION, ".", "");
    auto* minorVersionProperty = world.uri (LV2_CORE__minorVersion);
    auto* minorVersion = lilv_world_get (world.world, lilv_plugin_get_uri (world.plugin), minorVersionProperty, nullptr);
    ASSERT_NE (minorVersion, nullptr);
    EXPECT_EQ (lilv_node_as_int (minorVersion), version[1].getIntValue() + step->second);
    EXPECT_EQ (lilv_node_as_int (minorVersion) % 2, 0) << "an odd minor version marks a development build";
    lilv_node_free (minorVersion);
    lilv_node_free (minorVersionProperty);
}

TEST (Lv2Bundle, EachParameterIsAControlPortInItsOwnUnits)
{
    lilv_host::World world;
    ASSERT_NE (world.plugin, nullptr);
    Orvik reference;
    const auto node = [&] (const char* uri) { return std::unique_ptr<LilvNode, void (*) (LilvNode*)> (world.uri (uri), lilv_node_free); };
    const auto toggled = node (LV2_CORE__toggled), integer = node (LV2_CORE__integer), enumeration = node (LV2_CORE__enumeration),
               control = node (LV2_CORE__ControlPort), input = node (LV2_CORE__InputPort),
               reportsLatency = node (LV2_CORE__reportsLatency), enabled = node ("http://lv2plug.in/ns/lv2core#enabled");

    for (int index = 0; index < ParameterIndex::count; ++index)
    {
        const auto& expected = parameter (reference, index);
        SCOPED_TRACE (expected.getParameterID());
        const auto* port = lilv_plugin_get_port_by_index (world.plugin, lv2_ports::firstParameter + (uint32_t) index);
        EXPECT_TRUE (lilv_port_is_a (world.plugin, port, control.get()) && lilv_port_is_a (world.plugin, port, input.get()));
        auto* name = lilv_port_get_name (world.plugin, port);
        EXPECT_EQ (juce::String (lilv_node_as_string (name)), expected.getName (100));
        lilv_node_free (name);

        LilvNode *defaultValue = nullptr, *minimum = nullptr, *maximum = nullptr;
        lilv_port_get_range (world.plugin, port, &defaultValue, &minimum, &maximum);
        EXPECT_EQ (lilv_node_as_float (defaultValue), expected.convertFrom0to1 (expected.getDefaultValue()));
        EXPECT_EQ (lilv_node_as_float (minimum), expected.getNormalisableRange().start);
        EXPECT_EQ (lilv_node_as_float (maximum), expected.getNormalisableRange().end);
        lilv_node_free (defaultValue);
        lilv_node_free (minimum);
        lilv_node_free (maximum);

        const bool isSwitch = dynamic_cast<const SwitchParameter*> (&expected) != nullptr;
        const auto* choice = dynamic_cast<const ChoiceParameter*> (&expected);
        EXPECT_EQ (lilv_port_has_property (world.plugin, port, toggled.get()), isSwitch);
        EXPECT_EQ (lilv_port_has_property (world.plugin, port, enumeration.get()), choice != nullptr);
        EXPECT_EQ (lilv_port_has_property (world.plugin, port, integer.get()), choice != nullptr);
        if (choice != nullptr)
        {
            // The names hosts show for the indices.
            auto* points = lilv_port_get_scale_points (world.plugin, port);
            std::map<int, juce::String> named;
            LILV_FOREACH (scale_points, i, points)
            {
                const auto* point = lilv_scale_points_get (points, i);
                named[lilv_node_as_int (lilv_scale_point_get_value (point))] = lilv_node_as_string (lilv_scale_point_get_label (point));
            }
            lilv_scale_points_free (points);
            ASSERT_EQ ((int) named.size(), choice->choices.size());
            for (int value = 0; value < choice->choices.size(); ++value)
                EXPECT_EQ (named[value], choice->choices[value]);
        }
    }

    // The host's own bypass button drives the plug-in's bypass. The latency port, an integer output that hosts need
    // not connect, is the one that reports latency, by designation and by the property older hosts look for.
    const auto* bypass = lilv_plugin_get_port_by_designation (world.plugin, input.get(), enabled.get());
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (lilv_port_get_index (world.plugin, bypass), lv2_ports::enabled);
    ASSERT_TRUE (lilv_plugin_has_latency (world.plugin));
    EXPECT_EQ (lilv_plugin_get_latency_port_index (world.plugin), lv2_ports::latency);
    const auto output = node (LV2_CORE__OutputPort), optional = node (LV2_CORE__connectionOptional),
               latencyDesignation = node (LV2_CORE__latency);
    const auto* latency = lilv_plugin_get_port_by_designation (world.plugin, output.get(), latencyDesignation.get());
    ASSERT_NE (latency, nullptr);
    EXPECT_EQ (lilv_port_get_index (world.plugin, latency), lv2_ports::latency);
    EXPECT_TRUE (lilv_port_is_a (world.plugin, latency, control.get()));
    EXPECT_TRUE (lilv_port_has_property (world.plugin, latency, integer.get()));
    EXPECT_TRUE (lilv_port_has_property (world.plugin, latency, optional.get()));
    for (uint32_t index = 0; index < lilv_plugin_get_num_ports (world.plugin); ++index)
        EXPECT_EQ (lilv_port_has_property (world.plugin, lilv_plugin_get_port_by_index (world.plugin, index), reportsLatency.get()),
                   index == lv2_ports::latency) << "port " << index;

    auto* presets = lilv_plugin_get_related (world.plugin, node ("http://lv2plug.in/ns/ext/presets#Preset").get());
    EXPECT_EQ (lilv_nodes_size (presets), 16u);
    lilv_nodes_free (presets);
}

// Port changes between runs apply at the run's first sample, smoothed, as a VST3 host's changes apply at its
// block's first sample. Each block size gets settings at the start and changes twice on the way.
TEST (Lv2Lilv, RendersBitForBitLikeTheVst3AtEveryBlockSize)
{
    constexpr int numSamples = 9000;
    const auto signal = makeTestSignal (numSamples);
    Orvik reference;
    const std::vector<std::pair<int, std::vector<std::pair<const char*, float>>>> changes {
        { 0, busySettings },
        { 3000, { { "FOGGO DECAY", 1.2f }, { "TEXTURE", 8 }, { "SHAPER", 1 }, { "MONO", 1 }, { "TONUS", 40 } } },
        { 6000, { { "BITGNAW ON", 0 }, { "OUTPUT", -9 }, { "DUOVOX MIX", 12.5f } } },
    };

    for (const int blockSize : { 1, 7, 32, 512, 4096 })
    {
        SCOPED_TRACE (blockSize);
        auto vst3 = hosted_plugin::load (rate, blockSize);
        ASSERT_NE (vst3, nullptr);
        lilv_host::World world;
        lilv_host::Instance lv2 (world, rate, blockSize);
        const auto applyChange = [&] (size_t change) {
            for (const auto& [id, value] : changes[change].second)
            {
                auto& p = *reference.parameters.getParameter (id);
                vst3->getParameters()[p.getParameterIndex()]->setValueNotifyingHost (p.convertTo0to1 (value));
                lv2.parameter (p.getParameterIndex()) = value;
            }
        };
        // The settings before the start hold from the first sample: the VST3 takes them before it is prepared,
        // the LV2 in its ports before its first run.
        applyChange (0);
        vst3->prepareToPlay (rate, blockSize);

        juce::MidiBuffer midi;
        size_t nextChange = 1;
        for (int start = 0; start < numSamples; start += blockSize)
        {
            // A change lands on the first block that starts at or after its time, in both formats.
            for (; nextChange < changes.size() && changes[nextChange].first <= start; ++nextChange)
                applyChange (nextChange);

            const int length = std::min (blockSize, numSamples - start);
            juce::AudioBuffer<float> expected (2, length);
            for (int channel = 0; channel < 2; ++channel)
            {
                expected.copyFrom (channel, 0, signal, channel, start, length);
                std::copy_n (signal.getReadPointer (channel, start), length, lv2.input (channel));
            }
            vst3->processBlock (expected, midi);
            lv2.run (length);
            for (int channel = 0; channel < 2; ++channel)
                for (int n = 0; n < length; ++n)
                    ASSERT_EQ (lv2.output (channel)[n], expected.getSample (channel, n)) << "channel " << channel << " sample " << start + n;
        }
    }
}

// A mono source reaches the mono-in processing, bit for bit the VST3's mono bus: through the one input a host
// connects, or through the same buffer on both.
TEST (Lv2Lilv, AMonoSourceGetsTheMonoInProcessing)
{
    constexpr int blockSize = 512;
    constexpr int numSamples = 6000;
    const auto signal = makeTestSignal (numSamples);
    Orvik reference;

    for (const bool secondInputConnected : { false, true })
    {
        SCOPED_TRACE (secondInputConnected ? "both inputs on one buffer" : "second input unconnected");
        auto vst3 = hosted_plugin::load (rate, blockSize);
        ASSERT_NE (vst3, nullptr);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (vst3->setBusesLayout (layout));
        lilv_host::World world;
        lilv_host::Instance lv2 (world, rate, blockSize);
        for (const auto& [id, value] : busySettings)
        {
            auto& p = *reference.parameters.getParameter (id);
            vst3->getParameters()[p.getParameterIndex()]->setValueNotifyingHost (p.convertTo0to1 (value));
            lv2.parameter (p.getParameterIndex()) = value;
        }
        vst3->prepareToPlay (rate, blockSize);
        lv2.connect (1, secondInputConnected ? lv2.input (0) : nullptr);

        juce::MidiBuffer midi;
        for (int start = 0; start < numSamples; start += blockSize)
        {
            const int length = std::min (blockSize, numSamples - start);
            juce::AudioBuffer<float> expected (2, length);
            expected.clear();
            expected.copyFrom (0, 0, signal, 0, start, length);
            vst3->processBlock (expected, midi);
            std::copy_n (signal.getReadPointer (0, start), length, lv2.input (0));
            lv2.run (length);
            for (int channel = 0; channel < 2; ++channel)
                for (int n = 0; n < length; ++n)
                    ASSERT_EQ (lv2.output (channel)[n], expected.getSample (channel, n)) << "channel " << channel << " sample " << start + n;
        }
    }
}

// The latency port reports the quality's latency in the host's mode, free-wheeling (rendering offline) or not, from
// the run after a state restores the quality; the quality comes back with the state a host saves.
TEST (Lv2Lilv, LatencyPortReportsTheQualityInTheHostsMode)
{
    for (const auto& c : orvik_test::qualityLatencyCases)
    {
        SCOPED_TRACE (orvik_test::describe (c));
        lilv_host::World world;
        lilv_host::Instance lv2 (world, rate, 64);
        auto& latency = lv2.control (lv2_ports::latency);
        auto& freeWheeling = lv2.control (lv2_ports::freeWheeling);
        freeWheeling = c.renderingOffline ? 1.0f : 0.0f;
        latency = -1.0f;
        lv2.run (64);
        EXPECT_EQ (latency, 0.0f) << "before the state";

        const auto text = orvik_test::stateWithQuality (c.quality).toBase64Encoding();
        ASSERT_EQ (lv2.restoreKey (ORVIK_LV2_URI ":StateString", text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, LV2_ATOM__String),
                   LV2_STATE_SUCCESS);
        lv2.run (64);
        EXPECT_EQ (latency, (float) c.latency);

        // The host's mode turned round: the latency follows at the next run.
        freeWheeling = c.renderingOffline ? 0.0f : 1.0f;
        lv2.run (64);
        EXPECT_EQ (latency, (float) orvik_test::latencyOf (c.quality, ! c.renderingOffline));
        freeWheeling = c.renderingOffline ? 1.0f : 0.0f;

        // Saved as a host's project keeps it, and restored into a fresh instance.
        auto* saved = lv2.saveState();
        ASSERT_NE (saved, nullptr);
        lilv_host::Instance reopened (world, rate, 64);
        reopened.control (lv2_ports::freeWheeling) = freeWheeling;
        const auto document = documentAfterRestoring (reopened, saved);
        ASSERT_NE (document, nullptr);
        EXPECT_EQ (document->getStringAttribute ("quality"), qualityStateText (c.quality));
        EXPECT_EQ (reopened.control (lv2_ports::latency), (float) c.latency);
    }
}

// A host restores the ports and the state in an order of its own; the plug-in ends up the same either way. The
// state here has a preset name and a second compare slot that no port carries.
TEST (Lv2Lilv, StateAndPortsRestoreAlikeInEitherOrder)
{
    Orvik source;
    for (const auto& [id, value] : busySettings)
        setReal (source, id, value);
    source.currentPresetName = "05: Glass Halo";
    source.compareSlots[1] = source.parameters.copyState();
    source.compareSlots[1].getChildWithProperty ("id", "OUTPUT").setProperty ("value", -20.0, nullptr);
    const auto text = blockOf (source).toBase64Encoding();
    const auto expected = documentOfText (text.toStdString());
    ASSERT_NE (expected, nullptr);

    for (const bool portsFirst : { true, false })
    {
        SCOPED_TRACE (portsFirst ? "ports, then state" : "state, then ports");
        lilv_host::World world;
        lilv_host::Instance lv2 (world, rate, 64);
        const auto setPorts = [&] {
            for (const auto& [id, value] : busySettings)
                lv2.parameter (indexOf (source, id)) = value;
        };
        const auto restore = [&] {
            EXPECT_EQ (lv2.restoreKey (ORVIK_LV2_URI ":StateString", text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, LV2_ATOM__String),
                       LV2_STATE_SUCCESS);
        };
        if (portsFirst)
        {
            setPorts();
            restore();
        }
        else
        {
            restore();
            setPorts();
        }
        lv2.run (64);
        const auto restored = savedDocument (lv2);
        ASSERT_NE (restored, nullptr);
        EXPECT_TRUE (restored->isEquivalentTo (expected.get(), false)) << restored->toString();
    }
}

// Projects saved by the plug-in's earlier LV2, whose parameters were properties, kept no port values: the state
// block alone carries the values, and the ports the host leaves at their defaults do not override them.
TEST (Lv2Lilv, AProjectOfTheEarlierPropertyBasedLv2Restores)
{
    Orvik source;
    for (const auto& [id, value] : busySettings)
        setReal (source, id, value);
    source.currentPresetName = "From an earlier session";
    const auto text = blockOf (source).toBase64Encoding();
    // The state as that LV2 saved it into a host's project, through JUCE's LV2 client.
    const auto turtle = "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                        "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                        "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                        "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                        "<urn:orvik:an-earlier-session>\n\ta pset:Preset ;\n\tlv2:appliesTo <" ORVIK_LV2_URI "> ;\n"
                        "\tlv2:port [\n\t\tlv2:symbol \"enabled\" ;\n\t\tpset:value 1.0\n\t] ;\n"
                        "\tstate:state [\n\t\t<" ORVIK_LV2_URI ":StateString> \"" + text.toStdString() + "\"\n\t] .\n";

    lilv_host::World world;
    lilv_host::Instance lv2 (world, rate, 64);
    const auto restored = documentAfterRestoring (lv2, lilv_state_new_from_string (world.world, &lv2.urids.map, turtle.c_str()));
    ASSERT_NE (restored, nullptr);
    EXPECT_TRUE (restored->isEquivalentTo (documentOfText (text.toStdString()).get(), false)) << restored->toString();
}

// A NaN or an infinity keeps the last good value, a huge value is brought into the range, and the signal stays
// finite; a damaged state or preset changes nothing. Nothing is allocated in a run.
TEST (Lv2Lilv, HostileValuesAndStatesChangeNothingTheyShouldNot)
{
    lilv_host::World world;
    lilv_host::Instance lv2 (world, rate, 256);
    Orvik reference;
    for (const auto& [id, value] : busySettings)
        lv2.parameter (indexOf (reference, id)) = value;
    const auto signal = makeTestSignal (256);
    const auto runOnce = [&] {
        for (int channel = 0; channel < 2; ++channel)
            std::copy_n (signal.getReadPointer (channel), 256, lv2.input (channel));
        allocation_counter::reset();
        allocation_counter::enable (true);
        lv2.run (256);
        allocation_counter::enable (false);
        EXPECT_EQ (allocation_counter::count(), 0) << "allocations in run";
        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < 256; ++n)
                ASSERT_TRUE (std::isfinite (lv2.output (channel)[n])) << channel << " " << n;
    };
    runOnce();
    const auto good = savedDocument (lv2);
    ASSERT_NE (good, nullptr);

    constexpr float infinity = std::numeric_limits<float>::infinity();
    for (int index = 0; index < ParameterIndex::count; ++index)
    {
        auto& expected = parameter (reference, index);
        SCOPED_TRACE (expected.getParameterID());
        const auto lastGood = savedValue (*good, expected.getParameterID());
        for (const float hostile : { std::numeric_limits<float>::quiet_NaN(), infinity, -infinity })
        {
            lv2.parameter (index) = hostile;
            runOnce();
            EXPECT_EQ (savedValue (*savedDocument (lv2), expected.getParameterID()), lastGood) << hostile;
        }
        for (const float huge : { 1.0e30f, -1.0e30f })
        {
            lv2.parameter (index) = huge;
            runOnce();
            EXPECT_FLOAT_EQ ((float) savedValue (*savedDocument (lv2), expected.getParameterID()),
                             expected.convertFrom0to1 (huge > 0 ? 1.0f : 0.0f));
        }
        lv2.parameter (index) = (float) lastGood;
        runOnce();
    }

    const auto before = savedDocument (lv2);
    ASSERT_NE (before, nullptr);
    const std::pair<const char*, std::string> damagedStates[] {
        { LV2_ATOM__String, "" }, { LV2_ATOM__String, "12.abc" }, { LV2_ATOM__String, "99999.QUJD" },
        { LV2_ATOM__String, "1." }, { LV2_ATOM__String, "-5.AAAA" }, { LV2_ATOM__String, "4.QUJDRA" },
        { LV2_ATOM__Int, "12.QUJD" },
    };
    for (const auto& [type, text] : damagedStates)
        EXPECT_NE (lv2.restoreKey (ORVIK_LV2_URI ":StateString", text.c_str(), text.size() + 1, type), LV2_STATE_SUCCESS) << text;
    const std::pair<const char*, std::string> damagedNames[] {
        { LV2_ATOM__String, "\xc3\x28 not UTF-8" }, { LV2_ATOM__String, std::string (2000, 'x') }, { LV2_ATOM__String, "" },
        { LV2_ATOM__Float, "Glass" },
    };
    for (const auto& [type, text] : damagedNames)
        EXPECT_NE (lv2.restoreKey (ORVIK_LV2_URI ":PresetName", text.c_str(), text.size() + 1, type), LV2_STATE_SUCCESS) << text.substr (0, 20);
    runOnce();
    EXPECT_TRUE (savedDocument (lv2)->isEquivalentTo (before.get(), false));
}

// Each preset of the bundle, restored as lilv restores one (its port values, then its state), sets what the
// editor's preset menu sets: every parameter and the preset name, and leaves the compare slots alone.
TEST (Lv2Lilv, EachPresetSetsWhatThePresetMenuSets)
{
    lilv_host::World world;
    auto* presetClass = world.uri ("http://lv2plug.in/ns/ext/presets#Preset");
    auto* presets = lilv_plugin_get_related (world.plugin, presetClass);
    lilv_node_free (presetClass);
    auto* label = world.uri ("http://www.w3.org/2000/01/rdf-schema#label");

    int checked = 0;
    LILV_FOREACH (nodes, i, presets)
    {
        const auto* presetUri = lilv_nodes_get (presets, i);
        lilv_world_load_resource (world.world, presetUri);
        auto* name = lilv_world_get (world.world, presetUri, label, nullptr);
        ASSERT_NE (name, nullptr);
        const juce::String presetName (lilv_node_as_string (name));
        lilv_node_free (name);
        SCOPED_TRACE (presetName);

        Orvik expected;
        ASSERT_TRUE (loadFactoryPreset (expected, presetName));

        lilv_host::Instance lv2 (world, rate, 64);
        const auto restored = documentAfterRestoring (lv2, lilv_state_new_from_world (world.world, &lv2.urids.map, presetUri));
        ASSERT_NE (restored, nullptr);
        juce::MemoryBlock block;
        expected.getStateInformation (block);
        const auto menu = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        // The fresh instance's second compare slot is a fresh processor's, as in the menu's processor.
        EXPECT_TRUE (restored->isEquivalentTo (menu.get(), false)) << restored->toString() << "\n" << menu->toString();
        ++checked;
    }
    lilv_node_free (label);
    lilv_nodes_free (presets);
    EXPECT_EQ (checked, 16);
}

#endif
