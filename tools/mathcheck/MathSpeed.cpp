#include "MathSpeed.h"

#include "dsp/math/ExactMath.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
    // Not inlined, so that it measures a single call as a caller outside a loop would make it.
    [[gnu::noinline]] float scalarTanh (float x) { return exactTanh (x); }

    // Saturator inputs: mostly within a few units of zero, where every branch of tanh is taken.
    std::vector<float> tanhInputs (std::size_t count)
    {
        std::vector<float> inputs (count);
        std::uint32_t state = 12345u;
        for (auto& x : inputs)
        {
            state = state * 1664525u + 1013904223u;
            x = (static_cast<float> (state >> 8) / 16777216.0f - 0.5f) * 8.0f;
        }
        return inputs;
    }

    // The fastest of several passes over the inputs, in ns per value; the machines are shared.
    template <typename Pass>
    double nanosecondsPerValue (std::size_t count, Pass&& pass)
    {
        double best = 1.0e30;
        for (int repetition = 0; repetition < 15; ++repetition)
        {
            const auto start = std::chrono::steady_clock::now();
            for (int round = 0; round < 20; ++round)
                pass();
            const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            best = std::min (best, seconds * 1.0e9 / (20.0 * static_cast<double> (count)));
        }
        return best;
    }
}

int runSpeedComparison()
{
    const std::size_t count = 4096;
    const std::vector<float> inputs = tanhInputs (count);
    std::vector<float> outputs (count);
    const int size = static_cast<int> (count);
    float checksum = 0.0f;

    const double library = nanosecondsPerValue (count, [&] {
        for (std::size_t n = 0; n < count; ++n)
            outputs[n] = tanhf (inputs[n]);
        checksum += outputs[count / 2];
    });
    const double scalar = nanosecondsPerValue (count, [&] {
        for (std::size_t n = 0; n < count; ++n)
            outputs[n] = scalarTanh (inputs[n]);
        checksum += outputs[count / 2];
    });
    const double block = nanosecondsPerValue (count, [&] {
        exactTanhBlock (inputs.data(), outputs.data(), size);
        checksum += outputs[count / 2];
    });

    std::printf ("tanh, ns per value over %zu inputs in [-4, 4):\n", count);
    std::printf ("  library tanhf        %6.2f\n", library);
    std::printf ("  exactTanh, per call  %6.2f  (%.2fx the library's speed)\n", scalar, library / scalar);
    std::printf ("  exactTanhBlock       %6.2f  (%.2fx the library's speed)\n", block, library / block);
    std::printf ("(checksum %g)\n", (double) checksum);
    return 0;
}
