#include "HostedRender.h"

#include "presets/FactoryPresets.h"
#include "presets/PresetDocument.h"

#include <algorithm>
#include <unistd.h>

#if JUCE_WINDOWS
 #include <windows.h>
 #include <knownfolders.h>
 #include <shlobj.h>

namespace
{
    // The bundle in the folder every Windows host scans (VST3 under the 64-bit "Common Files"), asked of the
    // shell rather than read from an environment variable anyone could set.
    juce::File installedBundle()
    {
        PWSTR path = nullptr;
        juce::File bundle;
        if (SHGetKnownFolderPath (FOLDERID_ProgramFilesCommon, 0, nullptr, &path) == S_OK)
            bundle = juce::File (juce::String (path)).getChildFile ("VST3").getChildFile ("KOBU Orvik.vst3");
        CoTaskMemFree (path);
        return bundle;
    }
}
#endif

juce::File findPluginBundle (const juce::String& requested, juce::String& error)
{
    if (requested.isNotEmpty())
    {
        const auto named = juce::File::getCurrentWorkingDirectory().getChildFile (requested);
        if (named.isDirectory())
            return named;
    }
    else
    {
        // The bundle of the build tree this program lies in (found from where the program is, so a copy
        // installed elsewhere never picks up a build tree), then the standard VST3 folders of the system.
        const auto programFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
        const auto builtBundle = juce::File (ORVIK_BUILT_VST3_BUNDLE).getRelativePathFrom (juce::File (ORVIK_RENDER_BUILD_DIR));
       #if JUCE_WINDOWS
        // Beside the program is where the portable archive keeps the bundle.
        const juce::File candidates[] = {
            programFolder.getChildFile (builtBundle),
            programFolder.getChildFile ("KOBU Orvik.vst3"),
            installedBundle(),
        };
       #else
        const juce::File candidates[] = {
            programFolder.getChildFile (builtBundle),
            juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/KOBU Orvik.vst3"),
            juce::File ("/usr/lib/vst3/KOBU Orvik.vst3"),
            juce::File ("/usr/local/lib/vst3/KOBU Orvik.vst3"),
        };
       #endif
        for (const auto& candidate : candidates)
            if (candidate != juce::File() && candidate.isDirectory())
                return candidate;
    }

    error = requested.isNotEmpty() ? "plug-in bundle not found: " + requested
                                   : juce::String ("plug-in bundle not found; build it or name it with --plugin");
    return {};
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, double sampleRate, int blockSize,
                                                       juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
   #if JUCE_WINDOWS
    // JUCE's VST3 hosting on Windows loads the module inside a bundle folder, not the folder.
    const auto module = bundle.isDirectory() ? bundle.getChildFile ("Contents/x86_64-win").getChildFile (bundle.getFileName()) : bundle;
    format.findAllTypesForFile (types, module.getFullPathName());
   #else
    format.findAllTypesForFile (types, bundle.getFullPathName());
   #endif
    if (types.isEmpty())
    {
        error = "not a loadable VST3 plug-in: " + bundle.getFullPathName();
        return nullptr;
    }

    juce::String loadError;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, loadError);
    if (instance == nullptr)
        error = "cannot load the plug-in: " + loadError;
    return instance;
}

