// Loads the Windows "KOBU Orvik.vst3" as a host does and checks it against the Linux build's output.
// Usage: orvik-windows-host-test <module DLL> <input WAV> <reference folder> <pictures folder> <artefact folder> [<CLAP module>]
//        orvik-windows-host-test --report-display-scale <module DLL>   (prints what JUCE sees of the display's DPI)
// The reference folder holds the Linux renders of every preset ("00 Init Preset.wav", "01 ...").

#include "AudioFiles.h"
#include "HostedRender.h"
#include "ScreenPictures.h"
#include "formats/clap/ClapAbi.h"
#include "presets/FactoryPresets.h"

#include <windows.h>

using namespace orvik_test;

namespace
{
    // Shared by all the checks: expect adds to it and main turns it into the exit code. A failed
    // check doesn't stop the run, so one run can report several failures.
    int failures = 0;

    // Records a failure but neither throws nor returns a verdict, so code that depends on the
    // condition has to test it again itself. The caller builds the message before the call, even
    // when the condition holds, so the message expression must be valid in both cases.
    void expect (bool condition, const juce::String& what)
    {
        if (! condition)
        {
            ++failures;
            std::printf ("FAIL: %s\n", what.toRawUTF8());
        }
    }

    juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }

    // Returns null on failure, with the failure already counted and printed through expect.
    // Callers therefore just return, without reporting it a second time. The caller owns the
    // instance and keeps the module in use through it.
    std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& modulePath, int blockSize)
    {
        juce::String error;
        auto instance = loadPlugin (juce::File (modulePath), 48000.0, blockSize, error);
        expect (instance != nullptr, error);
        return instance;
    }

    void checkIdentity (const juce::String& modulePath)
    {
        // Reads the description through JUCE's format scanner, so the identity is checked as a
        // host's plug-in scan sees it, without creating an instance here.
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, modulePath);
        expect (types.size() == 1, "one plug-in class, found " + juce::String (types.size()));
        // expect has only recorded the failure, and an empty list has no first description to
        // dereference below.
        if (types.isEmpty())
            return;

        const auto& description = *types[0];
        expect (description.name == "KOBU Orvik", "name " + quoted (description.name));
        expect (description.manufacturerName == "KOBU Audio", "vendor " + quoted (description.manufacturerName));
        // A literal, whereas the CLAP check compares with ORVIK_VERSION, so a version change has
        // to be entered here as well.
        expect (description.version == "1.0.0", "version " + quoted (description.version));
        // Tests for a part of the text, so a category with further subcategories, such as
        // "Fx|Reverb", passes too.
        expect (description.category.contains ("Fx"), "category " + quoted (description.category));
        expect (! description.isInstrument, "an effect, not an instrument");
        expect (description.numInputChannels == 2 && description.numOutputChannels == 2, "stereo in and out");
    }

    // Expects a freshly loaded instance: the current texts are compared with those of a newly
    // built processor, so a changed setting would show up as a mismatch.
    void checkParameters (juce::AudioPluginInstance& instance)
    {
        // The processor compiled into this test supplies the expected names, defaults and texts. A
        // renamed parameter needs no edit here, but a change in their number does, because 48 and
        // 49 are written out.
        Orvik model;
        const auto& hosted = instance.getParameters();
        expect (hosted.size() == 49, "49 host parameters, found " + juce::String (hosted.size()));
        // With another count the fixed indices below could reach past the end of either list.
        if (hosted.size() != 49)
            return;

        // Indices 0 to 47 are the processor's own parameters, compared by position, so their order
        // is checked too. Index 48 is the wrapper's Bypass, which is tested separately below.
        for (int index = 0; index < 48; ++index)
        {
            auto* expected = model.getParameters()[index];
            expect (hosted[index]->getName (100) == expected->getName (100),
                    "parameter " + juce::String (index) + " is " + quoted (hosted[index]->getName (100)));
            // Compared without a tolerance, so even a rounding difference on the way through the
            // wrapper counts as a failure.
            expect (hosted[index]->getDefaultValue() == expected->getDefaultValue(),
                    "default of " + expected->getName (100));
            expect (hosted[index]->getCurrentValueAsText() == expected->getCurrentValueAsText(),
                    "text of " + expected->getName (100) + ": " + quoted (hosted[index]->getCurrentValueAsText()));
        }
        expect (hosted[48]->getName (100) == "Bypass", "last parameter is " + quoted (hosted[48]->getName (100)));
        expect (instance.getBypassParameter() == hosted[48], "the wrapper's Bypass is the bypass parameter");
    }

    // The same preparation as orvik-render: the settings arrive as a state block, as when a project opens.
    void prepareWithSettings (juce::AudioPluginInstance& instance, Orvik& model, int inputChannels, int blockSize)
    {
        // One input channel selects mono and any other number selects stereo, while the output is
        // stereo in both cases.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (inputChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        // Comes before the layout change because JUCE expects buses to change only while a
        // processor is unprepared. It also makes the later prepareToPlay a real one when the
        // instance has already rendered another preset.
        instance.releaseResources();
        expect (instance.setBusesLayout (layout), "bus layout accepted");

        juce::MemoryBlock state;
        model.getStateInformation (state);
        // The model's block is in the plug-in's own form. The hosted instance takes the form a
        // VST3 host stores, so it is wrapped first; checkStateRoundTrip undoes this with
        // unwrapStateFromVst3Host.
        const auto hostState = wrapStateForVst3Host (state);
        instance.setStateInformation (hostState.getData(), (int) hostState.getSize());
        // The state and the non-realtime mode are both set before prepareToPlay, so preparation
        // already sees the settings that will be rendered.
        instance.setNonRealtime (true);
        instance.prepareToPlay (48000.0, blockSize);
    }

    // Builds the name under which the Linux render is looked up, so it must agree with the naming
    // used there. Number 5 with "05: Glass Halo" gives "05 Glass Halo.wav".
    juce::String referenceFileName (int number, const juce::String& presetName)
    {
        // Empty when the name contains no ": ", in which case the line below falls back to the
        // whole name.
        const auto shortName = presetName.fromFirstOccurrenceOf (": ", false, false);
        return juce::String (number).paddedLeft ('0', 2) + " "
             + juce::File::createLegalFileName (shortName.isNotEmpty() ? shortName : presetName) + ".wav";
    }

    struct Difference
    {
        // Counts over both channels, which is why callers give describe a total of twice the
        // length.
        int differingSamples = 0;
        // Can stay 0 although samples differ, for example when 0.0 meets -0.0, or when a NaN is
        // involved.
        float largest = 0.0f;
        // A frame position within a channel, the lowest over both channels; -1 while nothing
        // differs.
        int firstIndex = -1;
    };

    // Walks two channels over the length of actual, so expected must have two channels and be at
    // least as long. Callers make sure of the length before they get here.
    Difference compare (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
    {
        Difference difference;
        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < actual.getNumSamples(); ++n)
            {
                const float a = actual.getSample (channel, n);
                const float e = expected.getSample (channel, n);
                // Compares the stored bits rather than the values: 0.0 and -0.0 count as
                // different, while two NaNs with the same bits count as equal. That is the meaning
                // of bit-identical in the reports.
                if (std::memcmp (&a, &e, sizeof (float)) == 0)
                    continue;
                ++difference.differingSamples;
                // A NaN difference never compares as larger, so std::max keeps the earlier value;
                // the sample is still counted above.
                difference.largest = std::max (difference.largest, std::abs (a - e));
                // The channels are scanned one after the other, so the second can differ earlier
                // than the first. With first differences at frame 900 on the left and 300 on the
                // right, the result is 300.
                if (difference.firstIndex < 0 || n < difference.firstIndex)
                    difference.firstIndex = n;
            }
        return difference;
    }

    // The plug-in's own code run in this process: the same compiler and C runtime as the module, no VST3
    // wrapper in between. Blocks are cut exactly as renderThroughPlugin cuts them.
    juce::AudioBuffer<float> renderInProcess (Orvik& model, const juce::AudioBuffer<float>& input, int length, int blockSize)
    {
        // The model must already carry its settings and should not have rendered before, since
        // processing can leave state behind in it. Callers pass the same object whose state block
        // went into the module.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        model.setBusesLayout (layout);
        // Done by hand because no host wrapper does it here: the processor has to know its rate
        // and block size before prepareToPlay runs.
        model.setRateAndBufferSizeDetails (48000.0, blockSize);
        model.prepareToPlay (48000.0, blockSize);

        juce::AudioBuffer<float> output (2, length);
        // A length beyond the input leaves silence after the copied part. With 1000 input frames
        // and a length of 1500, the last 500 frames go in as zeros.
        output.clear();
        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, 0, input, channel, 0, std::min (length, input.getNumSamples()));

        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += blockSize)
        {
            // Refers to output's own memory at an offset, so processing happens in place and
            // nothing is copied back. The last block may be shorter: 1100 frames are cut into 512,
            // 512 and 76.
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, std::min (blockSize, length - start));
            model.processBlock (block, midi);
        }
        return output;
    }

    // The samples argument is the total over both channels, to match how compare counts.
    juce::String describe (const Difference& difference, int samples, const char* other)
    {
        if (difference.differingSamples == 0)
            return juce::String ("bit-identical to ") + other;
        // Scientific notation keeps very small differences visible; a value such as 0.0000001
        // would read as 0.000 with three fixed decimals.
        return juce::String (difference.differingSamples) + " of " + juce::String (samples) + " samples differ from "
             + other + ", largest " + juce::String (difference.largest, 3, true) + ", first at " + juce::String (difference.firstIndex);
    }

    // Every preset, rendered exactly as orvik-render --all-presets renders it on Linux. The module must
    // equal the plug-in's code run in this process, and the Linux render, bit for bit: the signal path
    // takes no elementary function from the C runtime, whose roundings differ between platforms.
    void checkAudioAgainstLinux (const juce::String& modulePath, const juce::File& inputFile,
                                 const juce::File& referenceFolder, const juce::File& artefactFolder)
    {
        // The same block size goes into loading, preparation, the module's render and the
        // in-process render, so that block boundaries fall in the same places.
        constexpr int blockSize = 512;
        LoadedAudio input;
        juce::String error;
        expect (readAudioFile (inputFile, input, error), error);
        expect (input.samples.getNumChannels() == 2 && input.sampleRate == 48000.0, "a stereo 48 kHz input");
        // One instance serves every preset in turn; prepareWithSettings releases it, restores the
        // next state and prepares it again before each render.
        auto instance = load (modulePath, blockSize);
        // The input's format was only reported above. Without two channels, the renders and
        // compare would access a channel that isn't there.
        if (instance == nullptr || input.samples.getNumChannels() != 2)
            return;

        int number = 0;
        int identical = 0;
        for (const auto& name : builtInPresetNames())
        {
            // A new processor for each preset, so that neither settings nor signal history carry
            // over into the in-process render.
            Orvik model;
            applyFactoryPreset (model, findFactoryPreset (name));
            model.currentPresetName = name;
            prepareWithSettings (*instance, model, 2, blockSize);
            const auto result = renderThroughPlugin (*instance, input.samples, input.sampleRate, blockSize, false);
            // The length of the module's render governs the rest: the in-process render is made to
            // this length and the reference file must have it too.
            const int length = result.output.getNumSamples();

            // The number advances before any continue below, so a missing reference doesn't shift
            // the file names of the presets after it, and the closing total still counts that
            // preset.
            const auto fileName = referenceFileName (number++, name);
            // Written before the comparisons, so the render is there to listen to when one of them
            // fails.
            writeAudioFile (artefactFolder.getChildFile (fileName), result.output, input.sampleRate, 32, error);

            // This comparison stays on one platform and the one with Linux crosses platforms. A
            // failure here points to the module or its wrapper; a failure only in the later one
            // points to a difference between the platforms' builds.
            const auto inProcess = compare (result.output, renderInProcess (model, input.samples, length, blockSize));
            expect (inProcess.differingSamples == 0, name + ": " + describe (inProcess, 2 * length, "the in-process processor"));

            LoadedAudio reference;
            if (! readAudioFile (referenceFolder.getChildFile (fileName), reference, error))
            {
                expect (false, error);
                continue;
            }
            expect (reference.samples.getNumSamples() == length,
                    name + ": " + juce::String (length) + " samples, Linux rendered " + juce::String (reference.samples.getNumSamples()));
            // compare reads the reference up to the render's length, so a shorter file would be
            // read past its end.
            if (reference.samples.getNumSamples() != length)
                continue;

            const auto linux = compare (result.output, reference.samples);
            identical += linux.differingSamples == 0 ? 1 : 0;
            std::printf ("%-24s %s\n", name.toRawUTF8(), describe (linux, 2 * length, "Linux").toRawUTF8());
            expect (linux.differingSamples == 0, name + ": " + describe (linux, 2 * length, "the Linux render"));
        }
        std::printf ("%d of %d presets bit-identical to Linux\n", identical, number);
    }

    // Declared ahead because checkClapModule calls it, while its body needs the window and capture
    // helpers defined further down.
    void checkClapEditor (const clap_plugin_t& plugin, const juce::File& artefactFolder);

    // Loads the Windows CLAP module as a CLAP host does, restores a preset's state into it and renders the input
    // in blocks of 512: the same samples as the processor in this process. Its editor is opened first, on the
    // default settings.
    void checkClapModule (const juce::String& clapPath, const juce::File& inputFile, const juce::File& artefactFolder)
    {
        auto* library = LoadLibraryW (clapPath.toWideCharPointer());
        expect (library != nullptr, "the CLAP module loads: " + clapPath);
        if (library == nullptr)
            return;
        // The exported symbol is a structure, not a function, so its address is cast to a pointer
        // to that structure and its members are called through it.
        const auto* entry = reinterpret_cast<const clap_plugin_entry_t*> (GetProcAddress (library, "clap_entry"));
        expect (entry != nullptr, "the CLAP module exports clap_entry");
        // Once init has succeeded, every way out of this function calls deinit; after a failed
        // init it must not be called.
        if (entry == nullptr || ! entry->init (clapPath.toRawUTF8()))
        {
            expect (false, "clap_entry's init");
            return;
        }

        const auto* factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
        expect (factory != nullptr && factory->get_plugin_count (factory) == 1, "one CLAP plug-in in the factory");
        // The descriptor belongs to the module and is used until the plug-in has been created, so
        // deinit has to wait until after that.
        const auto* descriptor = factory != nullptr ? factory->get_plugin_descriptor (factory, 0) : nullptr;
        if (descriptor == nullptr)
        {
            entry->deinit();
            return;
        }
        expect (juce::String (descriptor->id) == "audio.kobu.orvik", "CLAP id " + quoted (descriptor->id));
        expect (juce::String (descriptor->name) == "KOBU Orvik", "CLAP name " + quoted (descriptor->name));
        expect (juce::String (descriptor->version) == ORVIK_VERSION, "CLAP version " + quoted (descriptor->version));

        // The plug-in keeps using this structure for its whole life, so it is a local of the
        // function that also destroys the plug-in. It offers no extensions, and requests are
        // accepted without action, but each callback is filled in because a plug-in may call it.
        clap_host_t host {};
        host.clap_version = orvikClapVersion;
        host.name = "orvik-windows-host-test";
        host.vendor = "KOBU Audio";
        host.url = "https://kobu.audio";
        host.version = ORVIK_VERSION;
        host.get_extension = [] (const clap_host_t*, const char*) -> const void* { return nullptr; };
        host.request_restart = [] (const clap_host_t*) {};
        host.request_process = [] (const clap_host_t*) {};
        host.request_callback = [] (const clap_host_t*) {};
        const auto* plugin = factory->create_plugin (factory, &host, descriptor->id);
        expect (plugin != nullptr && plugin->init (plugin), "the CLAP plug-in is created and initialised");
        if (plugin == nullptr)
        {
            entry->deinit();
            return;
        }

        // Must come before the state is loaded: the editor is compared with a freshly painted
        // panel, and a restored preset would move the controls away from it.
        checkClapEditor (*plugin, artefactFolder);

        const juce::String presetName ("14: Burnt Chrome");
        // Serves twice: as the source of the state block and, after the module has rendered, as
        // the processor that makes the reference render.
        Orvik model;
        applyFactoryPreset (model, findFactoryPreset (presetName));
        juce::MemoryBlock state;
        model.getStateInformation (state);
        // Holds a reference to the block and a read position. Both it and the block must outlive
        // the load call, which reads through them.
        struct Reader { const juce::MemoryBlock& data; size_t position = 0; } reader { state };
        // Hands out the block in whatever portions the plug-in asks for and returns how many bytes
        // were given, with 0 as the end. A block of 1000 bytes read 400 at a time yields 400, 400,
        // 200 and then 0.
        const clap_istream_t stream { &reader, [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t {
            auto& r = *static_cast<Reader*> (s->ctx);
            const auto count = std::min ((size_t) size, r.data.getSize() - r.position);
            std::memcpy (buffer, static_cast<const char*> (r.data.getData()) + r.position, count);
            r.position += count;
            return (int64_t) count;
        } };
        // The block goes in as the processor wrote it; the wrapping used for the VST3 host has no
        // place in this format.
        const auto* stateExtension = static_cast<const clap_plugin_state_t*> (plugin->get_extension (plugin, CLAP_EXT_STATE));
        expect (stateExtension != nullptr && stateExtension->load (plugin, &stream), "the CLAP plug-in takes a state");

        LoadedAudio input;
        juce::String error;
        expect (readAudioFile (inputFile, input, error), error);
        constexpr int blockSize = 512;
        // Rounds down to whole blocks so that each process call gets exactly 512 frames. An input
        // of 48000 frames gives 47616, which is 93 blocks, and the last 384 frames are left out.
        const int length = input.samples.getNumSamples() - input.samples.getNumSamples() % blockSize;
        // The short-circuit keeps the order CLAP requires: processing starts only after a
        // successful activation. The frame range of 1 to 512 covers the blocks sent below.
        expect (plugin->activate (plugin, 48000.0, 1, blockSize) && plugin->start_processing (plugin), "the CLAP plug-in activates");

        juce::AudioBuffer<float> output (2, length);
        // An empty event list: it reports a size of 0, so the lookup has nothing to return.
        // Parameters therefore stay as the loaded state set them.
        const clap_input_events_t noEvents { nullptr, [] (const clap_input_events_t*) { return 0u; },
                                             [] (const clap_input_events_t*, uint32_t) -> const clap_event_header_t* { return nullptr; } };
        // Takes each event the plug-in offers and drops it; returning true tells the plug-in that
        // it was accepted.
        const clap_output_events_t ignoredEvents { nullptr, [] (const clap_output_events_t*, const clap_event_header_t*) { return true; } };
        for (int start = 0; start < length; start += blockSize)
        {
            // Input and output are separate memory here, unlike the in-place renders elsewhere.
            // The in-process render reads the same input afterwards, so the comparison relies on
            // the module leaving it unchanged.
            float* in[2] = { input.samples.getWritePointer (0, start), input.samples.getWritePointer (1, start) };
            float* out[2] = { output.getWritePointer (0, start), output.getWritePointer (1, start) };
            // 32-bit channel pointers, no 64-bit ones, two channels, no latency and no channel
            // marked as constant.
            const clap_audio_buffer_t inputs { in, nullptr, 2, 0, 0 };
            clap_audio_buffer_t outputs { out, nullptr, 2, 0, 0 };
            clap_process_t process {};
            // The running sample position, which rises by 512 from block to block. The fields not
            // set here stay zero, so no transport is supplied.
            process.steady_time = start;
            process.frames_count = (uint32_t) blockSize;
            process.audio_inputs = &inputs;
            process.audio_outputs = &outputs;
            process.audio_inputs_count = 1;
            process.audio_outputs_count = 1;
            process.in_events = &noEvents;
            process.out_events = &ignoredEvents;
            if (plugin->process (plugin, &process) == CLAP_PROCESS_ERROR)
            {
                expect (false, "the CLAP plug-in processes a block");
                break;
            }
        }
        // Undoes the setup in reverse: stop processing, deactivate, destroy, and only then deinit,
        // since the plug-in's code and data belong to the entry.
        plugin->stop_processing (plugin);
        plugin->deactivate (plugin);
        plugin->destroy (plugin);
        entry->deinit();

        // Possible after the plug-in is gone because both the input and the output buffers belong
        // to this function.
        const auto difference = compare (output, renderInProcess (model, input.samples, length, blockSize));
        std::printf ("CLAP module: %s %s\n", presetName.toRawUTF8(), describe (difference, 2 * length, "the in-process processor").toRawUTF8());
        expect (difference.differingSamples == 0, "CLAP " + presetName + ": " + describe (difference, 2 * length, "the in-process processor"));
    }

    // Processes a copy of the input in place, in whole blocks only. Of 1300 frames, the last 276
    // remain plain input; since both instances get the same input, that remainder compares as
    // equal. The instance must already be prepared.
    juce::AudioBuffer<float> renderBlocks (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input)
    {
        auto output = input;
        juce::MidiBuffer midi;
        constexpr int blockSize = 512;
        for (int start = 0; start + blockSize <= output.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, blockSize);
            instance.processBlock (block, midi);
        }
        return output;
    }

    void checkStateRoundTrip (const juce::String& modulePath, const juce::File& inputFile)
    {
        LoadedAudio input;
        juce::String error;
        readAudioFile (inputFile, input, error);
        // Two separate instances, so that settings can reach the second only through the saved
        // block.
        auto saved = load (modulePath, 512);
        auto restored = load (modulePath, 512);
        if (saved == nullptr || restored == nullptr || input.samples.getNumChannels() != 2)
            return;

        Orvik model;
        applyFactoryPreset (model, findFactoryPreset ("05: Glass Halo"));
        model.currentPresetName = "05: Glass Halo";
        // Set after the preset, so that applying the preset cannot overwrite it. The saved state
        // then has to carry parameter values as well as a preset name.
        model.getParameters()[43]->setValueNotifyingHost (0.25f);
        prepareWithSettings (*saved, model, 2, 512);

        juce::MemoryBlock savedState;
        saved->getStateInformation (savedState);
        // Takes off the host's wrapping to reach the processor's own bytes, which JUCE can turn
        // back into XML. A block that isn't in that form gives a null document.
        const auto pluginState = unwrapStateFromVst3Host (savedState);
        const auto document = juce::AudioProcessor::getXmlFromBinary (pluginState.getData(), (int) pluginState.getSize());
        expect (document != nullptr && document->hasTagName ("ORVIK"), "the saved block is an ORVIK document");
        if (document != nullptr)
            expect (document->getStringAttribute ("preset") == "05: Glass Halo",
                    "saved preset name " + quoted (document->getStringAttribute ("preset")));

        // Passes on the block exactly as the first instance returned it, still wrapped, as a host
        // would when reopening a project.
        restored->setStateInformation (savedState.getData(), (int) savedState.getSize());
        // Runs to 49 so that the wrapper's Bypass, the last parameter, is covered as well.
        for (int index = 0; index < 49; ++index)
            expect (restored->getParameters()[index]->getValue() == saved->getParameters()[index]->getValue(),
                    "restored value of parameter " + juce::String (index));

        juce::MemoryBlock restoredState;
        restored->getStateInformation (restoredState);
        // Saving again shows that nothing was lost or altered on the way in. The comparison is on
        // the unwrapped bytes, so it concerns the processor's own state.
        expect (unwrapStateFromVst3Host (restoredState) == pluginState, "the restored instance saves the same block");

        // JUCE's VST3 host skips a prepare with unchanged settings, so release first for a real one.
        for (auto* instance : { saved.get(), restored.get() })
        {
            instance->releaseResources();
            instance->setNonRealtime (true);
            // The first instance was prepared earlier and the second was not prepared again after
            // its restore; doing the same to both gives the two renders the same starting point.
            instance->prepareToPlay (48000.0, 512);
        }
        const auto difference = compare (renderBlocks (*saved, input.samples), renderBlocks (*restored, input.samples));
        expect (difference.differingSamples == 0, "the restored instance sounds like the saved one; "
                    + juce::String (difference.differingSamples) + " samples differ, first at " + juce::String (difference.firstIndex));
        std::printf ("state saved and restored (%d bytes)\n", (int) savedState.getSize());
    }

    struct PictureSize { int identifier, width, height; };
    // The pixel size each embedded picture must decode to, by resource identifier. The identifier
    // also begins the file name in the pictures folder, so a new picture needs a row here to be
    // checked.
    constexpr PictureSize pictureSizes[] = {
        { 101, 1152, 600 }, { 102, 1185, 1192 }, { 103, 172, 204 }, { 104, 830, 532 }, { 105, 830, 532 },
        { 106, 172, 204 }, { 107, 712, 1440 }, { 108, 640, 760 }, { 109, 380, 2508 }, { 110, 420, 3000 },
        { 111, 360, 1936 }, { 112, 330, 2200 }, { 113, 440, 2200 }, { 114, 2304, 1200 }, { 115, 3456, 1800 },
    };

    // Finds the file by its identifier and an underscore, so 101 looks for "101_*.png". Without a
    // match the block stays empty, and the byte comparison in checkPictures then fails. Exactly
    // one file per identifier is expected.
    juce::MemoryBlock pictureFile (const juce::File& folder, int identifier)
    {
        juce::MemoryBlock bytes;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String (identifier) + "_*.png"))
            file.loadFileAsData (bytes);
        return bytes;
    }

    // This host is its own message loop: the module's windows paint from the messages dispatched here, for a
    // while or until done() holds.
    template <typename Done>
    bool pumpMessagesUntil (Done&& done, juce::uint32 milliseconds)
    {
        // The limit is tested only between rounds, so a slow condition or a long message handler
        // can carry the wait past it.
        const auto end = juce::Time::getMillisecondCounter() + milliseconds;
        while (! done() && juce::Time::getMillisecondCounter() < end)
        {
            MSG message;
            // Empties the queue of this thread's windows before the condition is tested again, so
            // the condition sees the effect of all the messages that were waiting.
            while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage (&message);
                DispatchMessageW (&message);
            }
            // Gives other threads time and keeps the wait from spinning; the condition is thus
            // tested at most about a hundred times a second.
            Sleep (10);
        }
        // Asks once more, so a condition that became true in the last round still counts. It also
        // means done runs again after a success: where it captures the screen, the picture kept is
        // the one from this last call.
        return done();
    }

    void pumpMessages (juce::uint32 milliseconds)
    {
        // The condition never holds, so the full time is spent dispatching messages.
        pumpMessagesUntil ([] { return false; }, milliseconds);
    }

    // Copies what the screen shows, including any other window lying over the area, so a covered
    // editor leads to a mismatch.
    juce::Image captureScreen (juce::Rectangle<int> area)
    {
        juce::Image capture (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        auto screen = GetDC (nullptr);
        auto memory = CreateCompatibleDC (screen);
        BITMAPINFO info {};
        // The negative height makes the first row the top one, and 32 bits per pixel leave no
        // padding between rows. Pixel x 5 in row 2 of an area 100 wide is therefore entry 205.
        info.bmiHeader = { sizeof (BITMAPINFOHEADER), area.getWidth(), -area.getHeight(), 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
        void* bits = nullptr;
        auto bitmap = CreateDIBSection (memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        auto previous = SelectObject (memory, bitmap);
        BitBlt (memory, 0, 0, area.getWidth(), area.getHeight(), screen, area.getX(), area.getY(), SRCCOPY);
        // GDI may batch its calls, so the copy has to be completed before the bitmap's memory is
        // read directly.
        GdiFlush();

        juce::Image::BitmapData pixels (capture, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                // The bytes lie as blue, green, red and an unused one, which read as a
                // little-endian number gives 0x00RRGGBB. Setting the top byte to 0xff makes the
                // colour opaque, so bytes 10 20 30 00 in hexadecimal become 0xff302010.
                const auto bgr = static_cast<const uint32_t*> (bits)[y * area.getWidth() + x];
                pixels.setPixelColour (x, y, juce::Colour ((juce::uint32) (0xff000000u | bgr)));
            }

        // The bitmap has to leave the device context before it can be deleted. The created context
        // is deleted, while the screen's context was borrowed and is released.
        SelectObject (memory, previous);
        DeleteObject (bitmap);
        DeleteDC (memory);
        ReleaseDC (nullptr, screen);
        return capture;
    }

    // Where a capture differs from the panel painted here (pixels more than 16 levels off in a channel), and which
    // window the screen shows at the middle of that area, so that a failure says what was on screen instead.
    juce::String whereItDiffers (const juce::Image& shown, const juce::Image& expected, juce::Point<int> screenOrigin)
    {
        juce::Rectangle<int> area;
        int count = 0;
        // Covers only the part that both pictures share, so a difference in size alone isn't
        // reported here.
        for (int y = 0; y < std::min (shown.getHeight(), expected.getHeight()); ++y)
            for (int x = 0; x < std::min (shown.getWidth(), expected.getWidth()); ++x)
            {
                const auto a = shown.getPixelAt (x, y), b = expected.getPixelAt (x, y);
                if (std::abs (a.getRed() - b.getRed()) > 16 || std::abs (a.getGreen() - b.getGreen()) > 16
                    || std::abs (a.getBlue() - b.getBlue()) > 16)
                {
                    // The first hit starts the rectangle and later ones widen it. Differences at
                    // (10, 20) and (30, 25) give a rectangle at (10, 20) of 21 by 6 pixels, with a
                    // count of 2.
                    area = count++ == 0 ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
                }
            }
        if (count == 0)
            return "no pixel differs by more than 16 levels";

        // Moves the centre from picture to screen coordinates. It is the middle of the bounding
        // rectangle, so that pixel itself need not be one that differs.
        const auto centre = area.getCentre() + screenOrigin;
        const auto window = WindowFromPoint (POINT { centre.x, centre.y });
        // Zeroed, so the texts stay empty if there is no window at that point or it has no title.
        wchar_t className[128] {}, title[128] {};
        GetClassNameW (window, className, 128);
        GetWindowTextW (window, title, 128);
        return juce::String (count) + " pixels differ, within " + area.toString() + "; the screen shows the window \""
             + juce::String (title) + "\" of class " + juce::String (className) + " there";
    }

    // Asks the windows under an area to paint themselves again.
    void redrawScreenArea (juce::Rectangle<int> area)
    {
        // With no window given, the rectangle is in screen coordinates and the request applies to
        // the desktop; the flags extend it to child windows and ask for painting at once.
        const RECT rect { area.getX(), area.getY(), area.getRight(), area.getBottom() };
        RedrawWindow (nullptr, &rect, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }

    juce::Colour averageColour (const juce::Image& image)
    {
        double red = 0, green = 0, blue = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto colour = image.getPixelAt (x, y);
                red += colour.getRed();
                green += colour.getGreen();
                blue += colour.getBlue();
            }
        // An image without pixels would divide by zero; with a count of 1 it averages to black
        // instead. Alpha is ignored, and fractions are cut off by the casts.
        const double count = std::max (1, image.getWidth() * image.getHeight());
        return juce::Colour ((juce::uint8) (red / count), (juce::uint8) (green / count), (juce::uint8) (blue / count));
    }

    // The module's editor on screen draws the background picture over most of its area, so the window's
    // average colour is close to that picture's; without its pictures the editor would be blank.
    void checkEditorShowsItsBackground (juce::AudioProcessorEditor& editor, const juce::Image& background,
                                        const juce::File& artefactFolder)
    {
        editor.setTopLeftPosition (0, 0);
        editor.addToDesktop (0);
        editor.setVisible (true);
        // The editor paints only while messages are dispatched, so it gets a fixed two seconds
        // before the capture.
        pumpMessages (2000);

        const auto capture = captureScreen (editor.getScreenBounds());
        juce::FileOutputStream stream (artefactFolder.getChildFile ("windows-editor.png"));
        if (stream.openedOk())
        {
            // JUCE opens an existing file for appending, so the position is reset and the old
            // content cut off; otherwise a second run would add its picture behind the first.
            stream.setPosition (0);
            stream.truncate();
            juce::PNGImageFormat().writeImageToStream (capture, stream);
        }

        const auto shown = averageColour (capture);
        const auto expected = averageColour (background);
        // The sum of the three channel differences. Averages of (40, 50, 60) and (50, 45, 70) are
        // 10 + 5 + 10 = 25 apart, which is within the limit of 40.
        const auto distance = std::abs (shown.getRed() - expected.getRed()) + std::abs (shown.getGreen() - expected.getGreen())
                            + std::abs (shown.getBlue() - expected.getBlue());
        const auto report = "editor on screen averages #" + shown.toDisplayString (false) + ", its background picture #"
                          + expected.toDisplayString (false);
        std::printf ("%s\n", report.toRawUTF8());
        expect (distance < 40, report);
        editor.removeFromDesktop();
    }

    // Replaces the content of an existing file instead of adding to it. If the file can't be
    // opened, nothing is written and the check goes on.
    void savePicture (const juce::Image& picture, const juce::File& file)
    {
        juce::FileOutputStream stream (file);
        if (stream.openedOk())
        {
            stream.setPosition (0);
            stream.truncate();
            juce::PNGImageFormat().writeImageToStream (picture, stream);
        }
    }

    // A host's content scale, set as a DAW sets it: the editor opens that much larger and shows the panel drawn
    // for the screen's pixels, the same pixels as the panel painted here.
    void checkEditorAtScale (juce::AudioPluginInstance& instance, float scale, const juce::File& artefactFolder)
    {
        // The editor belongs to this function and is destroyed when it returns, which lets the
        // next scale start with a newly created one.
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
        expect (editor != nullptr, "the plug-in creates its editor");
        if (editor == nullptr)
            return;

        SetCursorPos (1, 1);   // on the panel's corner, away from every knob: the readout stays empty
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->setScaleFactor (scale);

        // Painted by this process as a fresh panel, so the instance must still have its default
        // settings. Its size also serves as the size the editor must reach.
        const auto expected = paintFreshPanelAt (scale);
        const auto sizeText = [&] { return juce::String (editor->getWidth()) + " x " + juce::String (editor->getHeight()); };
        expect (pumpMessagesUntil ([&] { return editor->getWidth() == expected.getWidth() && editor->getHeight() == expected.getHeight(); }, 10000),
                "the editor at scale " + juce::String (scale) + " is " + sizeText() + ", not " + juce::String (expected.getWidth())
                    + " x " + juce::String (expected.getHeight()));

        // Takes the editor's position but the expected picture's size, so that both pictures can
        // be compared pixel by pixel even if the editor has the wrong size.
        const auto screenArea = editor->getScreenBounds().withSize (expected.getWidth(), expected.getHeight());
        juce::Image shown;
        const auto matched = pumpMessagesUntil ([&]
        {
            shown = captureScreen (screenArea);
            // A much stricter limit than the final 0.5, because it only ends the wait. A steady
            // mean difference of 0.2 uses up both waiting periods and still passes.
            return meanDifference (shown, expected) < 0.01;
        }, 5000);
        if (! matched)
        {
            // Once seen in CI and never again: the screen did not show the panel within the time. Say what it showed,
            // then ask for a paint once more before judging.
            std::printf ("editor at scale %.2f after 5 s: %s; asking for a repaint\n", scale,
                         whereItDiffers (shown, expected, screenArea.getPosition()).toRawUTF8());
            redrawScreenArea (screenArea);
            pumpMessagesUntil ([&]
            {
                shown = captureScreen (screenArea);
                return meanDifference (shown, expected) < 0.01;
            }, 5000);
        }
        savePicture (shown, artefactFolder.getChildFile ("windows-editor-at-" + juce::String (scale) + ".png"));
        // The verdict comes from the last capture, whether or not the waits ended early. The
        // report describes the differing area only when the check fails.
        const auto difference = meanDifference (shown, expected);
        const auto report = "editor at scale " + juce::String (scale) + ": " + sizeText() + ", " + juce::String (difference, 4)
                          + " grey levels from the panel painted here"
                          + (difference < 0.5 ? juce::String() : "; " + whereItDiffers (shown, expected, screenArea.getPosition()));
        std::printf ("%s\n", report.toRawUTF8());
        expect (difference < 0.5, report);
        editor->removeFromDesktop();
    }

    // The CLAP editor embedded as a Windows host embeds it: a child of the host's window, which the host sizes from
    // get_size, showing the panel drawn for the host's scale, and leaving the host's window empty when destroyed.
    void checkClapEditor (const clap_plugin_t& plugin, const juce::File& artefactFolder)
    {
        const auto* gui = static_cast<const clap_plugin_gui_t*> (plugin.get_extension (&plugin, CLAP_EXT_GUI));
        expect (gui != nullptr, "the CLAP plug-in has an editor");
        if (gui == nullptr)
            return;
        // The last argument asks about embedded rather than floating windows. The same identifier
        // is used for create and for the window passed to set_parent.
        expect (gui->is_api_supported (&plugin, CLAP_WINDOW_API_WIN32, false)
                    && ! gui->is_api_supported (&plugin, CLAP_WINDOW_API_X11, false),
                "the CLAP editor embeds into Win32 windows only");
        if (! gui->create (&plugin, CLAP_WINDOW_API_WIN32, false))
        {
            expect (false, "the CLAP editor is created");
            return;
        }

        // A borderless popup at the screen's origin: its content begins at (0, 0), so the captures
        // below can use the expected picture's bounds as screen coordinates. STATIC is a
        // predefined class and needs no registration.
        const auto parent = CreateWindowExW (0, L"STATIC", L"CLAP host", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                                             nullptr, nullptr, GetModuleHandleW (nullptr), nullptr);
        clap_window_t window { CLAP_WINDOW_API_WIN32, {} };
        window.win32 = parent;
        expect (gui->set_parent (&plugin, &window) && gui->show (&plugin), "the CLAP editor embeds into the host's window");
        expect (FindWindowExW (parent, nullptr, nullptr, nullptr) != nullptr, "the CLAP editor is a child of the host's window");
        SetCursorPos (1, 1);   // on the panel's corner, away from every knob: the readout stays empty

        // Both scales are applied to the same open editor, so the second round also tests a change
        // of scale while it is on screen.
        for (const float scale : { 1.0f, 2.0f })
        {
            const auto expected = paintFreshPanelAt (scale);
            uint32_t width = 0, height = 0;
            // The order within the condition matters: the scale is set first, since the size asked
            // for next depends on it, and a failed call ends the chain.
            expect (gui->set_scale (&plugin, scale) && gui->get_size (&plugin, &width, &height)
                        && (int) width == expected.getWidth() && (int) height == expected.getHeight(),
                    "the CLAP editor at scale " + juce::String (scale) + " is " + juce::String (width) + " x " + juce::String (height));
            // The host resizes its own window to the reported size; otherwise the window would cut
            // off the embedded editor.
            SetWindowPos (parent, nullptr, 0, 0, (int) width, (int) height, SWP_NOZORDER | SWP_NOACTIVATE);

            juce::Image shown;
            const auto matched = pumpMessagesUntil ([&]
            {
                shown = captureScreen (expected.getBounds());
                return meanDifference (shown, expected) < 0.01;
            }, 5000);
            if (! matched)
            {
                std::printf ("CLAP editor at scale %.2f after 5 s: %s; asking for a repaint\n", scale,
                             whereItDiffers (shown, expected, {}).toRawUTF8());
                redrawScreenArea (expected.getBounds());
                pumpMessagesUntil ([&]
                {
                    shown = captureScreen (expected.getBounds());
                    return meanDifference (shown, expected) < 0.01;
                }, 5000);
            }
            savePicture (shown, artefactFolder.getChildFile ("windows-clap-editor-at-" + juce::String (scale) + ".png"));
            const auto difference = meanDifference (shown, expected);
            const auto report = "CLAP editor at scale " + juce::String (scale) + ": " + juce::String (difference, 4)
                              + " grey levels from the panel painted here"
                              + (difference < 0.5 ? juce::String() : "; " + whereItDiffers (shown, expected, {}));
            std::printf ("%s\n", report.toRawUTF8());
            expect (difference < 0.5, report);
        }

        // The editor goes before the host's window. Destroying the parent first would make Windows
        // remove the child as well, and the test for an empty window would prove nothing about the
        // plug-in.
        gui->destroy (&plugin);
        pumpMessages (200);
        expect (FindWindowExW (parent, nullptr, nullptr, nullptr) == nullptr, "the destroyed CLAP editor leaves the host's window empty");
        DestroyWindow (parent);
    }

    // The display's scale as JUCE sees it in this process (Windows' DPI setting), and the size of the module's editor
    // opened on it with no content scale from the host.
    void reportDisplayScale (const juce::String& modulePath)
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        std::printf ("display scale %.2f (%.0f dpi)\n", display != nullptr ? display->scale : 0.0, display != nullptr ? display->dpi : 0.0);

        auto instance = load (modulePath, 512);
        if (instance == nullptr)
            return;
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        if (editor == nullptr)
            return;
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (1000);
        // Stays all zero if the editor has no native window, which then prints as 0 x 0.
        RECT bounds {};
        // Asks Windows for the native window's rectangle, to be printed beside JUCE's logical
        // size, so that any scaling between the two becomes visible.
        if (auto* peer = editor->getPeer())
            GetWindowRect ((HWND) peer->getNativeHandle(), &bounds);
        std::printf ("editor window %ld x %ld pixels (%d x %d logical)\n", bounds.right - bounds.left, bounds.bottom - bounds.top,
                     editor->getWidth(), editor->getHeight());
        editor->removeFromDesktop();
    }

    // The module's own resources, looked up with the calls its editor uses, must be the committed pictures.
    void checkPictures (const juce::String& modulePath, const juce::File& pictureFolder, const juce::File& artefactFolder)
    {
        // Kept alive throughout: it holds the module in memory, and both the handle and the
        // resource data below are valid only as long as that lasts.
        auto instance = load (modulePath, 512);
        if (instance == nullptr)
            return;

        // Only looks up a module that is already loaded and adds no reference, so a path under
        // which it isn't loaded yields null.
        const auto module = GetModuleHandleW (modulePath.toWideCharPointer());
        expect (module != nullptr, "the loaded module's handle");
        if (module == nullptr)
            return;

        int decoded = 0;
        for (const auto& picture : pictureSizes)
        {
            const auto name = "picture " + juce::String (picture.identifier);
            // Resource type 10 is RT_RCDATA, raw data. Each of the following steps passes a
            // missing resource on as null or 0, so a single test after them is enough.
            const auto resource = FindResourceW (module, MAKEINTRESOURCEW (picture.identifier), MAKEINTRESOURCEW (10));
            const auto loaded = resource != nullptr ? LoadResource (module, resource) : nullptr;
            const auto size = resource != nullptr ? SizeofResource (module, resource) : 0;
            const auto* data = loaded != nullptr ? LockResource (loaded) : nullptr;
            expect (data != nullptr && size > 0, name + " is an RCDATA resource");
            if (data == nullptr || size == 0)
                continue;

            const auto committed = pictureFile (pictureFolder, picture.identifier);
            // Compares the length as well as the bytes, so a truncated or extended resource fails
            // too.
            expect (committed.matches (data, size), name + " carries the committed file's bytes");

            const auto image = juce::ImageFileFormat::loadFrom (data, size);
            // Data that doesn't decode gives an image of size 0 x 0, which fails here and isn't
            // counted as decoded below.
            expect (image.getWidth() == picture.width && image.getHeight() == picture.height,
                    name + " decodes to " + juce::String (image.getWidth()) + " x " + juce::String (image.getHeight()));
            if (image.isValid())
                ++decoded;
        }
        std::printf ("%d of %d pictures found and decoded\n", decoded, (int) std::size (pictureSizes));

        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        expect (editor != nullptr, "the plug-in creates its editor");
        if (editor == nullptr)
            return;
        // The size without a content scale from the host; the later rounds set a scale and take
        // their expected size from the painted panel.
        expect (editor->getWidth() == 1296 && editor->getHeight() == 648,
                "editor is " + juce::String (editor->getWidth()) + " x " + juce::String (editor->getHeight()));
        const auto background = pictureFile (pictureFolder, 101);
        checkEditorShowsItsBackground (*editor, juce::ImageFileFormat::loadFrom (background.getData(), background.getSize()), artefactFolder);
        // An instance hands out its existing editor if it still has one, so this one has to go
        // before checkEditorAtScale asks for an editor of its own.
        editor.reset();

        for (const float scale : { 1.5f, 2.0f })
            checkEditorAtScale (*instance, scale, artefactFolder);
    }
}

int main (int argc, char* argv[])
{
    if (argc == 3 && juce::String (argv[1]) == "--report-display-scale")
    {
        // JUCE's message and window code needs this to exist first, and its scope makes it outlast
        // the editor and instance used inside the call.
        juce::ScopedJuceInitialiser_GUI gui;
        reportDisplayScale (argv[2]);
        return failures == 0 ? 0 : 1;
    }

    if (argc != 6 && argc != 7)
    {
        std::printf ("usage: %s <module DLL> <input WAV> <reference folder> <pictures folder> <artefact folder> [<CLAP module>]\n", argv[0]);
        // A usage error has its own exit code: 2, against 1 for failed checks and 0 for success.
        return 2;
    }

    // Declared before everything that uses JUCE's message thread, so it is destroyed after all of
    // it.
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::String modulePath (argv[1]);
    const juce::File inputFile { juce::String (argv[2]) };
    const juce::File referenceFolder { juce::String (argv[3]) };
    const juce::File pictureFolder { juce::String (argv[4]) };
    const juce::File artefactFolder { juce::String (argv[5]) };
    artefactFolder.createDirectory();

    checkIdentity (modulePath);
    // This instance is used for the parameter check alone and released right after it, so the
    // check sees untouched settings. The other checks load their own.
    if (auto instance = load (modulePath, 512))
        checkParameters (*instance);
    checkAudioAgainstLinux (modulePath, inputFile, referenceFolder, artefactFolder);
    checkStateRoundTrip (modulePath, inputFile);
    checkPictures (modulePath, pictureFolder, artefactFolder);
    // The CLAP checks run only when a seventh argument names that module; without it, the result
    // rests on the VST3 checks alone.
    if (argc == 7)
        checkClapModule (juce::String (argv[6]), inputFile, artefactFolder);

    // The first text has no placeholder, so the extra argument is simply ignored when nothing
    // failed.
    std::printf (failures == 0 ? "all checks passed\n" : "%d checks failed\n", failures);
    return failures == 0 ? 0 : 1;
}
