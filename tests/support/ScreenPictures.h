#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

#include "editor/Panel.h"

// The panel as a display of some scale shows it, and how far two such pictures lie apart: the references of the
// display-scale tests on Linux and of the Windows test host.
namespace orvik_test
{
    // The panel painted onto a screen of scale screen pixels per window pixel.
    inline juce::Image paintPanelAt (Panel& panel, float scale)
    {
        juce::Image screen (juce::Image::RGB, juce::roundToInt (panel.getWidth() * scale),
                            juce::roundToInt (panel.getHeight() * scale), true);
        juce::Graphics g (screen);
        g.addTransform (juce::AffineTransform::scale (scale));
        panel.paintEntireComponent (g, false);
        return screen;
    }

    // A new panel on a new processor at its defaults, painted at a scale: what a freshly opened editor shows.
    inline juce::Image paintFreshPanelAt (float scale)
    {
        Orvik processor;
        Panel panel (processor, juce::File());
        return paintPanelAt (panel, scale);
    }

    // Mean difference of two pictures over an area, in grey levels per colour channel.
    inline double meanDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        const juce::Image::BitmapData pixelsA (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData pixelsB (b, juce::Image::BitmapData::readOnly);
        double sum = 0.0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = pixelsA.getPixelColour (x, y), q = pixelsB.getPixelColour (x, y);
                sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue());
            }
        return sum / (3.0 * area.getWidth() * area.getHeight());
    }

    // The same over whole pictures; pictures of different sizes are as far apart as can be.
    inline double meanDifference (const juce::Image& a, const juce::Image& b)
    {
        return a.getBounds() == b.getBounds() ? meanDifference (a, b, a.getBounds()) : 255.0;
    }
}
