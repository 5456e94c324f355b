#include "PlotData.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace
{
    juce::String quoted (const juce::String& text)
    {
        juce::String result ("\"");
        for (const auto character : text)
        {
            if (character == '"' || character == '\\')
                result << '\\' << juce::String::charToString (character);
            else if (character < 0x20)
                result << juce::String::formatted ("\\u%04x", (int) character);
            else
                result << juce::String::charToString (character);
        }
        return result + "\"";
    }

    juce::String number (double value)
    {
        if (! std::isfinite (value))
            throw std::runtime_error ("a measured value is not finite");
        char text[32];
        std::snprintf (text, sizeof (text), "%.6g", value);
        return text;
    }

    juce::String numbers (const std::vector<double>& values)
    {
        juce::StringArray items;
        for (const double value : values)
            items.add (number (value));
        return "[" + items.joinIntoString (", ") + "]";
    }

    juce::String curveJson (const Curve& curve)
    {
        if (curve.x.size() != curve.y.size() || curve.x.empty())
            throw std::runtime_error ("the curve \"" + curve.label.toStdString() + "\" has no points or unequal arrays");
        juce::String figures ("{");
        for (size_t i = 0; i < curve.figures.size(); ++i)
            figures << (i > 0 ? ", " : "") << quoted (curve.figures[i].first) << ": " << number (curve.figures[i].second);
        figures << "}";
        return "{\"label\": " + quoted (curve.label) + ", \"figures\": " + figures
             + ",\n       \"x\": " + numbers (curve.x) + ",\n       \"y\": " + numbers (curve.y) + "}";
    }
}

juce::String toJson (const PlotData& plot)
{
    juce::StringArray panels;
    for (const auto& panel : plot.panels)
    {
        juce::StringArray curves;
        for (const auto& curve : panel.curves)
            curves.add ("      " + curveJson (curve));
        panels.add ("  {\"title\": " + quoted (panel.title) + ", \"settings\": " + quoted (panel.settings)
                    + ",\n   \"curves\": [\n" + curves.joinIntoString (",\n") + "]}");
    }
    return "{\"settings\": " + quoted (plot.settings) + ",\n \"panels\": [\n" + panels.joinIntoString (",\n") + "]}\n";
}

juce::String settingText (double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%g", value);
    return text;
}
