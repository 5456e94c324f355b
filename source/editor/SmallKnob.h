#pragma once

#include <juce_graphics/juce_graphics.h>

// Knobs under a radius of 30 design units are drawn from a small, softened picture of the knob: shrinking the
// large picture that far with the renderer's sampling would alias its fine detail. The editor and the artwork
// generator (for the knobs at rest in the background) make it the same way.
namespace smallKnob
{
    constexpr int radiusLimit = 30;
    constexpr int size = 96;

    // The small knob at a whole multiple of 96 pixels, for screens whose small knobs are larger than that; the
    // blur grows with it, so it looks the same, only with more pixels. Empty if the knob picture is.
    juce::Image make (const juce::Image& knob, int multiple = 1);
}