juce::MemoryBlock wrapStateForVst3Host (const juce::MemoryBlock& pluginState)
{
    juce::XmlElement document ("VST3PluginState");
    document.createNewChildElement ("IComponent")->addTextElement (pluginState.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (document, hostState);
    return hostState;
}

juce::MemoryBlock unwrapStateFromVst3Host (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock pluginState;
    if (auto document = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = document->getChildByName ("IComponent"))
            if (! pluginState.fromBase64Encoding (component->getAllSubText()))
                pluginState.reset();
    return pluginState;
}

juce::String resolvePresetName (const juce::String& requested)
{
    const auto wanted = requested.trim();
    for (const auto& name : builtInPresetNames())
    {
        const auto withoutNumber = name.fromFirstOccurrenceOf (": ", false, false);
        if (wanted.equalsIgnoreCase (name) || (withoutNumber.isNotEmpty() && wanted.equalsIgnoreCase (withoutNumber)))
            return name;
    }
    return {};
}

namespace
{
    bool setParameter (Orvik& model, const juce::String& assignment, juce::String& error)
    {
        const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto valueText = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
        if (! assignment.contains ("=") || id.isEmpty() || valueText.isEmpty())
        {
            error = "a parameter setting reads IDENTIFIER=VALUE: " + assignment;
            return false;
        }

        auto* parameter = model.parameters.getParameter (id);
        if (parameter == nullptr)
        {
            error = "unknown parameter: " + id + " (see --list-params)";
            return false;
        }

        // A switch or a choice takes the texts --list-params shows (any case), a switch also on/off, true/false
        // or 1/0 and nothing else; every other value must read completely as a number.
        const auto& range = parameter->getNormalisableRange();
        const auto texts = parameter->getAllValueStrings();
        float value = 0.0f;
        if (texts.contains (valueText, true))
            value = range.convertFrom0to1 ((float) texts.indexOf (valueText, true) / (float) juce::jmax (1, texts.size() - 1));
        else if (parameter->isBoolean())
        {
            const auto on = juce::StringArray { "on", "true", "1" }.contains (valueText, true);
            if (! on && ! juce::StringArray { "off", "false", "0" }.contains (valueText, true))
            {
                error = "not a switch setting for " + id + ": " + valueText + " (on or off)";
                return false;
            }
            value = on ? range.end : range.start;
        }
        else
        {
            const auto utf8 = valueText.toStdString();
            char* end = nullptr;
            const double number = std::strtod (utf8.c_str(), &end);
            if (end == utf8.c_str() || *end != '\0' || ! std::isfinite (number))
            {
                // A choice names its entries; a knob takes a number.
                if (texts.size() > 1)
                    error = "not a choice for " + id + ": " + valueText + " (" + texts.joinIntoString (", ") + ", or an index)";
                else
                    error = "not a number for " + id + ": " + valueText;
                return false;
            }
            value = (float) number;
        }

        if (value < range.start || value > range.end)
        {
            error = "value out of range for " + id + ": " + valueText + " (" + juce::String (range.start, 2) + " to " + juce::String (range.end, 2) + ")";
            return false;
        }

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
        return true;
    }

    bool applyPresetFile (Orvik& model, const juce::File& file, juce::String& error)
    {
        if (! file.existsAsFile())
        {
            error = "preset file not found: " + file.getFullPathName();
            return false;
        }
        auto preset = readPresetFile (file, model);
        if (! preset.isValid())
        {
            error = "not a valid ORVIK preset file: " + file.getFullPathName();
            return false;
        }
        replaceParameterState (model.parameters, preset);
        model.currentPresetName = file.getFileNameWithoutExtension();
        return true;
    }

    bool applyStateFile (Orvik& model, const juce::File& file, juce::String& error)
    {
        juce::MemoryBlock block;
        if (! file.existsAsFile() || ! file.loadFileAsData (block))
        {
            error = "cannot read state file: " + file.getFullPathName();
            return false;
        }
        // The plug-in silently ignores a block it does not recognise; say so instead of rendering the
        // previous settings.
        const auto xml = parseStateBlock (block.getData(), (int) block.getSize());
        if (xml == nullptr || ! xml->hasTagName ("ORVIK"))
        {
            error = "not an ORVIK state block: " + file.getFullPathName();
            return false;
        }
        model.setStateInformation (block.getData(), (int) block.getSize());
        return true;
    }
}

bool applySetting (Orvik& model, const RenderSetting& setting, juce::String& error)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (setting.text);
    switch (setting.kind)
    {
        case RenderSetting::Kind::factoryPreset:
        {
            const auto name = resolvePresetName (setting.text);
            if (name.isEmpty())
            {
                error = "unknown preset: " + setting.text + " (see --list-presets)";
                return false;
            }
            applyFactoryPreset (model, findFactoryPreset (name));
            model.currentPresetName = name;
            return true;
        }
        case RenderSetting::Kind::presetFile: return applyPresetFile (model, file, error);
        case RenderSetting::Kind::parameter:  return setParameter (model, setting.text, error);
        case RenderSetting::Kind::stateFile:  return applyStateFile (model, file, error);
        case RenderSetting::Kind::quality:
        {
            // The model's state block carries the setting to the hosted instance, as a project's state does.
            const auto quality = qualityFromStateText (setting.text);
            if (! quality)
            {
                error = "unknown quality: " + setting.text;
                return false;
            }
            model.setQuality (*quality);
            return true;
        }
    }
    return false;
}

