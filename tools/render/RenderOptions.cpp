#include "RenderOptions.h"

const char* const renderUsage =
    "usage: orvik-render [options] [input.wav|input.aiff]\n"
    "Renders audio through the KOBU Orvik VST3 plug-in, loaded as a DAW loads it.\n"
    "Without an input file, a built-in drum-and-melody loop is rendered.\n"
    "\n"
    "settings, applied in the order given:\n"
    "  -p, --preset NAME        a factory preset (\"05: Glass Halo\" or \"glass halo\") or \"Init Preset\"\n"
    "  -f, --preset-file FILE   a .kobuorvik preset file\n"
    "  -s, --set \"ID=VALUE\"     one parameter by identifier, in its own units (\"FOGGO DECAY=3.8\"),\n"
    "                           a switch by on/off, a choice by name (\"TEXTURE=Dust\")\n"
    "      --state FILE         a state block saved earlier with --save-state\n"
    "      --quality Q          standard (the default) or hq: PUNCHFORGE and BLAZZER run at four\n"
    "                           times the rate and the output comes 120 samples later\n"
    "\n"
    "output:\n"
    "  -o, --output FILE        the file to write, WAV (.wav) or AIFF (.aif, .aiff)\n"
    "                           (default: INPUT-orvik.wav, or orvik-demo.wav)\n"
    "      --24bit              write 24-bit integers, not 32-bit float (AIFF is always 24-bit)\n"
    "      --save-state FILE    also write the plug-in's state block after the settings\n"
    "      --all-presets DIR    render \"Init Preset\" and every factory preset into DIR\n"
    "\n"
    "other:\n"
    "      --plugin PATH        the \"KOBU Orvik.vst3\" bundle to load\n"
    "      --block N            block size in samples (default 512)\n"
    "      --rate R             sample rate of the demo signal (default 48000; not with an input file)\n"
    "      --list-presets       print the preset names\n"
    "      --list-params        print every parameter: identifier, range, default, current text\n"
    "  -h, --help               print this help\n";

namespace
{
    bool parsePositiveInteger (const juce::String& text, int minimum, int maximum, int& result)
    {
        if (! text.containsOnly ("0123456789") || text.isEmpty() || text.length() > 9)
            return false;
        result = text.getIntValue();
        return result >= minimum && result <= maximum;
    }

    // An option's value may not itself look like an option, so "-p -o out.wav" does not take "-o" as a
    // preset name; a negative number is still a value.
    bool looksLikeOption (const juce::String& argument)
    {
        return argument.startsWith ("-") && argument.length() > 1 && ! juce::CharacterFunctions::isDigit (argument[1]) && argument[1] != '.';
    }
}

bool parseRenderOptions (const juce::StringArray& arguments, RenderOptions& options, juce::String& error)
{
    bool rateGiven = false;
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        auto takeValue = [&] (juce::String& value) {
            if (i + 1 >= arguments.size() || looksLikeOption (arguments[i + 1]))
            {
                error = "missing value after " + argument;
                return false;
            }
            value = arguments[++i];
            return true;
        };
        auto addSetting = [&] (RenderSetting::Kind kind) {
            juce::String value;
            if (! takeValue (value))
                return false;
            options.settings.push_back ({ kind, value });
            return true;
        };

        if (argument == "-h" || argument == "--help")
            options.showHelp = true;
        else if (argument == "-p" || argument == "--preset")
        {
            if (! addSetting (RenderSetting::Kind::factoryPreset)) return false;
        }
        else if (argument == "-f" || argument == "--preset-file")
        {
            if (! addSetting (RenderSetting::Kind::presetFile)) return false;
        }
        else if (argument == "-s" || argument == "--set")
        {
            if (! addSetting (RenderSetting::Kind::parameter)) return false;
        }
        else if (argument == "--state")
        {
            if (! addSetting (RenderSetting::Kind::stateFile)) return false;
        }
        else if (argument == "--quality")
        {
            juce::String value;
            if (! takeValue (value)) return false;
            // "HQ when rendering" is left out: a render is always offline, where it is HQ.
            if (! value.equalsIgnoreCase ("standard") && ! value.equalsIgnoreCase ("hq"))
            {
                error = "quality must be standard or hq: " + value;
                return false;
            }
            options.settings.push_back ({ RenderSetting::Kind::quality, value.toLowerCase() });
        }
        else if (argument == "-o" || argument == "--output")
        {
            if (! takeValue (options.outputPath)) return false;
        }
        else if (argument == "--save-state")
        {
            if (! takeValue (options.saveStatePath)) return false;
        }
        else if (argument == "--all-presets")
        {
            if (! takeValue (options.allPresetsFolder)) return false;
        }
        else if (argument == "--plugin")
        {
            if (! takeValue (options.bundlePath)) return false;
        }
        else if (argument == "--24bit")
            options.bitsPerSample = 24;
        else if (argument == "--block")
        {
            juce::String value;
            if (! takeValue (value)) return false;
            if (! parsePositiveInteger (value, 1, 65536, options.blockSize))
            {
                error = "block size must be a whole number from 1 to 65536: " + value;
                return false;
            }
        }
        else if (argument == "--rate")
        {
            juce::String value;
            int rate = 0;
            if (! takeValue (value)) return false;
            if (! parsePositiveInteger (value, 8000, 384000, rate))
            {
                error = "sample rate must be a whole number from 8000 to 384000: " + value;
                return false;
            }
            options.demoSampleRate = rate;
            rateGiven = true;
        }
        else if (argument == "--list-presets")
            options.listPresets = true;
        else if (argument == "--list-params")
            options.listParameters = true;
        else if (argument.startsWith ("-") && argument.length() > 1)
        {
            error = "unknown option: " + argument;
            return false;
        }
        else if (options.inputPath.isEmpty())
            options.inputPath = argument;
        else
        {
            error = "more than one input file: " + argument;
            return false;
        }
    }

    if (rateGiven && options.inputPath.isNotEmpty())
    {
        error = "--rate applies only to the demo signal; an input file renders at its own rate: " + options.inputPath;
        return false;
    }
    return true;
}
