#include <benchmark/benchmark.h>

#include "editor/Panel.h"

// One full repaint of the editor at its fixed size, as the 30 Hz timer triggers it, into a software
// image. Every element is drawn, including the seven large knobs and the oscilloscope trace. Argument: the
// display's scale in percent (the screen's pixels per window pixel); the picture has that many more pixels.
namespace
{
    juce::Image screenFor (const Panel& panel, float scale)
    {
        return { juce::Image::RGB, juce::roundToInt (panel.getWidth() * scale), juce::roundToInt (panel.getHeight() * scale), true };
    }

    void paintOnto (juce::Image& screen, Panel& panel, float scale)
    {
        juce::Graphics g (screen);
        g.addTransform (juce::AffineTransform::scale (scale));
        panel.paintEntireComponent (g, true);
    }

    void paintWholeEditor (benchmark::State& state)
    {
        Orvik processor;
        for (int module = 0; module < moduleCount; ++module)
        {
            auto* on = processor.getParameters()[ParameterIndex::onSwitch (module)];
            on->setValueNotifyingHost (1.0f);
        }

        const auto scale = (float) state.range (0) / 100.0f;
        Panel panel (processor, juce::File());
        auto frame = screenFor (panel, scale);
        paintOnto (frame, panel, scale);   // the pictures kept for this scale are made once, as on screen
        for (auto _ : state)
        {
            paintOnto (frame, panel, scale);
            benchmark::DoNotOptimize (frame.getPixelAt (10, 10));
        }
    }
    // The same while the user turns a large knob: that knob's picture is rotated again every frame.
    void paintWhileTurningAKnob (benchmark::State& state)
    {
        Orvik processor;
        const auto scale = (float) state.range (0) / 100.0f;
        Panel panel (processor, juce::File());
        auto* mix = processor.getParameters()[ParameterIndex::mix (ModuleIndex::foggo)];
        auto frame = screenFor (panel, scale);
        paintOnto (frame, panel, scale);
        float value = 0.0f;
        for (auto _ : state)
        {
            value = value >= 1.0f ? 0.0f : value + 0.01f;
            mix->setValueNotifyingHost (value);
            panel.refreshFrame();
            paintOnto (frame, panel, scale);
            benchmark::DoNotOptimize (frame.getPixelAt (10, 10));
        }
    }
}

BENCHMARK (paintWholeEditor)->Arg (100)->Arg (150)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (paintWhileTurningAKnob)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
