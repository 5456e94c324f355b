/*
 * Scrapes control rows out of the built guide's HTML with a regular expression and compares them
 * with the parameters of a freshly constructed processor, gathering each mismatch as a line of
 * text. A page passes through readRows into a map keyed by parameter id; guideFaults then walks
 * the processor's parameters, asks faultsOf about each matching row and erases it, so that what
 * remains in the map is unknown to the processor. The first test expects no faults from the real
 * page. The second edits copies of that page and expects a particular fault from each, which shows
 * that the check can fail.
 */
#include <gtest/gtest.h>

#include "processor/Orvik.h"
#include "processor/Parameters.h"

#include <map>
#include <regex>

// The user guide's control tables against the processor: every parameter exactly once, with the processor's own
// name, range and default. The guide is the page the build made; the faults are found by reading its visible
// text, as a reader would.
namespace
{
    juce::String readGuide()
    {
        return juce::File (ORVIK_GUIDE_PAGE).loadFileAsString();
    }

    juce::String unescape (juce::String text)
    {
        // The ampersand goes last so that text is decoded only once: "&amp;lt;" becomes "&lt;",
        // where decoding it first would go on to give "<".
        return text.replace ("&lt;", "<").replace ("&gt;", ">").replace ("&quot;", "\"").replace ("&#x27;", "'")
                   .replace ("&amp;", "&");
    }

    struct Row
    {
        juce::String name, range, defaultText;
    };

    // The control rows by parameter id; ids that occur more than once are listed in duplicates.
    std::map<juce::String, Row> readRows (const juce::String& page, juce::StringArray& duplicates)
    {
        // Groups 1 to 4 are the id, name, range and default; the unit is matched but not captured.
        // Cells match only plain text, so a row with a tag inside a cell, or with its cells in
        // another order, is not found and its parameter is reported as missing.
        static const std::regex rowPattern (
            R"re(<tr id="control-[^"]*" data-parameter="([^"]*)"><th scope="row" class="name">([^<]*)</th>)re"
            R"re(<td class="range[^"]*"[^>]*>([^<]*)</td><td class="unit"[^>]*>[^<]*</td><td class="default"[^>]*>([^<]*)</td>)re");
        std::map<juce::String, Row> rows;
        // The match iterators point into this string, so it has to outlive the loop. It holds
        // UTF-8, which is why the captures go back through fromUTF8.
        const std::string text = page.toStdString();
        for (std::sregex_iterator match (text.begin(), text.end(), rowPattern), end; match != end; ++match)
        {
            const auto id = unescape (juce::String::fromUTF8 ((*match)[1].str().c_str()));
            if (rows.count (id) != 0)
                duplicates.add (id);
            // A repeated id overwrites the earlier row, so the last one is compared with the
            // processor.
            rows[id] = { unescape (juce::String::fromUTF8 ((*match)[2].str().c_str())),
                         unescape (juce::String::fromUTF8 ((*match)[3].str().c_str())),
                         unescape (juce::String::fromUTF8 ((*match)[4].str().c_str())) };
        }
        return rows;
    }

    // A number as the guide prints it, with its true minus sign; NaN when it is none.
    double numberIn (juce::String text)
    {
        text = text.replace (juce::String::fromUTF8 ("\xe2\x88\x92"), "-").trim();
        return text.containsOnly ("-0123456789.") && text.isNotEmpty() ? text.getDoubleValue()
                                                                        : std::numeric_limits<double>::quiet_NaN();
    }

    // Text that is no number arrives as NaN, which fails the comparison and so counts as a
    // mismatch. A value of 0.333 accepts "0.33", 0.003 away, but not "0.34", 0.007 away.
    bool sameKnobValue (const juce::String& text, float value)
    {
        // The guide prints two decimals at most, as the knobs move in steps of 0.01.
        return std::abs (numberIn (text) - (double) value) <= 0.005;
    }

    // What the guide should say of a parameter, and whether it does.
    juce::StringArray faultsOf (const juce::RangedAudioParameter& parameter, const Row& row)
    {
        juce::StringArray faults;
        const auto& range = parameter.getNormalisableRange();
        // getDefaultValue is normalised to 0..1, while the guide prints real units, so it is
        // converted through the range first.
        const float defaultValue = range.convertFrom0to1 (parameter.getDefaultValue());

        if (row.name != parameter.getName (256))
            faults.add ("name \"" + row.name + "\", the processor's is \"" + parameter.getName (256) + "\"");

        if (auto* choice = dynamic_cast<const ChoiceParameter*> (&parameter))
        {
            if (row.range != choice->choices.joinIntoString (", "))
                faults.add ("choices \"" + row.range + "\"");
            // For a choice the converted default is an index into the list, held as a float and
            // therefore rounded.
            if (row.defaultText != choice->choices[juce::roundToInt (defaultValue)])
                faults.add ("default \"" + row.defaultText + "\"");
        }
        else if (dynamic_cast<const SwitchParameter*> (&parameter) != nullptr)
        {
            if (row.range != "Off, On")
                faults.add ("range \"" + row.range + "\"");
            if (row.defaultText != (defaultValue >= 0.5f ? "On" : "Off"))
                faults.add ("default \"" + row.defaultText + "\"");
        }
        else
        {
            // The text is split at the first " to ": "-12 to 12" gives "-12" and "12", each
            // compared as a number.
            if (! row.range.contains (" to ")
                || ! sameKnobValue (row.range.upToFirstOccurrenceOf (" to ", false, false), range.start)
                || ! sameKnobValue (row.range.fromFirstOccurrenceOf (" to ", false, false), range.end))
                faults.add ("range \"" + row.range + "\", the processor's is " + juce::String (range.start) + " to "
                            + juce::String (range.end));
            if (! sameKnobValue (row.defaultText, defaultValue))
                faults.add ("default \"" + row.defaultText + "\", the processor's is " + juce::String (defaultValue));
        }
        return faults;
    }

