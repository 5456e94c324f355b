#include "AudioFiles.h"
#include "DemoSignal.h"
#include "HostedRender.h"
#include "presets/FactoryPresets.h"

#include <unistd.h>

#if JUCE_WINDOWS
 #include <windows.h>
 #include <shellapi.h>
#endif

namespace
{
    int fail (const juce::String& message, int code = 1)
    {
        std::fprintf (stderr, "orvik-render: %s\n", message.toRawUTF8());
        return code;
    }

    juce::File resolve (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    bool sameFile (const juce::File& a, const juce::File& b)
    {
        return a.getLinkedTarget() == b.getLinkedTarget();
    }

    bool writeFileSafely (const juce::File& target, const juce::MemoryBlock& data)
    {
        if (reasonCannotWriteAt (target).isNotEmpty())
            return false;
        juce::TemporaryFile temporary (target, temporaryFileBeside (target));
        return temporary.getFile().replaceWithData (data.getData(), data.getSize())
            && temporary.overwriteTargetFileWithTemporary();
    }

    // The hosted plug-in takes the model's settings as a state block, as when a host reopens a project.
    bool prepareHostedPlugin (juce::AudioPluginInstance& plugin, Orvik& model, int inputChannels, double sampleRate,
                              int blockSize, juce::String& error)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (inputChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        plugin.releaseResources();
        if (! plugin.setBusesLayout (layout))
        {
            error = "the plug-in refused a " + juce::String (inputChannels == 1 ? "mono" : "stereo") + " input";
            return false;
        }

        juce::MemoryBlock state;
        model.getStateInformation (state);
        const auto hostState = wrapStateForVst3Host (state);
        plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
        plugin.setNonRealtime (true);
        plugin.prepareToPlay (sampleRate, blockSize);
        return true;
    }

    // Each preset on a fresh model, at the quality the command line's settings chose.
    int renderAllPresets (const RenderOptions& options, const juce::File& bundle, const LoadedAudio& input, Quality quality)
    {
        const auto folder = resolve (options.allPresetsFolder);
        if (! folder.createDirectory())
            return fail ("cannot create folder: " + folder.getFullPathName());

        juce::String error;
        auto plugin = loadPlugin (bundle, input.sampleRate, options.blockSize, error);
        if (plugin == nullptr)
            return fail (error);

        std::printf ("%-24s %s\n", "preset", "rendered");
        int number = 0;
        for (const auto& name : builtInPresetNames())
        {
            Orvik model;
            applyFactoryPreset (model, findFactoryPreset (name));
            model.currentPresetName = name;
            model.setQuality (quality);
            if (! prepareHostedPlugin (*plugin, model, input.samples.getNumChannels(), input.sampleRate, options.blockSize, error))
                return fail (error);

            const auto result = renderThroughPlugin (*plugin, input.samples, input.sampleRate, options.blockSize, false);
            const auto fileName = juce::String (number++).paddedLeft ('0', 2) + " "
                                + juce::File::createLegalFileName (name.fromFirstOccurrenceOf (": ", false, false).isNotEmpty()
                                                                      ? name.fromFirstOccurrenceOf (": ", false, false) : name) + ".wav";
            const auto target = folder.getChildFile (fileName);
            if (! writeAudioFile (target, result.output, input.sampleRate, options.bitsPerSample, error))
                return fail (error);
            std::printf ("%-24s %s\n", name.toRawUTF8(), summarise (result, input.sampleRate).toRawUTF8());
        }
        plugin->releaseResources();
        std::printf ("%d files in %s\n", number, folder.getFullPathName().toRawUTF8());
        return 0;
    }

    int run (const RenderOptions& options)
    {
        if (options.showHelp)
        {
            std::printf ("%s", renderUsage);
            return 0;
        }
        if (options.listPresets)
        {
            for (const auto& name : builtInPresetNames())
                std::printf ("%s\n", name.toRawUTF8());
            return 0;
        }

        juce::String error;
        Orvik model;
        for (const auto& setting : options.settings)
            if (! applySetting (model, setting, error))
                return fail (error);

        if (options.listParameters)
        {
            std::printf ("%s", describeParameters (model).toRawUTF8());
            return 0;
        }

        LoadedAudio input;
        juce::File inputFile;
        if (options.inputPath.isNotEmpty())
        {
            inputFile = resolve (options.inputPath);
            if (! readAudioFile (inputFile, input, error))
                return fail (error);
        }
        else
        {
            input.sampleRate = options.demoSampleRate;
            input.samples = makeDemoSignal (options.demoSampleRate);
        }

        const auto bundle = findPluginBundle (options.bundlePath, error);
        if (bundle == juce::File())
            return fail (error);

        if (options.allPresetsFolder.isNotEmpty())
            return renderAllPresets (options, bundle, input, model.getQuality());

        const auto outputFile = options.outputPath.isNotEmpty() ? resolve (options.outputPath)
                              : inputFile != juce::File() ? inputFile.getSiblingFile (inputFile.getFileNameWithoutExtension() + "-orvik.wav")
                                                          : resolve ("orvik-demo.wav");
        if (inputFile != juce::File() && sameFile (inputFile, outputFile))
            return fail ("the output would overwrite the input: " + outputFile.getFullPathName());
        if (const auto reason = reasonCannotWriteAt (outputFile); reason.isNotEmpty())
            return fail ("cannot write output file: " + outputFile.getFullPathName() + " (" + reason + ")");
        if (! isWritableAudioFileName (outputFile))
            return fail ("unsupported output format (.wav, .aif or .aiff expected): " + outputFile.getFullPathName());

        auto plugin = loadPlugin (bundle, input.sampleRate, options.blockSize, error);
        if (plugin == nullptr)
            return fail (error);
        if (! prepareHostedPlugin (*plugin, model, input.samples.getNumChannels(), input.sampleRate, options.blockSize, error))
            return fail (error);

        if (options.saveStatePath.isNotEmpty())
        {
            juce::MemoryBlock hostState;
            plugin->getStateInformation (hostState);
            if (! writeFileSafely (resolve (options.saveStatePath), unwrapStateFromVst3Host (hostState)))
                return fail ("cannot write state file: " + resolve (options.saveStatePath).getFullPathName());
        }

        const auto result = renderThroughPlugin (*plugin, input.samples, input.sampleRate, options.blockSize, isatty (2) != 0);
        plugin->releaseResources();

        if (! writeAudioFile (outputFile, result.output, input.sampleRate, options.bitsPerSample, error))
            return fail (error);

        std::printf ("%s: %s\n", outputFile.getFileName().toRawUTF8(), summarise (result, input.sampleRate).toRawUTF8());
        return 0;
    }
}

#if JUCE_WINDOWS
// Windows hands a program its arguments in the console's code page; the wide command line keeps every path
// exact, and the console is told that this program writes UTF-8.
int main()
{
    juce::StringArray arguments;
    int argc = 0;
    if (auto** argv = CommandLineToArgvW (GetCommandLineW(), &argc))
    {
        for (int i = 1; i < argc; ++i)
            arguments.add (juce::String (argv[i]));
        LocalFree (argv);
    }
    SetConsoleOutputCP (CP_UTF8);
#else
int main (int argc, char** argv)
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));
#endif

    RenderOptions options;
    juce::String error;
    if (! parseRenderOptions (arguments, options, error))
        return fail (error + " (see --help)", 2);

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return run (options);
}
