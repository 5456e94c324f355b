// Compares our exact elementary functions with the C library's over all 2^32 float inputs (or a range of
// bit patterns) and reports every input where the two results differ in any bit.
//   orvik-mathcheck [--function NAME|all] [--threads N] [--examples N] [--from BITS] [--to BITS] [--list]
//                   [--sines COUNT]
//   orvik-mathcheck --speed          ns per call of the library and of our functions
// Besides the float functions, "exp", "coefficients" and "sweep-sin" check the double exp and sin over the
// inputs the plug-in gives them (--sines random arguments each for exp and the sweeps, 10^9 by default).
// Exit status: 0 when every result matches, 1 on any difference, 2 on a usage error.

#include "CheckedFunctions.h"
#include "DoubleChecks.h"
#include "dsp/math/ExactMath.h"
#include "MathSpeed.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
    struct Options
    {
        std::string function = "all";
        unsigned threads = 1;
        std::size_t examples = 8;
        std::uint64_t first = 0;
        std::uint64_t last = 0xffffffffu;
        std::uint64_t sines = 1000000000u;
        bool list = false;
        bool speed = false;
    };

    struct Difference
    {
        std::uint32_t input, library, own;
    };

    struct SweepResult
    {
        std::uint64_t differing = 0;
        // Both results NaN, with another sign or payload.
        std::uint64_t differingNaNs = 0;
        std::vector<Difference> examples;
        std::vector<Difference> nanExamples;
    };

    using ExactMathDetail::bitsOf;
    using ExactMathDetail::floatOf;

    bool isNaNBits (std::uint32_t bits) { return (bits & 0x7fffffffu) > 0x7f800000u; }

    // Keeps the examples with the lowest input bit patterns, so the report does not depend on the threads.
    void keepLowest (std::vector<Difference>& examples, std::size_t count)
    {
        std::sort (examples.begin(), examples.end(), [] (const Difference& a, const Difference& b) { return a.input < b.input; });
        if (examples.size() > count)
            examples.resize (count);
    }

    // Sweeps the inputs once for functions that share a library function: the library's result is computed once
    // per input and compared with each of ours, one result each.
    std::vector<SweepResult> sweep (const std::vector<const CheckedFunction*>& functions, const Options& options)
    {
        constexpr std::uint64_t chunkSize = 1u << 16;
        const std::uint64_t chunkCount = (options.last - options.first) / chunkSize + 1;
        const auto library = functions.front()->library;
        std::atomic<std::uint64_t> nextChunk { 0 };
        std::vector<SweepResult> totals (functions.size());
        std::mutex totalLock;

        auto work = [&] {
            std::vector<SweepResult> locals (functions.size());
            std::vector<float> inputs (chunkSize), libraryResults (chunkSize), ownResults (chunkSize);
            for (std::uint64_t chunk = nextChunk++; chunk < chunkCount; chunk = nextChunk++)
            {
                const std::uint64_t begin = options.first + chunk * chunkSize;
                const std::uint64_t end = std::min (begin + chunkSize, options.last + 1);
                const int count = static_cast<int> (end - begin);
                for (int n = 0; n < count; ++n)
                    inputs[(std::size_t) n] = floatOf (static_cast<std::uint32_t> (begin + (std::uint64_t) n));
                for (int n = 0; n < count; ++n)
                    libraryResults[(std::size_t) n] = library (inputs[(std::size_t) n]);

                for (std::size_t f = 0; f < functions.size(); ++f)
                {
                    auto& local = locals[f];
                    functions[f]->own (inputs.data(), ownResults.data(), count);
                    for (int n = 0; n < count; ++n)
                    {
                        const std::uint32_t expected = bitsOf (libraryResults[(std::size_t) n]);
                        const std::uint32_t own = bitsOf (ownResults[(std::size_t) n]);
                        if (expected == own)
                            continue;
                        const Difference difference { static_cast<std::uint32_t> (begin + (std::uint64_t) n), expected, own };
                        const bool bothNaN = isNaNBits (expected) && isNaNBits (own);
                        auto& examples = bothNaN ? local.nanExamples : local.examples;
                        ++(bothNaN ? local.differingNaNs : local.differing);
                        if (examples.size() < options.examples)
                            examples.push_back (difference);
                    }
                }
            }

            const std::lock_guard<std::mutex> lock (totalLock);
            for (std::size_t f = 0; f < functions.size(); ++f)
            {
                auto& total = totals[f];
                const auto& local = locals[f];
                total.differing += local.differing;
                total.differingNaNs += local.differingNaNs;
                total.examples.insert (total.examples.end(), local.examples.begin(), local.examples.end());
                total.nanExamples.insert (total.nanExamples.end(), local.nanExamples.begin(), local.nanExamples.end());
            }
        };

        std::vector<std::thread> helpers;
        for (unsigned t = 1; t < options.threads; ++t)
            helpers.emplace_back (work);
        work();
        for (auto& helper : helpers)
            helper.join();

        for (auto& total : totals)
        {
            keepLowest (total.examples, options.examples);
            keepLowest (total.nanExamples, options.examples);
        }
        return totals;
    }

    void printExamples (const std::vector<Difference>& examples)
    {
        for (const auto& d : examples)
            std::printf ("    x = 0x%08" PRIx32 " (%.9g): library 0x%08" PRIx32 " (%.9g), own 0x%08" PRIx32 " (%.9g)\n",
                         d.input, (double) floatOf (d.input), d.library, (double) floatOf (d.library), d.own, (double) floatOf (d.own));
    }

    bool parseNumber (const char* text, std::uint64_t& value, std::uint64_t maximum)
    {
        char* end = nullptr;
        errno = 0;
        value = std::strtoull (text, &end, 0);
        return errno == 0 && end != text && *end == '\0' && value <= maximum;
    }

    int usage()
    {
        std::fprintf (stderr, "usage: orvik-mathcheck [--function NAME|all] [--threads N] [--examples N] [--from BITS] [--to BITS] [--list]\n"
                              "                       [--sines COUNT]\n"
                              "       orvik-mathcheck --speed\n");
        return 2;
    }
}