    // Every fault of the page's control tables, one line each.
    juce::StringArray guideFaults (const juce::String& page)
    {
        Orvik processor;
        juce::StringArray duplicates, faults;
        auto rows = readRows (page, duplicates);
        for (const auto& id : duplicates)
            faults.add (id + ": appears more than once");

        for (auto* each : processor.getParameters())
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (each);
            // Without this type there is no range to compare with, so such a parameter is passed
            // over.
            if (parameter == nullptr)
                continue;
            const auto id = parameter->getParameterID();
            const auto row = rows.find (id);
            if (row == rows.end())
            {
                faults.add (id + ": missing");
                continue;
            }
            for (const auto& fault : faultsOf (*parameter, row->second))
                faults.add (id + ": " + fault);
            // Erased only after faultsOf has read it; the loop below relies on matched rows being
            // gone.
            rows.erase (row);
        }
        for (const auto& [id, row] : rows)
            faults.add (id + ": the processor has no such parameter");
        return faults;
    }
}

TEST (GuideContents, EveryParameterOnceWithTheProcessorsNameRangeAndDefault)
{
    const auto page = readGuide();
    // Stops here for a page that is empty or has no tables, which would otherwise list the
    // parameters as missing one by one.
    ASSERT_TRUE (page.contains ("data-parameter=")) << "no control table in " << ORVIK_GUIDE_PAGE;
    // Comparing the joined text with "" makes a failure print the whole list of faults.
    EXPECT_EQ (guideFaults (page).joinIntoString ("\n"), "");
}

// The same check finds each kind of fault in a page changed to hold it.
TEST (GuideContents, FindsAMissingATwiceShownAndAWrongParameter)
{
    const auto page = readGuide();
    const auto rowOf = [&page] (const juce::String& id)
    {
        const auto start = page.indexOf ("data-parameter=\"" + id + "\"");
        // The id sits inside the opening tag, so the row's start is searched for backwards from
        // it; the 5 below is the length of "</tr>".
        const auto rowStart = page.substring (0, start).lastIndexOf ("<tr ");
        return page.substring (rowStart, page.indexOf (start, "</tr>") + 5);
    };

    // Each case edits one row, and expectedFault is only the beginning of the fault's line. With
    // the default 2 changed to 2.5, for example, the difference of 0.5 exceeds the tolerance of
    // 0.005.
    const struct
    {
        const char* what;
        juce::String changedPage;
        const char* expectedFault;
    } cases[] = {
        { "a row taken out", page.replace (rowOf ("FOGGO DECAY"), ""), "FOGGO DECAY: missing" },
        { "a row shown twice", page.replace (rowOf ("TONUS"), rowOf ("TONUS") + rowOf ("TONUS")), "TONUS: appears more than once" },
        { "another default", page.replace (rowOf ("FOGGO DECAY"), rowOf ("FOGGO DECAY").replace ("\"Default\">2<", "\"Default\">2.5<")),
          "FOGGO DECAY: default \"2.5\"" },
        { "another range", page.replace (rowOf ("OUTPUT"), rowOf ("OUTPUT").replace (" to 12<", " to 6<")), "OUTPUT: range" },
        { "another choice", page.replace (rowOf ("SHAPER"), rowOf ("SHAPER").replace ("Fold, ", "")), "SHAPER: choices" },
        { "a parameter the processor lacks", page.replace (rowOf ("MONO"), rowOf ("MONO") + rowOf ("MONO").replace ("\"MONO\"", "\"WIDE\"")),
          "WIDE: the processor has no such parameter" },
    };

    for (const auto& c : cases)
    {
        // replace returns the page as it was when its search text is absent, so a change in the
        // guide's markup or values shows up here and not as a fault that was missed.
        ASSERT_NE (c.changedPage, page) << c.what << ": the case changed nothing";
        EXPECT_TRUE (guideFaults (c.changedPage).joinIntoString ("\n").contains (c.expectedFault)) << c.what;
    }
}
