#pragma once

#include "dsp/math/ExactArcsine.h"
#include "dsp/math/ExactMath.h"
#include "dsp/math/ExactSine.h"
#include "dsp/Primitives.h"

// Transient shaper followed by one of five driven waveshaper curves.
struct PunchforgeState : BlockModule<PunchforgeState>
{
    using BlockModule::process;

    double sampleRate = 48000.0;
    float drive = 0.0f;
    float punch = 0.0f;
    float attack = 0.0f;
    float release = 0.0f;
    int shaperIndex = 0;
    float fastEnv[2] {};
    float slowEnv[2] {};
    EarlierPoints earlierDriven[2];
    int pointSpacing = 1; // samples per host sample: the two-point curve pairs points a host sample apart

    void prepare (double newSampleRate);
    // True when no signal state (delay lines among the last recentSamples writes, filters, envelopes)
    // holds NaN or infinity.
    bool signalStateIsFinite (int recentSamples) const noexcept;
    // Silences the signal state; the sweeps, random sequences and counters run on.
    void clearSignalState() noexcept;

    // Processes count samples, at most maxChunkSize, with the knobs held.
    void process (const float* inL, const float* inR, float* outL, float* outR, int count) noexcept;

    // Makes every cached coefficient be computed afresh on the next sample.
    void forgetCoefficients() noexcept;

    // Runs at samplesPerHostSample times the host's rate from now on (1: the host's own), keeping the
    // envelopes: they follow the same signal level at either rate.
    void runAt (double hostSampleRate, int samplesPerHostSample) noexcept;
    // Nothing of PUNCHFORGE is left for the host's rate when it runs oversampled.
    void finishAtHostRate (float*, float*, int) noexcept {}

private:
    void applyCurve (const float* e, const float* earlier, float previous, float* curve, int count, float k, float sk) const noexcept;

    RecomputedOnChange<float> driveRoot;
    RecomputedOnChange<float, 2> attackCoefficient;
    RecomputedOnChange<float, 2> releaseCoefficient;
};

inline void PunchforgeState::process (const float* inL, const float* inR, float* outL, float* outR, int count) noexcept
{
    const float k = drive * 0.09f + 1.0f;
    const float sk = driveRoot.get ({ k }, [k] { return std::sqrt (k); });
    const float fastCoefficient = attackCoefficient.get ({ attack, sampleRate }, [this] {
        return onePoleFromMilliseconds (static_cast<double> (attack), sampleRate);
    });
    const float slowCoefficient = releaseCoefficient.get ({ release, sampleRate }, [this] {
        return onePoleFromMilliseconds (static_cast<double> (release), sampleRate);
    });
    const float punchGain = punch * 0.09f;
    const float wet = drive * 0.01f;

    // Plain one-poles on |x|: the gain rises while the fast envelope is above the slow one. Both channels
    // run side by side, their envelopes held in locals meanwhile.
    const float* inputs[2] { inL, inR };
    float* outputs[2] { outL, outR };
    float shaped[2][maxChunkSize];
    float fast[2] { fastEnv[0], fastEnv[1] };
    float slow[2] { slowEnv[0], slowEnv[1] };
    for (int n = 0; n < count; ++n)
        for (int channel = 0; channel < 2; ++channel)
        {
            const float x = inputs[channel][n];
            onePoleStep (fast[channel], std::abs (x), fastCoefficient);
            onePoleStep (slow[channel], std::abs (x), slowCoefficient);
            shaped[channel][n] = (std::max (fast[channel] - slow[channel], 0.0f) * punchGain + 1.0f) * x;
        }
    for (int channel = 0; channel < 2; ++channel)
    {
        fastEnv[channel] = fast[channel];
        slowEnv[channel] = slow[channel];
    }

    for (int channel = 0; channel < 2; ++channel)
    {
        const float* e = shaped[channel];
        // The earlier points are kept for every curve, so switching to "Soft clip" starts from fresh ones.
        float earlier[maxChunkSize];
        const float previous = earlierDriven[channel].latest();
        earlierDriven[channel].take (e, earlier, count, pointSpacing);
        float curve[maxChunkSize];
        applyCurve (e, earlier, previous, curve, count, k, sk);

        for (int n = 0; n < count; ++n)
            outputs[channel][n] = e[n] + (curve[n] - e[n]) * wet;
    }
}

