#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "editor/Panel.h"

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// What an open editor costs the machine: the editor in a real window on the X display, the message
// loop running as a host runs it, for five seconds of wall time. Reports the share of one core the
// whole process used (user and system time). Run it on a display, e.g. under xvfb-run.
//   case 0: the editor open, no audio and nothing changing;
//   case 1: the editor open while a thread plays the test signal through processBlock in real time;
//   case 2: the same audio with no editor, for reference.
// Second argument: the host's scale for the editor in percent.
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    double processCpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return (double) usage.ru_utime.tv_sec + 1e-6 * (double) usage.ru_utime.tv_usec
             + (double) usage.ru_stime.tv_sec + 1e-6 * (double) usage.ru_stime.tv_usec;
    }

    // Waits for messages as a host's loop does, blocked until one arrives.
    void runMessageLoopFor (int milliseconds)
    {
        bool done = false;
        juce::Timer::callAfterDelay (milliseconds, [&done] { done = true; });
        while (! done)
            juce::dispatchNextMessageOnSystemQueue (false);
    }

    // Plays a deterministic drum-like signal (noise bursts over a low tone) in blocks, at the pace of
    // a sound card.
    class RealTimePlayer
    {
    public:
        explicit RealTimePlayer (Orvik& processorToPlay) : processor (processorToPlay)
        {
            thread = std::thread ([this] { run(); });
        }

        ~RealTimePlayer()
        {
            running = false;
            thread.join();
        }

    private:
        void run()
        {
            juce::AudioBuffer<float> block (2, blockSize);
            juce::MidiBuffer midi;
            juce::Random random (7);
            const auto period = std::chrono::microseconds ((long long) (1e6 * blockSize / sampleRate));
            auto deadline = std::chrono::steady_clock::now();
            long long sample = 0;

            while (running)
            {
                for (int n = 0; n < blockSize; ++n, ++sample)
                {
                    const auto beat = (float) (sample % 24000) / 24000.0f;
                    const float value = 0.3f * std::sin (0.0131f * (float) sample)
                                      + (beat < 0.1f ? (random.nextFloat() * 2.0f - 1.0f) * (0.1f - beat) * 6.0f : 0.0f);
                    block.setSample (0, n, value);
                    block.setSample (1, n, value);
                }
                processor.processBlock (block, midi);
                deadline += period;
                std::this_thread::sleep_until (deadline);
            }
        }

        Orvik& processor;
        std::atomic<bool> running { true };
        std::thread thread;
    };

    void openEditorLoad (benchmark::State& state)
    {
        const bool withEditor = state.range (0) != 2;
        const bool withAudio = state.range (0) != 0;
        const auto scale = (float) state.range (1) / 100.0f;

        Orvik processor;
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        for (int module = 0; module < moduleCount; ++module)
            processor.getParameters()[ParameterIndex::onSwitch (module)]->setValueNotifyingHost (1.0f);

        // As in a host, the editor sits in a window of the host's, which takes its scaled size.
        juce::Component window;
        std::unique_ptr<Panel> panel;
        if (withEditor)
        {
            panel = std::make_unique<Panel> (processor, juce::File());
            panel->setScaleFactor (scale);
            window.addAndMakeVisible (*panel);
            window.setSize (juce::roundToInt (panel->getWidth() * scale), juce::roundToInt (panel->getHeight() * scale));
            window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            window.setVisible (true);
        }

        std::unique_ptr<RealTimePlayer> player;
        if (withAudio)
            player = std::make_unique<RealTimePlayer> (processor);

        // Let the window appear and the first full paint happen before measuring.
        runMessageLoopFor (1000);

        for (auto _ : state)
        {
            const auto cpuBefore = processCpuSeconds();
            const auto wallBefore = std::chrono::steady_clock::now();
            runMessageLoopFor (5000);
            const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallBefore;
            state.counters["core_percent"] = 100.0 * (processCpuSeconds() - cpuBefore) / wall.count();
        }

        player.reset();
        panel.reset();
    }
}

BENCHMARK (openEditorLoad)->Args ({ 0, 100 })->Args ({ 1, 100 })->Args ({ 2, 100 })->Args ({ 0, 200 })->Args ({ 1, 200 })
    ->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
