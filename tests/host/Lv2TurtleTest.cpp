#include "OrvikFixture.h"

#include "processor/Parameters.h"

#include <map>
#include <set>

#if defined (ORVIK_LV2_BUNDLE) && defined (ORVIK_LV2_JUCE_TURTLE)

// The Turtle of the built LV2 bundle, read as RDF (Debian's sordi turns it into N-Triples), against what
// JUCE's LV2 client wrote before the build replaced it (kept in the build tree).

using namespace orvik_test;

namespace
{
    const juce::String lv2 = "http://lv2plug.in/ns/lv2core#";
    const juce::String rdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
    const juce::String rdfs = "http://www.w3.org/2000/01/rdf-schema#";
    const juce::String atom = "http://lv2plug.in/ns/ext/atom#";
    const juce::String units = "http://lv2plug.in/ns/extensions/units#";
    const juce::String plugin = "<" ORVIK_LV2_URI ">";

    juce::String iri (const juce::String& text) { return "<" + text + ">"; }

    struct Triple
    {
        juce::String subject, predicate, object;
    };

    using Graph = std::vector<Triple>;

    // Every file of a set, as N-Triples with one base for all, so that relative IRIs (the binary, the
    // files) compare equal wherever the files lie. Blank nodes are numbered per file: the file name keeps
    // them apart.
    Graph readGraph (const juce::File& folder, const juce::StringArray& fileNames)
    {
        Graph graph;
        for (const auto& fileName : fileNames)
        {
            const auto file = folder.getChildFile (fileName);
            juce::ChildProcess sordi;
            EXPECT_TRUE (sordi.start (juce::StringArray { "sordi", file.getFullPathName(), "file:///bundle/" },
                                      juce::ChildProcess::wantStdOut))
                << "sordi (Debian package sordi) is needed";
            const auto output = sordi.readAllProcessOutput();
            EXPECT_EQ (sordi.getExitCode(), 0u) << file.getFullPathName();

            const auto withFileBlanks = [&] (const juce::String& node) {
                return node.startsWith ("_:") ? "_:" + fileName + "/" + node.substring (2) : node;
            };
            for (auto line : juce::StringArray::fromLines (output))
            {
                line = line.trim();
                if (! line.endsWith (" ."))
                    continue;
                line = line.dropLastCharacters (2);
                const auto subject = line.upToFirstOccurrenceOf (" ", false, false);
                const auto rest = line.fromFirstOccurrenceOf (" ", false, false);
                graph.push_back ({ withFileBlanks (subject), rest.upToFirstOccurrenceOf (" ", false, false),
                                   withFileBlanks (rest.fromFirstOccurrenceOf (" ", false, false)) });
            }
        }
        return graph;
    }

    std::vector<juce::String> objects (const Graph& graph, const juce::String& subject, const juce::String& predicate)
    {
        std::vector<juce::String> found;
        for (const auto& triple : graph)
            if (triple.subject == subject && triple.predicate == predicate)
                found.push_back (triple.object);
        return found;
    }

    juce::String object (const Graph& graph, const juce::String& subject, const juce::String& predicate)
    {
        const auto found = objects (graph, subject, predicate);
        return found.size() == 1 ? found.front() : juce::String();
    }

    // A literal's text without its quotes and datatype.
    juce::String literalText (const juce::String& node)
    {
        return node.fromFirstOccurrenceOf ("\"", false, false).upToLastOccurrenceOf ("\"", false, false);
    }

    // A blank node named by the path that leads to it: its parent, the property, and the port index or
    // the label that tells it from its siblings ("<plugin> lv2:port #4").
    juce::String nodeName (const Graph& graph, const juce::String& node, int depth = 0)
    {
        if (! node.startsWith ("_:") || depth > 8)
            return node;
        for (const auto& triple : graph)
            if (triple.object == node)
            {
                auto name = nodeName (graph, triple.subject, depth + 1) + " " + triple.predicate;
                if (const auto index = object (graph, node, iri (lv2 + "index")); index.isNotEmpty())
                    name << " #" << literalText (index);
                else if (const auto label = object (graph, node, iri (rdfs + "label")); label.isNotEmpty())
                    name << " " << label;
                return name;
            }
        return node;
    }

    std::set<juce::String> statements (const Graph& graph)
    {
        std::set<juce::String> result;
        for (const auto& triple : graph)
            result.insert (nodeName (graph, triple.subject) + " " + triple.predicate + " " + nodeName (graph, triple.object));
        return result;
    }

    Graph juceGraph() { return readGraph (juce::File (ORVIK_LV2_JUCE_TURTLE), { "manifest.ttl", "dsp.ttl", "ui.ttl" }); }
    Graph bundleGraph() { return readGraph (juce::File (ORVIK_LV2_BUNDLE), { "manifest.ttl", "dsp.ttl", "ui.ttl", "presets.ttl" }); }

    juce::String parameterIri (const juce::RangedAudioParameter& parameter)
    {
        return iri (ORVIK_LV2_URI ":" + parameter.getParameterID().replace (" ", "_20"));
    }
}