int main (int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        std::uint64_t number = 0;
        if (argument == "--list")
            options.list = true;
        else if (argument == "--speed")
            options.speed = true;
        else if (argument == "--function" && hasValue)
            options.function = argv[++i];
        else if (argument == "--threads" && hasValue && parseNumber (argv[++i], number, 256) && number > 0)
            options.threads = static_cast<unsigned> (number);
        else if (argument == "--examples" && hasValue && parseNumber (argv[++i], number, 1000))
            options.examples = static_cast<std::size_t> (number);
        else if (argument == "--from" && hasValue && parseNumber (argv[++i], number, 0xffffffffu))
            options.first = number;
        else if (argument == "--to" && hasValue && parseNumber (argv[++i], number, 0xffffffffu))
            options.last = number;
        else if (argument == "--sines" && hasValue && parseNumber (argv[++i], number, std::uint64_t { 1 } << 40))
            options.sines = number;
        else
            return usage();
    }
    if (options.first > options.last)
        return usage();

    if (options.list)
    {
        for (const auto& function : checkedFunctions())
            std::printf ("%-12s %s\n", function.name, function.description);
        std::printf ("%-12s %s\n", "exp", "exactExp against exp over random arguments in [-2, 0)");
        std::printf ("%-12s %s\n", "coefficients", "onePoleFrom* (exactExp) against the same with exp, every knob float, common rates");
        std::printf ("%-12s %s\n", "sweep-sin", "accurateSin against sin over random sweep phases, and the delays made of them");
        return 0;
    }
    if (options.speed)
        return runSpeedComparison();

    bool found = false;
    bool allMatch = true;
    // The selected functions, grouped by the library function they must reproduce (a function and its block form).
    std::vector<std::vector<const CheckedFunction*>> groups;
    for (const auto& function : checkedFunctions())
    {
        if (options.function != "all" && options.function != function.name)
            continue;
        found = true;
        if (groups.empty() || groups.back().front()->library != function.library)
            groups.emplace_back();
        groups.back().push_back (&function);
    }

    for (const auto& group : groups)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto results = sweep (group, options);
        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        for (std::size_t f = 0; f < group.size(); ++f)
        {
            const auto& result = results[f];
            std::printf ("%s: %" PRIu64 " differing inputs, %" PRIu64 " NaN results with another sign or payload, "
                         "of 0x%08" PRIx64 "..0x%08" PRIx64 " (%.1f s on %u threads%s)\n",
                         group[f]->name, result.differing, result.differingNaNs, options.first, options.last, seconds,
                         options.threads, group.size() > 1 ? ", one sweep with the functions of its library call" : "");
            printExamples (result.examples);
            if (result.differingNaNs > 0)
            {
                std::printf ("  NaN differences:\n");
                printExamples (result.nanExamples);
            }
            allMatch = allMatch && result.differing == 0 && result.differingNaNs == 0;
        }
        std::fflush (stdout);
    }

    if (options.function == "all" || options.function == "exp")
    {
        found = true;
        allMatch = checkExp (options.sines, options.threads) && allMatch;
        std::fflush (stdout);
    }
    if (options.function == "all" || options.function == "coefficients")
    {
        found = true;
        allMatch = checkCoefficients (options.threads) && allMatch;
        std::fflush (stdout);
    }
    if (options.function == "all" || options.function == "sweep-sin")
    {
        found = true;
        allMatch = checkSweepSine (options.sines, options.threads) && allMatch;
    }

    if (! found)
    {
        std::fprintf (stderr, "no function named %s; --list shows them\n", options.function.c_str());
        return 2;
    }
    return allMatch ? 0 : 1;
}
