#include "OrvikFixture.h"

#include <cstring>

using namespace orvik_test;

// The signal path is built for speed (chunks, cached coefficients, passes that keep the library calls apart),
// but its output must stay bit for bit that of the plain implementation, which ran the frame and every module
// one sample at a time and computed every coefficient on every sample. The fingerprints below were taken from
// that implementation, with the C library of these machines (glibc on x86-64), on the same renders: settings
// that ramp and settle, every curve and several textures, odd block sizes and three sample rates.
namespace
{
    struct ReferenceRender
    {
        const char* name;
        double sampleRate;
        int blockSize;
        std::vector<std::pair<const char*, float>> settings;      // before the prepare
        std::vector<std::pair<const char*, float>> laterSettings; // after a third of the render, so they ramp
        juce::uint64 fingerprint;
    };

    juce::uint64 render (const ReferenceRender& render)
    {
        Orvik processor;
        switchOnAllModules (processor);
        for (int module = 0; module < moduleCount; ++module)
            setReal (processor, ParameterIndex::mix (module), 100.0f);
        for (const auto& [id, value] : render.settings)
            setReal (processor, id, value);

        processor.setRateAndBufferSizeDetails (render.sampleRate, render.blockSize);
        processor.prepareToPlay (render.sampleRate, render.blockSize);

        auto buffer = makeTestSignal (static_cast<int> (render.sampleRate * 0.75), render.sampleRate);
        const int third = buffer.getNumSamples() / 3;
        juce::AudioBuffer<float> opening (buffer.getArrayOfWritePointers(), 2, 0, third);
        juce::AudioBuffer<float> rest (buffer.getArrayOfWritePointers(), 2, third, buffer.getNumSamples() - third);
        processInBlocks (processor, opening, render.blockSize);
        for (const auto& [id, value] : render.laterSettings)
            setReal (processor, id, value);
        processInBlocks (processor, rest, render.blockSize);

        return fingerprintOf (buffer);
    }

    const std::vector<ReferenceRender> referenceRenders {
        { "defaults", 48000.0, 512, {}, {}, 7113260169907768866ull },
        { "hard clip, radio", 48000.0, 333, { { "SHAPER", 1 }, { "TEXTURE", 6 }, { "PUNCHFORGE DRIVE", 90 } }, { { "BLAZZER HEAT", 100 } }, 3319865796677534214ull },
        { "tube, dust", 44100.0, 97, { { "SHAPER", 2 }, { "TEXTURE", 5 }, { "NOISE COLOR", 100 } }, { { "SHAPER", 0 }, { "DUOVOX PHASE", 100 } }, 9479006862356768325ull },
        { "fold, swept delays", 96000.0, 1024, { { "SHAPER", 3 }, { "DUOVOX DETUNE", 30 }, { "DRIFTER WOW", 100 }, { "DRIFTER FLUTTER", 100 } },
          { { "DRIFTER RATE", 100 }, { "DRIFTER RANDOM", 100 }, { "FOGGO SIZE", 100 } }, 168868153621122389ull },
        { "sine, crushed", 48000.0, 64, { { "SHAPER", 4 }, { "BITGNAW BITS", 4 }, { "BITGNAW JITTER", 100 }, { "BITGNAW RATE", 30 } },
          { { "BITGNAW MIX HP", 100 }, { "TONUS", -70 }, { "MONO", 1 } }, 4967444267045698ull },
        { "modules switching and fading", 48000.0, 200, { { "FOGGO DECAY", 8 }, { "FOGGO DIFF", 100 }, { "OUTPUT", 6 } },
          { { "DUOVOX ON", 0 }, { "NOISE MIX", 0 }, { "FOGGO MIX", 30 }, { "BLAZZER ON", 0 }, { "FX AMOUNT", 40 }, { "TONUS", 80 } }, 5020004168799912279ull },
    };
}

TEST (ReferenceOutput, EqualsThePlainPerSampleImplementationBitForBit)
{
    for (const auto& reference : referenceRenders)
        EXPECT_EQ (render (reference), reference.fingerprint) << reference.name;
}
