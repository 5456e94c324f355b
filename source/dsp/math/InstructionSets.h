#pragma once

#include <cstdlib>
#include <initializer_list>

// Hot loops are compiled once per instruction set they can use and picked at run time: the same
// operations in the same order on every path, only more lanes at once, so every path gives the same bits.
// x86-64 guarantees SSE2; AVX2 and AVX-512F are used where the processor has them. No path enables fused
// multiply-add, and the build forbids contraction anyway. Setting the environment variable
// ORVIK_PORTABLE_MATH (read once) keeps the plug-in on the portable path.
#if (defined(__x86_64__) || defined(_M_X64)) && defined(__GNUC__)
    #define ORVIK_DISPATCH 1
#else
    #define ORVIK_DISPATCH 0
#endif

// flatten inlines the loop's callees into each kernel, compiled for the kernel's instruction set; only
// then does the loop vectorise.
#if defined(__GNUC__)
    #define ORVIK_KERNEL __attribute__ ((flatten))
#else
    #define ORVIK_KERNEL
#endif

#if ORVIK_DISPATCH
    #define ORVIK_AVX2 __attribute__ ((target ("avx2")))
    // Both compilers would otherwise keep to 256-bit vectors on AVX-512 processors.
    #if defined(__clang__)
        #define ORVIK_AVX512F __attribute__ ((target ("avx512f"), min_vector_width (512)))
    #else
        #define ORVIK_AVX512F __attribute__ ((target ("avx512f,prefer-vector-width=512")))
    #endif
#endif

namespace InstructionSets
{
    enum class InstructionSet { portable, avx2, avx512f };

    // True when this processor (and its operating system) runs the instruction set.
    inline bool processorHas (InstructionSet set) noexcept
    {
#if ORVIK_DISPATCH
        __builtin_cpu_init();
        switch (set)
        {
            case InstructionSet::avx2:    return __builtin_cpu_supports ("avx2");
            case InstructionSet::avx512f: return __builtin_cpu_supports ("avx512f");
            case InstructionSet::portable: break;
        }
#endif
        return set == InstructionSet::portable;
    }

    // The widest instruction set this processor runs, unless ORVIK_PORTABLE_MATH is set.
    inline InstructionSet widestAvailable() noexcept
    {
        if (std::getenv ("ORVIK_PORTABLE_MATH") != nullptr)
            return InstructionSet::portable;
        for (const auto set : { InstructionSet::avx512f, InstructionSet::avx2 })
            if (processorHas (set))
                return set;
        return InstructionSet::portable;
    }

    // widestAvailable, worked out once.
    inline InstructionSet chosen() noexcept
    {
        static const InstructionSet set = widestAvailable();
        return set;
    }
}
