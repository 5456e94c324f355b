#include "DemoSignal.h"

#include <cmath>

namespace
{
    constexpr double tempo = 120.0;
    constexpr int stepsPerBeat = 4;
    constexpr int steps = 2 * 4 * stepsPerBeat; // two bars of sixteenths
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    void addKick (juce::AudioBuffer<float>& out, int start, double rate)
    {
        double phase = 0.0;
        for (int n = 0; n < (int) (0.35 * rate) && start + n < out.getNumSamples(); ++n)
        {
            const double t = n / rate;
            phase += twoPi * (45.0 + 110.0 * std::exp (-t * 30.0)) / rate;
            const float v = (float) (0.8 * std::sin (phase) * std::exp (-t * 9.0));
            out.addSample (0, start + n, v);
            out.addSample (1, start + n, v);
        }
    }

    void addNoiseHit (juce::AudioBuffer<float>& out, int start, double rate, juce::Random& random,
                      double length, double decay, float level, float pan, double toneHz)
    {
        double tonePhase = 0.0;
        float previous = 0.0f;
        for (int n = 0; n < (int) (length * rate) && start + n < out.getNumSamples(); ++n)
        {
            const double t = n / rate;
            const float white = random.nextFloat() * 2.0f - 1.0f;
            const float bright = white - previous; // a first difference tilts the noise upwards
            previous = white;
            tonePhase += twoPi * toneHz / rate;
            const float body = toneHz > 0.0 ? (float) std::sin (tonePhase) * 0.5f : 0.0f;
            const float v = (float) std::exp (-t * decay) * level * (bright * 0.6f + body);
            out.addSample (0, start + n, v * (1.0f - pan));
            out.addSample (1, start + n, v * (1.0f + pan));
        }
    }

    void addPluck (juce::AudioBuffer<float>& out, int start, double rate, double frequency, double length, float pan)
    {
        double phase = 0.0;
        float lowPass = 0.0f;
        for (int n = 0; n < (int) (length * rate) && start + n < out.getNumSamples(); ++n)
        {
            const double t = n / rate;
            phase += frequency / rate;
            phase -= std::floor (phase);
            const float saw = (float) (2.0 * phase - 1.0);
            const float cutoff = (float) (0.02 + 0.4 * std::exp (-t * 12.0));
            lowPass += (saw - lowPass) * cutoff;
            const float v = lowPass * (float) (0.32 * std::exp (-t * 4.0) * std::min (1.0, t * 400.0));
            out.addSample (0, start + n, v * (1.0f - pan));
            out.addSample (1, start + n, v * (1.0f + pan));
        }
    }
}

juce::AudioBuffer<float> makeDemoSignal (double sampleRate)
{
    const double stepSeconds = 60.0 / tempo / stepsPerBeat;
    const int stepSamples = (int) std::lround (stepSeconds * sampleRate);
    juce::AudioBuffer<float> out (2, stepSamples * steps + (int) (0.5 * sampleRate));
    out.clear();
    juce::Random random (2024);

    // Sixteenth-note grid: kick, snare, hats, and a melody in A minor (0 = rest).
    const char* kick  = "x.....x...x.....x.....x...x..x..";
    const char* snare = "....x.......x.......x.......x.x.";
    const char* hats  = "x.x.x.x.x.x.x.xxx.x.x.x.x.x.x.xx";
    const int melody[steps] = { 57, 0, 0, 60, 0, 64, 0, 0, 62, 0, 60, 0, 59, 0, 0, 0,
                                57, 0, 0, 60, 0, 64, 0, 67, 69, 0, 67, 0, 64, 0, 62, 0 };

    for (int step = 0; step < steps; ++step)
    {
        const int start = step * stepSamples;
        if (kick[step] == 'x')  addKick (out, start, sampleRate);
        if (snare[step] == 'x') addNoiseHit (out, start, sampleRate, random, 0.25, 18.0, 0.45f, 0.0f, 190.0);
        if (hats[step] == 'x')  addNoiseHit (out, start, sampleRate, random, 0.06, 70.0, 0.16f, step % 4 == 0 ? -0.35f : 0.35f, 0.0);
        if (melody[step] != 0)
            addPluck (out, start, sampleRate, 440.0 * std::pow (2.0, (melody[step] - 69) / 12.0),
                      stepSeconds * 2.5, (step % 8 < 4) ? -0.25f : 0.25f);
    }

    out.applyGain (0.6f); // leaves about 6 dB of headroom for the louder presets
    return out;
}
