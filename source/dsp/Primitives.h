#pragma once

#include "dsp/math/OnePoleCoefficients.h"

#include <juce_core/juce_core.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

// Keeps the last result of a costly function of a few values (knobs, the sample rate) and computes it
// again only when one of them changes. Inputs are compared bit for bit, so the result is exactly what
// computing it every sample would give.
template <typename Result, size_t numInputs = 1>
class RecomputedOnChange
{
public:
    template <typename Compute>
    const Result& get (const std::array<double, numInputs>& inputs, Compute&& compute) noexcept
    {
        if (! valid || std::memcmp (inputs.data(), lastInputs.data(), sizeof (double) * numInputs) != 0)
        {
            lastInputs = inputs;
            result = compute();
            valid = true;
        }
        return result;
    }

    void forget() noexcept { valid = false; }

private:
    bool valid = false;
    std::array<double, numInputs> lastInputs {};
    Result result {};
};

// True when no value is NaN or infinite. Tests the exponent bits, so the compiler vectorises the loop.
inline bool allFinite (const float* values, int count) noexcept
{
    juce::uint32 nonFinite = 0;
    for (int n = 0; n < count; ++n)
    {
        juce::uint32 bits;
        std::memcpy (&bits, values + n, sizeof (bits));
        nonFinite |= (bits & 0x7f800000u) == 0x7f800000u ? 1u : 0u;
    }
    return nonFinite == 0;
}

template <size_t size>
bool allFinite (const float (&values)[size]) noexcept
{
    return allFinite (values, static_cast<int> (size));
}

// Sets every NaN or infinite value to 0; the vectorised scan comes first, as there rarely is one.
inline void zeroNonFinite (float* values, int count) noexcept
{
    if (allFinite (values, count))
        return;
    for (int n = 0; n < count; ++n)
        if (! std::isfinite (values[n]))
            values[n] = 0.0f;
}

// The most samples the frame hands a module at once; modules size their scratch arrays by it.
constexpr int maxChunkSize = 128;

struct StereoSample
{
    float left = 0.0f;
    float right = 0.0f;
};

// The two-point curves pair each sample with the one a host sample earlier: the previous sample at the
// host's rate, `spacing` samples back when the module runs oversampled. Keeps the last inputs across chunks.
constexpr int maxPointSpacing = 4;

struct EarlierPoints
{
    float points[maxPointSpacing] {}; // the inputs before the chunk, newest last

    // earlier[n] = input[n - spacing] over the chunk; then remembers the chunk's last `spacing` inputs.
    void take (const float* input, float* earlier, int count, int spacing) noexcept
    {
        const float* before = points + maxPointSpacing - spacing;
        for (int n = 0; n < std::min (count, spacing); ++n)
            earlier[n] = before[n];
        for (int n = spacing; n < count; ++n)
            earlier[n] = input[n - spacing];

        float kept[maxPointSpacing];
        for (int i = 0; i < maxPointSpacing; ++i)
        {
            const int from = count - maxPointSpacing + i; // position relative to the chunk's start
            kept[i] = from >= 0 ? input[from] : points[maxPointSpacing + from];
        }
        std::copy (kept, kept + maxPointSpacing, points);
    }

    // The history filled with one value, as after a long run of it.
    void fill (float value) noexcept { std::fill (points, points + maxPointSpacing, value); }
    float latest() const noexcept { return points[maxPointSpacing - 1]; }
};

// Gives a module that processes blocks of samples the one-sample step that the frame calls while knobs ramp.
template <typename Module>
struct BlockModule
{
    StereoSample process (float inL, float inR) noexcept
    {
        StereoSample out;
        static_cast<Module&> (*this).process (&inL, &inR, &out.left, &out.right, 1);
        return out;
    }
};

// Circular delay line of 160 ms plus 8 samples, read at a fractional delay with linear interpolation.
// A module reads before it writes in the same sample, so a delay of 1 returns the previous input.
class DelayLine
{
public:
    // The only place a delay line allocates.
    void prepare (double sampleRate)
    {
        const auto length = static_cast<int> (sampleRate * 0.16) + 8;
        buffer.assign (static_cast<size_t> (length), 0.0f);
        writePos = 0;
    }

    // A delay clamped into the line and split into whole samples and a fraction.
    struct Reach
    {
        int whole;
        float fraction;
    };

    Reach reachOf (float delay) const noexcept
    {
        const int length = static_cast<int> (buffer.size());
        // Written so that NaN reads at 1 and +infinity at the longest delay: never outside the line.
        const float d = delay >= 1.0f ? std::min (delay, static_cast<float> (length - 3)) : 1.0f;
        const int whole = static_cast<int> (d);
        return { whole, d - static_cast<float> (whole) };
    }

