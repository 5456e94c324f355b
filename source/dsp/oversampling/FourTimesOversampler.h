#pragma once

#include "dsp/oversampling/OversamplingFilterTaps.h"
#include "dsp/oversampling/PolyphaseFilters.h"

// One channel's way up to four times the host rate and back down, in two stages of two: the steep stage at
// twice the rate keeps everything above the host's Nyquist from coming back, the halfband at four times
// the rate removes the images in between. Both are linear phase, so the round trip is a pure delay of
// latencySamples host samples in the band it passes (0 to 0.41 of the host rate within 0.01 dB).
class FourTimesOversampler
{
public:
    static constexpr int factor = 4;
    static constexpr int latencySamples = 60;

    // count host samples, at most maxChunkSize, give 4 * count.
    void up (const float* input, float* output, int count) noexcept
    {
        float twice[2 * maxChunkSize];
        upOne.process (input, twice, count);
        upTwo.process (twice, output, 2 * count);
    }

    // 4 * count samples give count host samples, count at most maxChunkSize.
    void down (const float* input, float* output, int count) noexcept
    {
        float twice[2 * maxChunkSize];
        downTwo.process (input, twice, 2 * count);
        downOne.process (twice, output, count);
    }

    void clear() noexcept
    {
        upOne.clear();
        upTwo.clear();
        downTwo.clear();
        downOne.clear();
    }

    bool isFinite() const noexcept { return upOne.isFinite() && upTwo.isFinite() && downTwo.isFinite() && downOne.isFinite(); }

private:
    UpsamplerByTwo<stageOneTaps.size(), maxChunkSize> upOne { stageOneTaps };
    UpsamplerByTwo<stageTwoTaps.size(), 2 * maxChunkSize> upTwo { stageTwoTaps };
    DownsamplerByTwo<stageTwoTaps.size(), 2 * maxChunkSize> downTwo { stageTwoTaps };
    DownsamplerByTwo<stageOneTaps.size(), maxChunkSize> downOne { stageOneTaps };
};

// A delay of a fixed number of samples, applied in place.
template <int length>
class FixedDelay
{
public:
    void process (float* samples, int count) noexcept
    {
        for (int n = 0; n < count; ++n)
        {
            const float delayed = line[(size_t) position];
            line[(size_t) position] = samples[n];
            samples[n] = delayed;
            position = position + 1 == length ? 0 : position + 1;
        }
    }

    void clear() noexcept
    {
        line.fill (0.0f);
        position = 0;
    }

    bool isFinite() const noexcept { return allFinite (line.data(), length); }

private:
    std::array<float, static_cast<size_t> (length)> line {};
    int position = 0;
};

// A saturating module run at four times the host rate, both channels, with its dry signal delayed to match:
// the frame crossfades the delayed dry with the wet, so MIX never sets two copies of the signal a few
// samples apart against each other. While the module is off the dry delay still runs, so the latency stays.
class OversampledStage
{
public:
    static constexpr int latencySamples = FourTimesOversampler::latencySamples;

    // The module's output for count host samples (at most maxChunkSize); the module runs at four times the
    // rate in pieces of at most maxChunkSize, then finishes at the host's rate (its linear filters after the
    // curve, where it has any).
    template <typename Module>
    void process (Module& module, const float* inL, const float* inR, float* outL, float* outR, int count) noexcept
    {
        float upL[FourTimesOversampler::factor * maxChunkSize];
        float upR[FourTimesOversampler::factor * maxChunkSize];
        float wetL[FourTimesOversampler::factor * maxChunkSize];
        float wetR[FourTimesOversampler::factor * maxChunkSize];
        left.up (inL, upL, count);
        right.up (inR, upR, count);
        const int total = FourTimesOversampler::factor * count;
        for (int start = 0; start < total; start += maxChunkSize)
            module.process (upL + start, upR + start, wetL + start, wetR + start, std::min (maxChunkSize, total - start));
        left.down (wetL, outL, count);
        right.down (wetR, outR, count);
        module.finishAtHostRate (outL, outR, count);
    }

    void delayDry (float* dryL, float* dryR, int count) noexcept
    {
        dryLeft.process (dryL, count);
        dryRight.process (dryR, count);
    }

    void clear() noexcept
    {
        left.clear();
        right.clear();
        dryLeft.clear();
        dryRight.clear();
    }

    bool isFinite() const noexcept { return left.isFinite() && right.isFinite() && dryLeft.isFinite() && dryRight.isFinite(); }

private:
    FourTimesOversampler left, right;
    FixedDelay<latencySamples> dryLeft, dryRight;
};