juce::String describeParameters (Orvik& model)
{
    juce::String text;
    for (auto* parameter : model.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto& range = ranged->getNormalisableRange();
        const auto defaultText = ranged->getText (ranged->getDefaultValue(), 64);
        text << ranged->getParameterID().paddedRight (' ', 20)
             << juce::String (range.start, 2).paddedLeft (' ', 8) << " to " << juce::String (range.end, 2).paddedRight (' ', 8)
             << "  default " << defaultText.paddedRight (' ', 10)
             << "  now " << ranged->getCurrentValueAsText() << "\n";
    }
    return text;
}

namespace
{
    void drawProgress (double fraction)
    {
        const int width = 40;
        const int filled = juce::jlimit (0, width, (int) std::lround (fraction * width));
        std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                      std::string ((size_t) (width - filled), '.').c_str(), (int) std::lround (fraction * 100.0));
        std::fflush (stderr);
    }
}

RenderResult renderThroughPlugin (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                  double sampleRate, int blockSize, bool showProgress)
{
    const int inputChannels = input.getNumChannels();
    const int inputLength = input.getNumSamples();
    const int maximumTail = (int) std::ceil (plugin.getTailLengthSeconds() * sampleRate);
    constexpr float silenceThreshold = 1.0e-6f; // -120 dBFS

    RenderResult result;
    result.output.setSize (2, inputLength + maximumTail);
    result.output.clear();

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    auto lastProgress = started;
    bool progressShown = false;

    int position = 0;
    while (position < inputLength + maximumTail)
    {
        const int length = juce::jmin (blockSize, inputLength + maximumTail - position);
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, length);
        view.clear();
        const int fromInput = juce::jlimit (0, length, inputLength - position);
        for (int channel = 0; channel < inputChannels; ++channel)
            if (fromInput > 0)
                view.copyFrom (channel, 0, input, channel, position, fromInput);

        plugin.processBlock (view, midi);
        midi.clear();

        for (int channel = 0; channel < 2; ++channel)
            result.output.copyFrom (channel, position, view, channel, 0, length);
        position += length;

        // The tail starts once the input has come through the plug-in's latency (HQ's oversampling).
        const bool inTail = position > inputLength + plugin.getLatencySamples();
        if (inTail && view.getMagnitude (0, length) < silenceThreshold)
            break;

        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (showProgress && now - started > 500.0 && now - lastProgress > 100.0)
        {
            drawProgress ((double) position / (inputLength + maximumTail));
            lastProgress = now;
            progressShown = true;
        }
    }

    if (progressShown)
    {
        drawProgress (1.0);
        std::fprintf (stderr, "\n");
    }

    result.output.setSize (2, position, true);
    result.secondsSpent = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    return result;
}

juce::String summarise (const RenderResult& result, double sampleRate)
{
    auto decibels = [] (float gain) { return juce::String (juce::Decibels::gainToDecibels (gain, -200.0f), 1); };
    const int length = result.output.getNumSamples();
    const double seconds = length / sampleRate;
    const double speed = result.secondsSpent > 0.0 ? seconds / result.secondsSpent : 0.0;

    // Peak and RMS mean nothing once a sample is NaN or infinite, and would read as silence or worse.
    juce::int64 nonFinite = 0;
    for (int channel = 0; channel < result.output.getNumChannels(); ++channel)
        nonFinite += std::count_if (result.output.getReadPointer (channel), result.output.getReadPointer (channel) + length,
                                    [] (float sample) { return ! std::isfinite (sample); });

    // Squares summed in double, so huge but finite samples do not overflow to an infinite RMS.
    auto rms = [&] (int channel) {
        double sum = 0.0;
        for (int n = 0; n < length; ++n)
            sum += (double) result.output.getSample (channel, n) * result.output.getSample (channel, n);
        return length > 0 ? (float) std::sqrt (sum / length) : 0.0f;
    };

    const auto levels = nonFinite > 0
        ? "peak: " + juce::String (nonFinite) + " non-finite samples (NaN or infinity) in the output"
        : "peak " + decibels (result.output.getMagnitude (0, 0, length)) + "/" + decibels (result.output.getMagnitude (1, 0, length))
              + " dBFS, RMS " + decibels (rms (0)) + "/" + decibels (rms (1)) + " dBFS";
    return juce::String (seconds, 2) + " s, " + levels + ", " + juce::String (speed, 1) + "x real time";
}
