#include "Lv2Turtle.h"

#include "editor/Panel.h"
#include "formats/Lv2ParameterName.h"
#include "presets/FactoryPresets.h"
#include "processor/Orvik.h"
#include "processor/Parameters.h"

#include <map>

namespace
{
    const juce::String pluginUri = JucePlugin_LV2URI;
    const juce::String uiUri = pluginUri + ":UI";
    const juce::String stateStringKey = "plug:StateString";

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

    juce::String number (float value)
    {
        return juce::String (value);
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
            { "BITGNAW BITS", "[\n\t\ta units:Unit ;\n\t\trdfs:label \"bits\" ;\n\t\tunits:symbol \"bits\" ;\n"
                              "\t\tunits:render \"%f bits\" ;\n\t]" },
        };
        if (id.endsWith (" MIX"))
            return "units:pc";
        const auto found = units.find (id);
        return found != units.end() ? found->second : juce::String();
    }

    // Switches are booleans and choices integer indices with a named scale point each: both are what LV2
    // hosts understand for a parameter (a port property such as lv2:toggled or lv2:enumeration belongs to
    // ports only). JUCE's client reads a host's patch:Set of any numeric atom type.
    juce::String describeParameter (juce::RangedAudioParameter& parameter)
    {
        const auto& range = parameter.getNormalisableRange();
        const auto id = parameter.getParameterID();
        juce::String text;
        text << "plug:" << lv2ParameterName (id) << "\n"
             << "\ta lv2:Parameter ;\n"
             << "\trdfs:label " << quoted (parameter.getName (1024)) << " ;\n";

        auto* choice = dynamic_cast<ChoiceParameter*> (&parameter);
        const auto* type = dynamic_cast<SwitchParameter*> (&parameter) != nullptr ? "atom:Bool"
                         : choice != nullptr                                    ? "atom:Int"
                                                                                : "atom:Float";
        text << "\trdfs:range " << type << " ;\n"
             << "\tlv2:default " << number (parameter.convertFrom0to1 (parameter.getDefaultValue())) << " ;\n"
             << "\tlv2:minimum " << number (range.start) << " ;\n"
             << "\tlv2:maximum " << number (range.end);

        if (const auto unit = unitOf (id); unit.isNotEmpty())
            text << " ;\n\tunits:unit " << unit;

        if (choice != nullptr)
        {
            text << " ;\n\tlv2:scalePoint ";
            for (int index = 0; index < choice->choices.size(); ++index)
                text << (index == 0 ? "" : " , ") << "[\n\t\trdfs:label " << quoted (choice->choices[index])
                     << " ;\n\t\trdf:value " << index << " ;\n\t]";
        }
        return text + " .\n\n";
    }

    juce::String list (const juce::StringArray& items)
    {
        return "\n\t\t" + items.joinIntoString (" ,\n\t\t");
    }

    juce::String channelDesignation (juce::AudioChannelSet::ChannelType type)
    {
        if (type == juce::AudioChannelSet::left)
            return "pg:left";
        if (type == juce::AudioChannelSet::right)
            return "pg:right";
        return {};
    }

    juce::String describeAudioPorts (juce::AudioProcessor& processor, bool isInput, int firstIndex)
    {
        const juce::String group = isInput ? "plug:input_group_" : "plug:output_group_";
        juce::String text;
        int channel = 0;
        for (int busIndex = 0; busIndex < processor.getBusCount (isInput); ++busIndex)
        {
            const auto* bus = processor.getBus (isInput, busIndex);
            for (int busChannel = 0; busChannel < bus->getNumberOfChannels(); ++busChannel, ++channel)
            {
                text << "\t\ta " << (isInput ? "lv2:InputPort" : "lv2:OutputPort") << " , lv2:AudioPort ;\n"
                     << "\t\tlv2:index " << (firstIndex + channel) << " ;\n"
                     << "\t\tlv2:symbol \"" << (isInput ? "audio_in_" : "audio_out_") << (channel + 1) << "\" ;\n"
                     << "\t\tlv2:name \"" << (isInput ? "Audio In " : "Audio Out ") << (channel + 1) << "\" ;\n"
                     << "\t\tpg:group " << group << (busIndex + 1) << " ;\n";
                if (! bus->isEnabledByDefault())
                    text << "\t\tlv2:portProperty lv2:connectionOptional ;\n";
                if (const auto designation = channelDesignation (bus->getCurrentLayout().getTypeOfChannel (busChannel));
                    designation.isNotEmpty())
                    text << "\t\tlv2:designation " << designation << " ;\n";
                text << "\t] , [\n";
            }
        }
        return text;
    }

    // The ports JUCE's LV2 client connects, in its order: audio inputs, audio outputs, the control atom
    // input and output, latency, free-wheeling and enabled. Hosts store port symbols and indices.
    juce::String describePorts (juce::AudioProcessor& processor)
    {
        const int inputs = processor.getTotalNumInputChannels();
        const int outputs = processor.getTotalNumOutputChannels();
        const int firstControl = inputs + outputs;

        // Room for a patch:Set of every parameter in one block, plus the sequence header and other events,
        // as JUCE's client sizes its atom buffers.
        const auto atomBufferSize = processor.getParameters().size() * 72 + 8192;

        juce::String text = "\tlv2:port [\n";
        text << describeAudioPorts (processor, true, 0) << describeAudioPorts (processor, false, inputs);
        text << "\t\ta lv2:InputPort , atom:AtomPort ;\n"
             << "\t\trsz:minimumSize " << atomBufferSize << " ;\n"
             << "\t\tatom:bufferType atom:Sequence ;\n"
             << "\t\tatom:supports\n\t\t\tpatch:Message ,\n\t\t\ttime:Position ;\n"
             << "\t\tlv2:designation lv2:control ;\n"
             << "\t\tlv2:index " << firstControl << " ;\n"
             << "\t\tlv2:symbol \"in\" ;\n"
             << "\t\tlv2:name \"In\" ;\n"
             << "\t] , [\n"
             << "\t\ta lv2:OutputPort , atom:AtomPort ;\n"
             << "\t\trsz:minimumSize " << atomBufferSize << " ;\n"
             << "\t\tatom:bufferType atom:Sequence ;\n"
             << "\t\tatom:supports\n\t\t\tpatch:Message ;\n"
             << "\t\tlv2:designation lv2:control ;\n"
             << "\t\tlv2:index " << (firstControl + 1) << " ;\n"
             << "\t\tlv2:symbol \"out\" ;\n"
             << "\t\tlv2:name \"Out\" ;\n"
             << "\t] , [\n"
             << "\t\ta lv2:OutputPort , lv2:ControlPort ;\n"
             << "\t\tlv2:designation lv2:latency ;\n"
             << "\t\tlv2:symbol \"latency\" ;\n"
             << "\t\tlv2:name \"Latency\" ;\n"
             << "\t\tlv2:index " << (firstControl + 2) << " ;\n"
             << "\t\tlv2:portProperty lv2:reportsLatency , lv2:integer , lv2:connectionOptional , pprop:notOnGUI ;\n"
             << "\t\tunits:unit units:frame ;\n"
             << "\t] , [\n"
             << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
             << "\t\tlv2:designation lv2:freeWheeling ;\n"
             << "\t\tlv2:symbol \"freeWheeling\" ;\n"
             << "\t\tlv2:name \"Free Wheeling\" ;\n"
             << "\t\tlv2:default 0.0 ;\n"
             << "\t\tlv2:minimum 0.0 ;\n"
             << "\t\tlv2:maximum 1.0 ;\n"
             << "\t\tlv2:index " << (firstControl + 3) << " ;\n"
             << "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n"
             << "\t] , [\n"
             << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
             << "\t\tlv2:designation lv2:enabled ;\n"
             << "\t\tlv2:symbol \"enabled\" ;\n"
             << "\t\tlv2:name \"Enabled\" ;\n"
             << "\t\tlv2:default 1.0 ;\n"
             << "\t\tlv2:minimum 0.0 ;\n"
             << "\t\tlv2:maximum 1.0 ;\n"
             << "\t\tlv2:index " << (firstControl + 4) << " ;\n"
             << "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n"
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

    juce::String makeDsp (Orvik& processor)
    {
        juce::String text = prefixes();
        juce::StringArray parameterNames;

        for (auto* candidate : processor.getParameters())
            if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (candidate))
            {
                text << describeParameter (*parameter);
                parameterNames.add ("plug:" + lv2ParameterName (parameter->getParameterID()));
            }

        // The key under which JUCE's client keeps the plug-in's state block in a host's saved state and in
        // the presets.
        text << stateStringKey << "\n"
             << "\ta rdf:Property ;\n"
             << "\trdfs:label \"state\" ;\n"
             << "\trdfs:comment \"The plug-in's whole state: the block's byte count, a dot and the block in base64.\" ;\n"
             << "\trdfs:range atom:String .\n\n";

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
             << "\tlv2:minorVersion " << version[version.size() - 2].getIntValue() << " ;\n"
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
             << "\tlv2:optionalFeature\n\t\tlv2:hardRTCapable ;\n"
             << "\tlv2:extensionData\n\t\tstate:interface ;\n"
             << "\tlv2:requiredFeature" << list ({ "urid:map", "opts:options", "bufs:boundedBlockLength" }) << " ;\n";
        if (processor.getBusCount (true) > 0)
            text << "\tpg:mainInput plug:input_group_1 ;\n";
        if (processor.getBusCount (false) > 0)
            text << "\tpg:mainOutput plug:output_group_1 ;\n";
        text << "\tpatch:writable" << list (parameterNames) << " ;\n"
             << "\tpatch:readable" << list (parameterNames) << " ;\n"
             << describePorts (processor)
             << "\topts:supportedOption\n\t\tbufs:maxBlockLength .\n";
        return text;
    }

    juce::String makeUi (bool editorIsResizable)
    {
        // ui:noUserResize and ui:resize are features the host offers; the interfaces the UI itself hands out
        // (its extension data) are the idle, options and resize interfaces.
        juce::String text = prefixes();
        text << "<" << uiUri << ">\n"
             << "\tlv2:extensionData" << list ({ "ui:idleInterface", "opts:interface", "ui:resize" }) << " ;\n"
             << "\tlv2:requiredFeature"
             << list ({ "ui:idleInterface", "urid:map", "ui:parent", "<http://lv2plug.in/ns/ext/instance-access>" }) << " ;\n"
             << "\tlv2:optionalFeature" << list ({ editorIsResizable ? "ui:resize" : "ui:noUserResize", "opts:options" }) << " ;\n"
             << "\topts:supportedOption" << list ({ "ui:scaleFactor", "param:sampleRate" }) << " .\n";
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

    // A preset is a state as a host saves one: JUCE's client restores the plug-in's block from the state
    // key alone. There are no control ports to list.
    juce::String makePresets (const std::vector<Lv2Preset>& presets)
    {
        juce::String text = prefixes();
        for (size_t index = 0; index < presets.size(); ++index)
            text << "<" << presetUri (index) << ">\n"
                 << "\ta pset:Preset ;\n"
                 << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                 << "\trdfs:label " << quoted (presets[index].name) << " ;\n"
                 << "\tstate:state [\n"
                 << "\t\t" << stateStringKey << " " << quoted (presets[index].stateText) << " ;\n"
                 << "\t] .\n\n";
        return text;
    }
}

std::vector<Lv2Preset> makeLv2Presets()
{
    juce::StringArray names { initPresetName };
    for (const auto& preset : factoryPresets)
        names.add (preset.name);

    std::vector<Lv2Preset> presets;
    for (const auto& name : names)
    {
        // A fresh processor, the preset loaded as the editor's preset menu loads it, and the block the host
        // would save right after.
        Orvik processor;
        {
            Panel panel (processor, juce::File());
            panel.loadPreset (name);
        }
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        presets.push_back ({ name, block.toBase64Encoding() });
    }
    return presets;
}

Lv2BundleTurtle makeLv2BundleTurtle (Orvik& processor, const juce::String& binaryFileName, bool editorIsResizable,
                                     const std::vector<Lv2Preset>& presets)
{
    return { makeManifest (processor, binaryFileName, presets), makeDsp (processor), makeUi (editorIsResizable),
             makePresets (presets) };
}
