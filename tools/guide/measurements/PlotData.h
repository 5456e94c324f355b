#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// The data of one plot as plots.py reads it: panels of labelled curves (x and y arrays in the plot's units)
// with the settings they were measured at, and any figures measured along (a curve's reverberation time).
struct Curve
{
    juce::String label;
    std::vector<double> x, y;
    std::vector<std::pair<juce::String, double>> figures;
};

struct PlotPanel
{
    juce::String title;
    juce::String settings; // what every curve of the panel shares
    std::vector<Curve> curves;
};

struct PlotData
{
    juce::String settings; // what every panel shares
    std::vector<PlotPanel> panels;
};

// The plot as JSON, numbers with six significant digits. Throws when a number is not finite or a curve's
// arrays differ in length.
juce::String toJson (const PlotData& plot);

// A setting's value for a label, as short as it is exact: "0.5", "2", "-100".
juce::String settingText (double value);