    // What read returns once `ahead` more samples have been written; ahead stays below reach.whole.
    float readAhead (Reach reach, int ahead) const noexcept
    {
        const int length = static_cast<int> (buffer.size());
        // Both indices wrap at most once (whole lies in 1 to length - 3), so a compare replaces the modulo.
        int e = length - reach.whole + writePos + ahead;
        if (e >= length)
            e -= length;
        const int previous = e == 0 ? length - 1 : e - 1;
        return between (buffer[static_cast<size_t> (e)], buffer[static_cast<size_t> (previous)], reach.fraction);
    }

    // The linear interpolation of a read: from the newer point a towards the older point b.
    static float between (float a, float b, float fraction) noexcept { return a + (b - a) * fraction; }

    float read (float delay) const noexcept { return readAhead (reachOf (delay), 0); }

    void write (float x) noexcept
    {
        buffer[static_cast<size_t> (writePos)] = x;
        if (++writePos == static_cast<int> (buffer.size()))
            writePos = 0;
    }

    int length() const noexcept { return static_cast<int> (buffer.size()); }

    // True when the last count samples written (all of them when count exceeds the length) are finite.
    bool recentWritesFinite (int count) const noexcept
    {
        const int length = static_cast<int> (buffer.size());
        const int checked = std::min (count, length);
        const int firstPart = std::min (checked, writePos); // the samples just below the write position
        return allFinite (buffer.data() + writePos - firstPart, firstPart)
            && allFinite (buffer.data() + length - (checked - firstPart), checked - firstPart);
    }

    void clear() noexcept { std::fill (buffer.begin(), buffer.end(), 0.0f); }

    std::vector<float> buffer;
    int writePos = 0;
};

inline void onePoleStep (float& state, float x, float coefficient) noexcept
{
    state = state + (x - state) * coefficient;
}

// Follows |x| with the attack coefficient while it rises above the level, the release coefficient otherwise.
inline void followEnvelope (float& level, float x, float attackCoefficient, float releaseCoefficient) noexcept
{
    const float magnitude = std::abs (x);
    onePoleStep (level, magnitude, magnitude > level ? attackCoefficient : releaseCoefficient);
}

inline float bipolar (juce::Random& random) noexcept
{
    return 2.0f * random.nextFloat() - 1.0f;
}

// The draws of a juce::Random, made inline for a module's inner loop: the generator's own 48-bit linear
// congruential step and float conversion, on a copy of its seed that is handed back at the end of scope.
class InlineDraws
{
public:
    explicit InlineDraws (juce::Random& source) noexcept : random (source), seed (source.getSeed()) {}
    ~InlineDraws() { random.setSeed (seed); }

    float nextFloat() noexcept
    {
        const auto state = step (static_cast<juce::uint64> (seed));
        seed = static_cast<juce::int64> (state);
        return toFloat (state);
    }

    float bipolar() noexcept { return 2.0f * nextFloat() - 1.0f; }

    // The next count draws of nextFloat, in order. Four interleaved sequences, each stepping four draws at a
    // time, give the same integers as one sequence stepping one at a time, without waiting on each multiply.
    void nextFloats (float* out, int count) noexcept
    {
        auto state = static_cast<juce::uint64> (seed);
        int n = 0;
        if (count >= 4)
        {
            juce::uint64 lanes[4];
            lanes[0] = step (state);
            for (int lane = 1; lane < 4; ++lane)
                lanes[lane] = step (lanes[lane - 1]);
            for (; n + 4 <= count; n += 4)
            {
                state = lanes[3];
                for (int lane = 0; lane < 4; ++lane)
                {
                    out[n + lane] = toFloat (lanes[lane]);
                    lanes[lane] = (lanes[lane] * fourStepMultiplier + fourStepIncrement) & mask;
                }
            }
        }
        for (; n < count; ++n)
        {
            state = step (state);
            out[n] = toFloat (state);
        }
        seed = static_cast<juce::int64> (state);
    }

private:
    static constexpr juce::uint64 mask = 0xffffffffffffULL;
    static constexpr juce::uint64 multiplier = 0x5deece66dULL;
    static constexpr juce::uint64 increment = 11;
    // Four steps at once: x -> m(m(m(m x + c) + c) + c) + c, all modulo 2^48.
    static constexpr juce::uint64 fourStepMultiplier = (multiplier * multiplier * multiplier * multiplier) & mask;
    static constexpr juce::uint64 fourStepIncrement
        = (((multiplier * increment + increment) * multiplier + increment) * multiplier + increment) & mask;

    static juce::uint64 step (juce::uint64 state) noexcept { return (state * multiplier + increment) & mask; }

    static float toFloat (juce::uint64 state) noexcept
    {
        const auto result = static_cast<float> (static_cast<juce::uint32> (state >> 16)) / 4294967296.0f;
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    }

    juce::Random& random;
    juce::int64 seed;

    JUCE_DECLARE_NON_COPYABLE (InlineDraws)
};
