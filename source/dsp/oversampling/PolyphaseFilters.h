#pragma once

#include "dsp/Primitives.h"

#include <array>

// out[n] = sum over j of taps[j] * x[n - j], for n from 0 to count - 1; x points at the first new sample and
// has numTaps - 1 samples of history before it. Each output adds its terms in tap order, whatever the
// count, so a block gives the same bits as the same samples one at a time; taps that are zero are skipped.
// The outputs are computed in groups of eight, held in registers across the taps.
inline void firBlock (const float* taps, int numTaps, const float* x, float* out, int count) noexcept
{
    int n = 0;
    for (; n + 8 <= count; n += 8)
    {
        float sums[8] {};
        for (int j = 0; j < numTaps; ++j)
        {
            const float c = taps[j];
            if (c == 0.0f)
                continue;
            const float* from = x + n - j;
            for (int i = 0; i < 8; ++i)
                sums[i] += c * from[i];
        }
        for (int i = 0; i < 8; ++i)
            out[n + i] = sums[i];
    }
    for (; n < count; ++n)
    {
        float sum = 0.0f;
        for (int j = 0; j < numTaps; ++j)
            if (taps[j] != 0.0f)
                sum += taps[j] * x[n - j];
        out[n] = sum;
    }
}

// One input stream of a polyphase filter: the last samples it needs from earlier blocks, then the new block,
// in one array so every tap reads straight along it.
template <int historyLength, int maxBlock>
struct FilterInput
{
    std::array<float, static_cast<size_t> (historyLength + maxBlock)> samples {};

    float* newBlock() noexcept { return samples.data() + historyLength; }

    // After a block of count samples: its last samples become the history of the next.
    void keepHistory (int count) noexcept
    {
        std::copy (samples.begin() + count, samples.begin() + count + historyLength, samples.begin());
    }

    void clear() noexcept { samples.fill (0.0f); }
    bool isFinite() const noexcept { return allFinite (samples.data(), historyLength); }
};

// Doubles the rate through a linear-phase lowpass given by its taps at the doubled rate: output 2m + p is the
// phase-p taps (every second tap from p, times two for the zeros between the inputs) over the inputs up to m.
template <size_t numTaps, int maxBlock>
class UpsamplerByTwo
{
public:
    static constexpr int phaseLength = static_cast<int> ((numTaps + 1) / 2);

    explicit UpsamplerByTwo (const std::array<float, numTaps>& taps) noexcept
    {
        for (size_t k = 0; k < numTaps; ++k)
            phases[k % 2][k / 2] = 2.0f * taps[k];
    }

    // count inputs, at most maxBlock, give 2 * count outputs.
    void process (const float* input, float* output, int count) noexcept
    {
        std::copy (input, input + count, stream.newBlock());
        float even[static_cast<size_t> (maxBlock)];
        float odd[static_cast<size_t> (maxBlock)];
        firBlock (phases[0].data(), phaseLength, stream.newBlock(), even, count);
        firBlock (phases[1].data(), phaseLength, stream.newBlock(), odd, count);
        for (int n = 0; n < count; ++n)
        {
            output[2 * n] = even[n];
            output[2 * n + 1] = odd[n];
        }
        stream.keepHistory (count);
    }

    void clear() noexcept { stream.clear(); }
    bool isFinite() const noexcept { return stream.isFinite(); }

private:
    std::array<std::array<float, static_cast<size_t> (phaseLength)>, 2> phases {};
    FilterInput<phaseLength - 1, maxBlock> stream;
};

// Halves the rate through a linear-phase lowpass given by its taps at the full rate: output m is the filter's
// output at input 2m. The even inputs meet the even taps; the odd inputs, one sample older, the odd taps.
template <size_t numTaps, int maxBlock>
class DownsamplerByTwo
{
public:
    static constexpr int phaseLength = static_cast<int> (numTaps / 2 + 1);

    explicit DownsamplerByTwo (const std::array<float, numTaps>& taps) noexcept
    {
        // Output m: h[2j] x[2(m - j)] + h[2j + 1] x[2(m - j - 1) + 1], so the odd stream's taps start one later.
        for (size_t k = 0; k < numTaps; ++k)
            (k % 2 == 0 ? evenTaps[k / 2] : oddTaps[k / 2 + 1]) = taps[k];
    }

    // 2 * count inputs, count at most maxBlock, give count outputs.
    void process (const float* input, float* output, int count) noexcept
    {
        float* even = evenStream.newBlock();
        float* odd = oddStream.newBlock();
        for (int n = 0; n < count; ++n)
        {
            even[n] = input[2 * n];
            odd[n] = input[2 * n + 1];
        }
        float fromOdd[static_cast<size_t> (maxBlock)];
        firBlock (evenTaps.data(), phaseLength, even, output, count);
        firBlock (oddTaps.data(), phaseLength, odd, fromOdd, count);
        for (int n = 0; n < count; ++n)
            output[n] += fromOdd[n];
        evenStream.keepHistory (count);
        oddStream.keepHistory (count);
    }

    void clear() noexcept
    {
        evenStream.clear();
        oddStream.clear();
    }

    bool isFinite() const noexcept { return evenStream.isFinite() && oddStream.isFinite(); }

private:
    std::array<float, static_cast<size_t> (phaseLength)> evenTaps {};
    std::array<float, static_cast<size_t> (phaseLength)> oddTaps {};
    FilterInput<phaseLength - 1, maxBlock> evenStream;
    FilterInput<phaseLength - 1, maxBlock> oddStream;
};
