#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "editor/Panel.h"

// Opening the editor as a host does: the processor is created as a plug-in format creates it, the editor a
// second later, then closed again. Each iteration is one more processor and editor in the same process, as
// a producer opening and closing editors in a session. Argument: the host's scale for the editor, in percent.
// The second benchmark also paints the first frame at that scale into a picture of the screen's size, which is
// when the producer sees the editor.
namespace
{
    void openEditor (benchmark::State& state, bool paintFirstFrame)
    {
        const auto scale = (float) state.range (0) / 100.0f;
        for (auto _ : state)
        {
            state.PauseTiming();
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
            Orvik processor;
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
            std::this_thread::sleep_for (std::chrono::seconds (1));
            state.ResumeTiming();

            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
            editor->setScaleFactor (scale);
            benchmark::DoNotOptimize (editor.get());

            if (paintFirstFrame)
            {
                juce::Image screen (juce::Image::RGB, juce::roundToInt (editor->getWidth() * scale),
                                    juce::roundToInt (editor->getHeight() * scale), false);
                juce::Graphics g (screen);
                g.addTransform (juce::AffineTransform::scale (scale));
                editor->paintEntireComponent (g, true);
                benchmark::DoNotOptimize (screen.getPixelAt (10, 10));
            }

            state.PauseTiming();
            editor.reset();
            state.ResumeTiming();
        }
    }

    void openEditorOneSecondAfterTheProcessor (benchmark::State& state) { openEditor (state, false); }
    void openEditorAndPaintItsFirstFrame (benchmark::State& state) { openEditor (state, true); }
}

BENCHMARK (openEditorOneSecondAfterTheProcessor)->Arg (100)->Arg (200)->Iterations (5)->Unit (benchmark::kMillisecond);
BENCHMARK (openEditorAndPaintItsFirstFrame)->Arg (100)->Arg (150)->Arg (200)->Iterations (5)->Unit (benchmark::kMillisecond);