// Hosts keep the plug-in URI, parameter identities, port indices and symbols in their projects, and rely
// on the atom buffer sizes, the state interface and the UI: every statement of JUCE's files stays, except
// the ones replaced on purpose, listed here.
TEST (Lv2Turtle, KeepsEveryIdentityAndPortJuceWrote)
{
    const auto juce = juceGraph();
    const auto bundle = bundleGraph();
    ASSERT_FALSE (juce.empty()) << "JUCE's files are kept in " ORVIK_LV2_JUCE_TURTLE " by the build";

    std::set<juce::String> parameters;
    for (const auto& writable : objects (juce, plugin, iri ("http://lv2plug.in/ns/ext/patch#writable")))
        parameters.insert (writable);
    EXPECT_EQ (parameters.size(), (size_t) ParameterIndex::count);

    const auto ui = iri (ORVIK_LV2_URI ":UI");
    const auto replacedOnPurpose = [&] (const Triple& triple) {
        const auto subject = nodeName (juce, triple.subject);
        const auto& predicate = triple.predicate;
        // Switches and choices had port properties, which belong to ports, and scale points with normalised
        // values; their ranges are atom:Bool and atom:Int now (checked in the test below).
        if (parameters.count (subject) > 0
            && (predicate == iri (lv2 + "portProperty") || predicate == iri (lv2 + "scalePoint") || predicate == iri (rdfs + "range")))
            return true;
        if (subject.contains (iri (lv2 + "scalePoint")))
            return true;
        // The description was only the name, and the mailbox not a mailto: address.
        if (subject == plugin && predicate == iri ("http://usefulinc.com/ns/doap#description"))
            return true;
        if (predicate == iri ("http://xmlns.com/foaf/0.1/mbox"))
            return true;
        // ui:noUserResize is a host feature, not extension data; opts:interface is extension data, not a feature.
        if (subject == ui && predicate == iri (lv2 + "extensionData") && triple.object == iri ("http://lv2plug.in/ns/extensions/ui#noUserResize"))
            return true;
        if (subject == ui && predicate == iri (lv2 + "optionalFeature") && triple.object == iri ("http://lv2plug.in/ns/ext/options#interface"))
            return true;
        // "Init Preset" selected the single program by its number; it carries a whole state now.
        return (subject.startsWith (iri (ORVIK_LV2_URI ":preset1")) && subject.contains ("state#state"))
            || predicate == iri ("http://lv2plug.in/ns/ext/state#state");
    };

    const auto kept = statements (bundle);
    int compared = 0;
    for (const auto& triple : juce)
    {
        if (replacedOnPurpose (triple))
            continue;
        const auto statement = nodeName (juce, triple.subject) + " " + triple.predicate + " " + nodeName (juce, triple.object);
        EXPECT_EQ (kept.count (statement), 1u) << statement;
        ++compared;
    }
    EXPECT_GT (compared, 300) << "the ports, the parameters and the plug-in's features";
}

// What a host reads of each parameter: booleans for switches, integer indices with a named scale point
// each for choices (the names the processor gives each index), numbers for knobs; and the plug-in's class,
// maintainer and the units of the knobs that have one.
TEST (Lv2Turtle, DescribesThePluginAndEachParameterForHosts)
{
    const auto bundle = bundleGraph();
    Orvik processor;

    for (int index = 0; index < ParameterIndex::count; ++index)
    {
        auto& parameter = orvik_test::parameter (processor, index);
        const auto subject = parameterIri (parameter);
        SCOPED_TRACE (parameter.getParameterID());
        EXPECT_EQ (object (bundle, subject, iri (rdf + "type")), iri (lv2 + "Parameter"));
        EXPECT_TRUE (objects (bundle, subject, iri (lv2 + "portProperty")).empty());

        if (auto* choice = dynamic_cast<ChoiceParameter*> (&parameter))
        {
            EXPECT_EQ (object (bundle, subject, iri (rdfs + "range")), iri (atom + "Int"));
            std::map<int, juce::String> points;
            for (const auto& point : objects (bundle, subject, iri (lv2 + "scalePoint")))
                points[literalText (object (bundle, point, iri (rdf + "value"))).getIntValue()] =
                    literalText (object (bundle, point, iri (rdfs + "label")));
            ASSERT_EQ (points.size(), (size_t) choice->choices.size());
            for (const auto& [value, label] : points)
                EXPECT_EQ (label, choice->getText (choice->convertTo0to1 ((float) value), 100));
        }
        else
        {
            const bool isSwitch = dynamic_cast<SwitchParameter*> (&parameter) != nullptr;
            EXPECT_EQ (object (bundle, subject, iri (rdfs + "range")), iri (atom + (isSwitch ? "Bool" : "Float")));
        }
    }

    const std::pair<const char*, juce::String> unitsOfKnobs[] {
        { "DUOVOX MIX", iri (units + "pc") },    { "BITGNAW MIX", iri (units + "pc") },
        { "FX AMOUNT", iri (units + "pc") },     { "NOISE LEVEL", iri (units + "db") },
        { "OUTPUT", iri (units + "db") },        { "FOGGO DECAY", iri (units + "s") },
        { "PUNCHFORGE ATTACK", iri (units + "ms") }, { "PUNCHFORGE RELEASE", iri (units + "ms") },
        { "TONUS", {} },                         { "DRIFTER RATE", {} },
    };
    for (const auto& [id, unit] : unitsOfKnobs)
        EXPECT_EQ (object (bundle, parameterIri (*processor.parameters.getParameter (id)), iri (units + "unit")), unit) << id;

    const auto types = objects (bundle, plugin, iri (rdf + "type"));
    EXPECT_NE (std::find (types.begin(), types.end(), iri (lv2 + "DistortionPlugin")), types.end());
    const auto maintainer = object (bundle, plugin, iri ("http://usefulinc.com/ns/doap#maintainer"));
    EXPECT_EQ (object (bundle, maintainer, iri ("http://xmlns.com/foaf/0.1/mbox")), iri ("mailto:support@kobu.audio"));
    EXPECT_GT (literalText (object (bundle, plugin, iri ("http://usefulinc.com/ns/doap#description"))).length(), 200);
}

#endif
