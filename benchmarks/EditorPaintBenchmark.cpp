#include <benchmark/benchmark.h>

#include "editor/Panel.h"

// One full repaint of the editor at its fixed size, as the 30 Hz timer triggers it, into a software
// image. Every element is drawn, including the seven large knobs and the oscilloscope trace.
namespace
{
    void paintWholeEditor (benchmark::State& state)
    {
        Orvik processor;
        for (int module = 0; module < moduleCount; ++module)
        {
            auto* on = processor.getParameters()[ParameterIndex::onSwitch (module)];
            on->setValueNotifyingHost (1.0f);
        }

        Panel panel (processor, juce::File());
        juce::Image frame (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        for (auto _ : state)
        {
            juce::Graphics g (frame);
            panel.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (frame.getPixelAt (10, 10));
        }
    }
    // The same while the user turns a large knob: that knob's picture is rotated again every frame.
    void paintWhileTurningAKnob (benchmark::State& state)
    {
        Orvik processor;
        Panel panel (processor, juce::File());
        auto* mix = processor.getParameters()[ParameterIndex::mix (ModuleIndex::foggo)];
        juce::Image frame (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        float value = 0.0f;
        for (auto _ : state)
        {
            value = value >= 1.0f ? 0.0f : value + 0.01f;
            mix->setValueNotifyingHost (value);
            panel.refreshFrame();
            juce::Graphics g (frame);
            panel.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (frame.getPixelAt (10, 10));
        }
    }
}

BENCHMARK (paintWholeEditor)->Unit (benchmark::kMillisecond);
BENCHMARK (paintWhileTurningAKnob)->Unit (benchmark::kMillisecond);
