#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "editor/Panel.h"

// Opening the editor as a host does: the processor is created as a plug-in format creates it, the editor a
// second later, then closed again. Each iteration is one more processor and editor in the same process, as
// a producer opening and closing editors in a session. Argument: the host's scale for the editor.
namespace
{
    void openEditorOneSecondAfterTheProcessor (benchmark::State& state)
    {
        const auto scale = (float) state.range (0);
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

            state.PauseTiming();
            editor.reset();
            state.ResumeTiming();
        }
    }
}

BENCHMARK (openEditorOneSecondAfterTheProcessor)->Arg (1)->Arg (2)->Iterations (5)->Unit (benchmark::kMillisecond);