// The mean of clamp(u, -1, 1) for u from a to b: the difference of its antiderivative (u^2 / 2 inside,
// |u| - 1/2 outside) over b - a. Where both ends lie on one piece the mean is written out, and for ends too
// close for the difference to be exact it is the clip of their midpoint.
inline float meanHardClip (float a, float b) noexcept
{
    if (std::abs (a) <= 1.0f && std::abs (b) <= 1.0f)
        return (a + b) * 0.5f;
    if (a >= 1.0f && b >= 1.0f)
        return 1.0f;
    if (a <= -1.0f && b <= -1.0f)
        return -1.0f;
    const float difference = b - a;
    if (std::abs (difference) < 1.0e-3f)
        return juce::jlimit (-1.0f, 1.0f, (a + b) * 0.5f);
    const auto antiderivative = [] (float u) { return std::abs (u) <= 1.0f ? u * u * 0.5f : std::abs (u) - 0.5f; };
    return (antiderivative (b) - antiderivative (a)) / difference;
}

// The mean of the fold's triangle arcsin(sin v), of peak pi/2, for v from a to b, through its antiderivative:
// v's place r in its period [-pi/2, 3pi/2) gives r^2 / 2 on the rising side and pi r - r^2 / 2 - pi^2 / 4 on
// the falling one, which meet and repeat. Ends too close for the difference give the triangle at the midpoint.
inline float meanFold (float a, float b) noexcept
{
    constexpr float pi = 3.14159265f;
    constexpr float halfPi = 1.57079633f;
    constexpr float twoPi = 6.28318531f;
    const auto place = [] (float v) { return v - twoPi * std::floor ((v + halfPi) / twoPi); };
    const float difference = b - a;
    if (std::abs (difference) < 1.0e-3f)
    {
        const float r = place ((a + b) * 0.5f);
        return r <= halfPi ? r : pi - r;
    }
    const auto antiderivative = [&place] (float v) {
        const float r = place (v);
        return r <= halfPi ? r * r * 0.5f : pi * r - r * r * 0.5f - pi * pi * 0.25f;
    };
    return (antiderivative (b) - antiderivative (a)) / difference;
}

// The driven curve chosen by SHAPER, normalised by 1/sqrt(k); unknown indices fall back to "Soft clip".
// The curve of each sample depends only on the shaped input, so the curve runs over the whole chunk: the
// arguments, the curve and the arithmetic after it each in a loop of its own, which the compiler vectorises.
inline void PunchforgeState::applyCurve (const float* e, const float* earlier, float previous, float* curve, int count, float k, float sk) const noexcept
{
    switch (shaperIndex)
    {
        case 1: // Hard clip
            if (pointSpacing > 1)
            {
                // Oversampled, each sample is the clip's mean between it and the sample before: its corners,
                // whose harmonics reach far past four times the rate, then fold 20 dB less.
                float from = k * previous;
                for (int n = 0; n < count; ++n)
                {
                    const float to = k * e[n];
                    curve[n] = meanHardClip (from, to) / sk;
                    from = to;
                }
                return;
            }
            for (int n = 0; n < count; ++n)
                curve[n] = juce::jlimit (-1.0f, 1.0f, k * e[n]) / sk;
            return;

        case 2: // Tube: offset tanh, rest point at 0
        {
            const float rest = exactTanh (0.35f);
            for (int n = 0; n < count; ++n)
                curve[n] = k * e[n] + 0.35f;
            exactTanhBlock (curve, curve, count);
            for (int n = 0; n < count; ++n)
                curve[n] = (curve[n] - rest) / sk;
            return;
        }

        case 3: // Fold: triangle of peak 1
            if (pointSpacing > 1)
            {
                // Oversampled, each sample is the triangle's mean between it and the sample before, as for
                // the hard clip.
                float from = k * previous;
                for (int n = 0; n < count; ++n)
                {
                    const float to = k * e[n];
                    curve[n] = meanFold (from, to) * 0.63661975f / sk;
                    from = to;
                }
                return;
            }
            for (int n = 0; n < count; ++n)
                curve[n] = k * e[n];
            exactSinBlock (curve, curve, count);
            exactArcsinBlock (curve, curve, count);
            for (int n = 0; n < count; ++n)
                curve[n] = curve[n] * 0.63661975f / sk;
            return;

        case 4: // Sine
            for (int n = 0; n < count; ++n)
                curve[n] = k * e[n];
            exactSinBlock (curve, curve, count);
            for (int n = 0; n < count; ++n)
                curve[n] = curve[n] / sk;
            return;

        default: // Soft clip, two-point: the curve at the sample and halfway to the one a host sample earlier
        {
            float midpoints[maxChunkSize];
            for (int n = 0; n < count; ++n)
                midpoints[n] = (e[n] + earlier[n]) * 0.5f * k;
            for (int n = 0; n < count; ++n)
                curve[n] = k * e[n];
            exactTanhBlock (midpoints, midpoints, count);
            exactTanhBlock (curve, curve, count);
            for (int n = 0; n < count; ++n)
                curve[n] = (midpoints[n] + curve[n]) * 0.5f / sk;
            return;
        }
    }
}
