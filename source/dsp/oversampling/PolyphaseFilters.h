#pragma once

#include "dsp/Primitives.h"
#include "dsp/math/InstructionSets.h"

#include <array>

namespace PolyphaseDetail
{
    // Eight taps at a time over the whole block: each pass adds eight taps' terms to every output, one after
    // the other, in a long loop that vectorises at any width; every output still adds its terms in tap order.
    ORVIK_KERNEL inline void firLoop (const float* taps, int numTaps, const float* __restrict x, float* __restrict out, int count) noexcept
    {
        for (int n = 0; n < count; ++n)
            out[n] = 0.0f;
        int j = 0;
        for (; j + 8 <= numTaps; j += 8)
        {
            const float* c = taps + j;
            const float* __restrict from = x - j;
            for (int n = 0; n < count; ++n)
                out[n] = out[n] + c[0] * from[n] + c[1] * from[n - 1] + c[2] * from[n - 2] + c[3] * from[n - 3]
                       + c[4] * from[n - 4] + c[5] * from[n - 5] + c[6] * from[n - 6] + c[7] * from[n - 7];
        }
        for (; j < numTaps; ++j)
        {
            const float c = taps[j];
            const float* __restrict from = x - j;
            for (int n = 0; n < count; ++n)
                out[n] += c * from[n];
        }
    }

    using FirBlock = void (*) (const float*, int, const float*, float*, int) noexcept;

    ORVIK_KERNEL inline void firPortable (const float* taps, int numTaps, const float* x, float* out, int count) noexcept
    {
        firLoop (taps, numTaps, x, out, count);
    }

#if ORVIK_DISPATCH
    ORVIK_KERNEL ORVIK_AVX2 inline void firAvx2 (const float* taps, int numTaps, const float* x, float* out, int count) noexcept
    {
        firLoop (taps, numTaps, x, out, count);
    }

    ORVIK_KERNEL ORVIK_AVX512F inline void firAvx512f (const float* taps, int numTaps, const float* x, float* out, int count) noexcept
    {
        firLoop (taps, numTaps, x, out, count);
    }
#endif

    inline FirBlock firFor (InstructionSets::InstructionSet set) noexcept
    {
#if ORVIK_DISPATCH
        if (set == InstructionSets::InstructionSet::avx512f)
            return firAvx512f;
        if (set == InstructionSets::InstructionSet::avx2)
            return firAvx2;
#else
        static_cast<void> (set);
#endif
        return firPortable;
    }
}

// out[n] = sum over j of taps[j] * x[n - j], for n from 0 to count - 1; x points at the first new sample and
// has numTaps - 1 samples of history before it. Each output adds its terms in tap order on every
// instruction set and whatever the count, so a block gives the same bits as the same samples one at a
// time.
inline void firBlock (const float* taps, int numTaps, const float* x, float* out, int count) noexcept
{
    static const PolyphaseDetail::FirBlock chosen = PolyphaseDetail::firFor (InstructionSets::chosen());
    chosen (taps, numTaps, x, out, count);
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

// One phase of a polyphase filter, without the zero taps at either end (a halfband's centre phase is a
// single tap, a plain delay).
template <int length>
struct PhaseTaps
{
    std::array<float, static_cast<size_t> (length)> taps {};
    int first = 0;
    int used = 0;

    void trimZeros() noexcept
    {
        int last = length - 1;
        while (first < last && taps[(size_t) first] == 0.0f)
            ++first;
        while (last > first && taps[(size_t) last] == 0.0f)
            --last;
        used = last - first + 1;
    }

    void apply (const float* x, float* out, int count) const noexcept
    {
        firBlock (taps.data() + first, used, x - first, out, count);
    }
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
            phases[k % 2].taps[k / 2] = 2.0f * taps[k];
        for (auto& phase : phases)
            phase.trimZeros();
    }

    // count inputs, at most maxBlock, give 2 * count outputs.
    void process (const float* input, float* output, int count) noexcept
    {
        std::copy (input, input + count, stream.newBlock());
        float even[static_cast<size_t> (maxBlock)];
        float odd[static_cast<size_t> (maxBlock)];
        phases[0].apply (stream.newBlock(), even, count);
        phases[1].apply (stream.newBlock(), odd, count);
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
    std::array<PhaseTaps<phaseLength>, 2> phases {};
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
            (k % 2 == 0 ? evenTaps.taps[k / 2] : oddTaps.taps[k / 2 + 1]) = taps[k];
        evenTaps.trimZeros();
        oddTaps.trimZeros();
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
        evenTaps.apply (even, output, count);
        oddTaps.apply (odd, fromOdd, count);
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
    PhaseTaps<phaseLength> evenTaps;
    PhaseTaps<phaseLength> oddTaps;
    FilterInput<phaseLength - 1, maxBlock> evenStream;
    FilterInput<phaseLength - 1, maxBlock> oddStream;
};
