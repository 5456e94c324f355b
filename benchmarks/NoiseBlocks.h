#pragma once

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

// Times process on blocks of stereo white noise, drawn once (seed 1) and played in a loop so that no time goes
// into drawing it, and reports the cost per sample and the real-time factor (seconds of audio per second).
template <typename Process>
void runNoiseBlocks (benchmark::State& state, int blockSize, double sampleRate, Process&& process)
{
    constexpr int noiseLength = 1 << 16;
    juce::AudioBuffer<float> noise (2, noiseLength);
    juce::Random random (1);
    for (int channel = 0; channel < 2; ++channel)
        for (int n = 0; n < noiseLength; ++n)
            noise.setSample (channel, n, random.nextFloat() * 0.5f - 0.25f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;
    for (auto _ : state)
    {
        if (position + blockSize > noiseLength)
            position = 0;
        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom (channel, 0, noise, channel, position, blockSize);
        position += blockSize;

        process (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    state.counters["ns_per_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
}
