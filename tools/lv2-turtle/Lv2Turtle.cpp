#include "Lv2Turtle.h"

#include "formats/core/HostParameters.h"
#include "formats/lv2/Lv2Ports.h"
#include "formats/lv2/Lv2State.h"
#include "presets/FactoryPresets.h"
#include "processor/Orvik.h"
#include "processor/Parameters.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace
{
    const juce::String pluginUri = JucePlugin_LV2URI;
    const juce::String uiUri = pluginUri + ":UI";
    // The state's keys, under the plug-in's URI as "plug:".
    const juce::String stateBlockKey = "plug:" + juce::String (lv2_state::stateBlockKey).fromLastOccurrenceOf (":", false, false);
    const juce::String presetNameKey = "plug:" + juce::String (lv2_state::presetNameKey).fromLastOccurrenceOf (":", false, false);

    // One paragraph for hosts' plug-in browsers, in the plug-in's own terms.
    constexpr const char* description =
        "KOBU Orvik is a stereo character effect: seven modules in series, each with an on switch, a mix knob and "
        "four knobs of its own. DUOVOX doubles the signal with two swept delays rebuilt in mid/side, NOISE adds ten "
        "generated noise textures ducked under the input, DRIFTER adds wow, flutter and random drift, FOGGO is a "
        "diffuse feedback reverb, PUNCHFORGE a transient shaper with five waveshaper curves, BITGNAW a bit and rate "
        "crusher and BLAZZER a heat saturator. A master section blends the chain against the dry input (FX AMOUNT), "
        "tilts the spectrum (TONUS), folds the stereo image to mono (MONO) and sets the output level (OUTPUT).";

    // The prefixes every file may use; a prefix a file does not use costs nothing.
    juce::String prefixes()
    {
        return "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
               "@prefix bufs:  <http://lv2plug.in/ns/ext/buf-size#> .\n"
               "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
               "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
               "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
               "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
               "@prefix param: <http://lv2plug.in/ns/ext/parameters#> .\n"
               "@prefix patch: <http://lv2plug.in/ns/ext/patch#> .\n"
               "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
               "@prefix plug:  <" + pluginUri + ":> .\n"
               "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
               "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
               "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
               "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
               "@prefix rsz:   <http://lv2plug.in/ns/ext/resize-port#> .\n"
               "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
               "@prefix time:  <http://lv2plug.in/ns/ext/time#> .\n"
               "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
               "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
               "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n"
               "\n";
    }

    juce::String quoted (const juce::String& text)
    {
        return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
    }

    // The shortest decimal that reads back as the same float, so a host that sets a port to its default gives the
    // plug-in exactly the parameter's own default. Always with a point and never an exponent: Turtle reads that as
    // an xsd:decimal, which hosts hand to a control port as a float (an exponent would make it a double).
    juce::String number (double value)
    {
        const auto single = (float) value;
        char text[64] = "0.0";
        for (int decimals = 1; decimals <= 12; ++decimals)
        {
            std::snprintf (text, sizeof (text), "%.*f", decimals, (double) single);
            if (std::strtof (text, nullptr) == single)
                break;
        }
        return juce::String (text);
    }

    // The unit in which each knob's real value is read; knobs missing here are plain amounts.
    juce::String unitOf (const juce::String& id)
    {
        static const std::map<juce::String, juce::String> units {
            { "DUOVOX WIDTH", "units:pc" },        { "DUOVOX SPREAD", "units:pc" }, { "NOISE COLOR", "units:pc" },
            { "FX AMOUNT", "units:pc" },           { "NOISE LEVEL", "units:db" },   { "OUTPUT", "units:db" },
            { "FOGGO DECAY", "units:s" },          { "PUNCHFORGE ATTACK", "units:ms" },
            { "PUNCHFORGE RELEASE", "units:ms" },
            // The LV2 units have no bit; a unit of its own lets hosts print "12.00 bits".
            { "BITGNAW BITS", "[\n\t\t\ta units:Unit ;\n\t\t\trdfs:label \"bits\" ;\n\t\t\tunits:symbol \"bits\" ;\n"
                              "\t\t\tunits:render \"%f bits\" ;\n\t\t]" },
        };
        if (id.endsWith (" MIX"))
            return "units:pc";
        const auto found = units.find (id);
        return found != units.end() ? found->second : juce::String();
    }

    // One control input port for each parameter, in the parameter's own units: a switch is toggled, a choice an
    // integer index with a named scale point for each choice.
    juce::String describeParameterPort (const HostParameters& parameters, int index)
    {
        const auto id = parameters.identifierOf (index);
        juce::String text;
        text << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
             << "\t\tlv2:index " << (int) (lv2_ports::firstParameter + (uint32_t) index) << " ;\n"
             << "\t\tlv2:symbol " << quoted (lv2_ports::parameterSymbol (id)) << " ;\n"
             << "\t\tlv2:name " << quoted (parameters.nameOf (index)) << " ;\n"
             << "\t\tlv2:default " << number (parameters.defaultOf (index)) << " ;\n"
             << "\t\tlv2:minimum " << number (parameters.minimumOf (index)) << " ;\n"
             << "\t\tlv2:maximum " << number (parameters.maximumOf (index)) << " ;\n";

        if (const auto unit = unitOf (id); unit.isNotEmpty())
            text << "\t\tunits:unit " << unit << " ;\n";

        switch (parameters.kindOf (index))
        {
            case HostParameters::Kind::toggle:
                text << "\t\tlv2:portProperty lv2:toggled ;\n";
                break;
            case HostParameters::Kind::choice:
            {
                text << "\t\tlv2:portProperty lv2:integer , lv2:enumeration ;\n\t\tlv2:scalePoint ";
                const auto choices = parameters.choicesOf (index);
                for (int choice = 0; choice < choices.size(); ++choice)
                    text << (choice == 0 ? "" : " , ") << "[\n\t\t\trdfs:label " << quoted (choices[choice])
                         << " ;\n\t\t\trdf:value " << choice << " ;\n\t\t]";
                text << " ;\n";
                break;
            }
            case HostParameters::Kind::knob:
                break;
        }
        return text;
    }

    juce::String list (const juce::StringArray& items)
    {
        return "\n\t\t" + items.joinIntoString (" ,\n\t\t");
    }

    // Two audio inputs and two audio outputs. A host may leave the second input unconnected: its mono source
    // then feeds both channels, which is the mono-in processing.
    juce::String describeAudioPorts (bool isInput)
    {
        juce::String text;
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto index = isInput ? lv2_ports::audioInputLeft + (uint32_t) channel : lv2_ports::audioOutputLeft + (uint32_t) channel;
            text << "\t\ta " << (isInput ? "lv2:InputPort" : "lv2:OutputPort") << " , lv2:AudioPort ;\n"
                 << "\t\tlv2:index " << (int) index << " ;\n"
                 << "\t\tlv2:symbol \"" << (isInput ? "audio_in_" : "audio_out_") << (channel + 1) << "\" ;\n"
                 << "\t\tlv2:name \"" << (isInput ? "Audio In " : "Audio Out ") << (channel + 1) << "\" ;\n"
                 << "\t\tpg:group " << (isInput ? "plug:input_group_1" : "plug:output_group_1") << " ;\n"
                 << "\t\tlv2:designation " << (channel == 0 ? "pg:left" : "pg:right") << " ;\n";
            if (isInput && channel == 1)
                text << "\t\tlv2:portProperty lv2:connectionOptional ;\n";
            text << "\t] , [\n";
        }
        return text;
    }

    // Every port, in index order; hosts store the symbols.
    juce::String describePorts (const HostParameters& parameters)
    {
        juce::String text = "\tlv2:port [\n";
        text << describeAudioPorts (true) << describeAudioPorts (false);
        for (int index = 0; index < ParameterIndex::count; ++index)
            text << describeParameterPort (parameters, index) << "\t] , [\n";
        text << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
             << "\t\tlv2:index " << (int) lv2_ports::enabled << " ;\n"
             << "\t\tlv2:symbol \"enabled\" ;\n"
             << "\t\tlv2:name \"Enabled\" ;\n"
             << "\t\tlv2:designation lv2:enabled ;\n"
             << "\t\tlv2:default 1.0 ;\n"
             << "\t\tlv2:minimum 0.0 ;\n"
             << "\t\tlv2:maximum 1.0 ;\n"
             << "\t\tlv2:portProperty lv2:toggled ;\n"
             << "\t] , [\n"
             << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
             << "\t\tlv2:index " << (int) lv2_ports::freeWheeling << " ;\n"
             << "\t\tlv2:symbol \"freeWheeling\" ;\n"
             << "\t\tlv2:name \"Free Wheeling\" ;\n"
             << "\t\tlv2:designation lv2:freeWheeling ;\n"
             << "\t\tlv2:default 0.0 ;\n"
             << "\t\tlv2:minimum 0.0 ;\n"
             << "\t\tlv2:maximum 1.0 ;\n"
             << "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n"
             << "\t] , [\n"
             // Added after the first release of the port table, so optional for hosts of that table's projects.
             << "\t\ta lv2:OutputPort , lv2:ControlPort ;\n"
             << "\t\tlv2:index " << (int) lv2_ports::latency << " ;\n"
             << "\t\tlv2:symbol \"latency\" ;\n"
             << "\t\tlv2:name \"Latency\" ;\n"
             << "\t\tlv2:designation lv2:latency ;\n"
             << "\t\tlv2:minimum " << number (0.0) << " ;\n"
             << "\t\tlv2:maximum " << number (Orvik::highQualityLatency) << " ;\n"
             << "\t\tunits:unit units:frame ;\n"
             << "\t\tlv2:portProperty lv2:reportsLatency , lv2:integer , lv2:connectionOptional , pprop:notOnGUI ;\n"
             << "\t] ;\n";
        return text;
    }

    juce::String describeBusGroups (juce::AudioProcessor& processor)
    {
        juce::String text;
        for (const auto isInput : { true, false })
            for (int busIndex = 0; busIndex < processor.getBusCount (isInput); ++busIndex)
            {
                const auto symbol = juce::String (isInput ? "input_group_" : "output_group_") + juce::String (busIndex + 1);
                text << "plug:" << symbol << "\n"
                     << "\ta " << (isInput ? "pg:InputGroup" : "pg:OutputGroup") << " ;\n"
                     << "\tlv2:name " << quoted (processor.getBus (isInput, busIndex)->getName()) << " ;\n"
                     << "\tlv2:symbol " << quoted (symbol) << " .\n\n";
            }
        return text;
    }

    juce::String describeStateKey (const juce::String& key, const juce::String& label, const juce::String& comment)
    {
        juce::String text;
        text << key << "\n"
             << "\ta rdf:Property ;\n"
             << "\trdfs:label " << quoted (label) << " ;\n"
             << "\trdfs:comment " << quoted (comment) << " ;\n"
             << "\trdfs:range atom:String .\n\n";
        return text;
    }

    juce::String makeDsp (Orvik& processor)
    {
        const HostParameters parameters (processor);
        juce::String text = prefixes();

        // The keys of the plug-in's state: in a host's project the whole state block, in a preset the name alone.
        text << describeStateKey (stateBlockKey, "state",
                                  "The plug-in's whole state: the block's byte count, a dot and the block in base64.")
             << describeStateKey (presetNameKey, "preset name", "The name of the preset the values come from.");

        text << describeBusGroups (processor);

        const auto version = juce::StringArray::fromTokens (JucePlugin_VersionString, ".", "");

        // Filed under distortion: a character effect colours and degrades the signal (noise, waveshapers, a bit
        // crusher, a saturator) more than it places it in space or time, and hosts list plug-ins by one class.
        // It is a doap:Project as well, the class that carries a maintainer and releases.
        text << "<" << pluginUri << ">\n"
             << "\ta lv2:Plugin , lv2:DistortionPlugin , doap:Project ;\n";
        if (processor.hasEditor())
            text << "\tui:ui <" << uiUri << "> ;\n";
        text << "\tdoap:name " << quoted (JucePlugin_Name) << " ;\n"
             << "\tdoap:description " << quoted (description) << " ;\n"
             << "\tlv2:minorVersion " << version[version.size() - 2].getIntValue() + lv2_ports::minorVersionStep << " ;\n"
             << "\tlv2:microVersion " << version[version.size() - 1].getIntValue() << " ;\n"
             << "\tdoap:maintainer [\n"
             << "\t\ta foaf:Person ;\n"
             << "\t\tfoaf:name " << quoted (JucePlugin_Manufacturer) << " ;\n"
             << "\t\tfoaf:homepage <" << JucePlugin_ManufacturerWebsite << "> ;\n"
             << "\t\tfoaf:mbox <mailto:" << JucePlugin_ManufacturerEmail << "> ;\n"
             << "\t] ;\n"
             << "\tdoap:release [\n"
             << "\t\ta doap:Version ;\n"
             << "\t\tdoap:revision " << quoted (JucePlugin_VersionString) << " ;\n"
             << "\t] ;\n"
             // The state needs urid:map; without it the plug-in still plays, and any block length is processed in
             // pieces, so nothing more is required of a host.
             << "\tlv2:optionalFeature" << list ({ "lv2:hardRTCapable", "urid:map" }) << " ;\n"
             << "\tlv2:extensionData\n\t\tstate:interface ;\n"
             << "\tpg:mainInput plug:input_group_1 ;\n"
             << "\tpg:mainOutput plug:output_group_1 ;\n"
             << describePorts (parameters);
        return text.trimEnd().dropLastCharacters (1) + ".\n";
    }

    juce::String makeUi (bool editorIsResizable)
    {
        // ui:parent, ui:resize, ui:touch and instance-access are features the host offers; the interfaces the UI
        // itself hands out (its extension data) are the idle and options interfaces.
        juce::String text = prefixes();
        text << "<" << uiUri << ">\n"
             << "\tlv2:extensionData" << list ({ "ui:idleInterface", "opts:interface" }) << " ;\n"
             << "\tlv2:requiredFeature" << list ({ "ui:idleInterface", "ui:parent" }) << " ;\n"
             << "\tlv2:optionalFeature"
             << list ({ editorIsResizable ? "ui:resize" : "ui:noUserResize", "ui:resize", "ui:touch", "opts:options", "urid:map",
                        "<http://lv2plug.in/ns/ext/instance-access>" }) << " ;\n"
             << "\topts:supportedOption\n\t\tui:scaleFactor .\n";
        return text;
    }

    // "Init Preset" keeps the address JUCE's client gave the plug-in's single program; the factory presets
    // follow in the menu's order.
    juce::String presetUri (size_t index)
    {
        return pluginUri + ":preset" + juce::String ((int) index + 1);
    }

    juce::String makeManifest (Orvik& processor, const juce::String& binaryFileName, const std::vector<Lv2Preset>& presets)
    {
        const auto binary = juce::URL::addEscapeChars (binaryFileName, false);
        juce::String text = prefixes();
        text << "<" << pluginUri << ">\n"
             << "\ta lv2:Plugin ;\n"
             << "\tlv2:binary <" << binary << "> ;\n"
             << "\trdfs:seeAlso <dsp.ttl> .\n\n";
        if (processor.hasEditor())
            text << "<" << uiUri << ">\n"
                 << "\ta ui:X11UI ;\n"
                 << "\tlv2:binary <" << binary << "> ;\n"
                 << "\trdfs:seeAlso <ui.ttl> .\n\n";
        for (size_t index = 0; index < presets.size(); ++index)
            text << "<" << presetUri (index) << ">\n"
                 << "\ta pset:Preset ;\n"
                 << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                 << "\trdfs:label " << quoted (presets[index].name) << " ;\n"
                 << "\trdfs:seeAlso <presets.ttl> .\n\n";
        return text;
    }

    // A preset carries its values in the ports, so a host without state support gets the sound, and its name in
    // the state.
    juce::String makePresets (const std::vector<Lv2Preset>& presets)
    {
        juce::String text = prefixes();
        for (size_t index = 0; index < presets.size(); ++index)
        {
            text << "<" << presetUri (index) << ">\n"
                 << "\ta pset:Preset ;\n"
                 << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                 << "\trdfs:label " << quoted (presets[index].name) << " ;\n"
                 << "\tlv2:port [\n";
            for (int parameter = 0; parameter < ParameterIndex::count; ++parameter)
                text << (parameter == 0 ? "" : "\t] , [\n") << "\t\tlv2:symbol " << quoted (presets[index].symbols[(size_t) parameter])
                     << " ;\n\t\tpset:value " << number (presets[index].values[(size_t) parameter]) << " ;\n";
            text << "\t] ;\n"
                 << "\tstate:state [\n"
                 << "\t\t" << presetNameKey << " " << quoted (presets[index].name) << " ;\n"
                 << "\t] .\n\n";
        }
        return text;
    }
}

std::vector<Lv2Preset> makeLv2Presets()
{
    std::vector<Lv2Preset> presets;
    for (const auto& name : builtInPresetNames())
    {
        // A fresh processor, the preset loaded as the editor's preset menu loads it, and its values as the ports
        // give them.
        Orvik processor;
        loadFactoryPreset (processor, name);
        const HostParameters parameters (processor);
        Lv2Preset preset { name, {}, {} };
        for (int index = 0; index < ParameterIndex::count; ++index)
        {
            preset.symbols.push_back (lv2_ports::parameterSymbol (parameters.identifierOf (index)));
            preset.values.push_back (parameters.valueOf (index));
        }
        presets.push_back (std::move (preset));
    }
    return presets;
}

Lv2BundleTurtle makeLv2BundleTurtle (Orvik& processor, const juce::String& binaryFileName, bool editorIsResizable,
                                     const std::vector<Lv2Preset>& presets)
{
    return { makeManifest (processor, binaryFileName, presets), makeDsp (processor), makeUi (editorIsResizable),
             makePresets (presets) };
}
