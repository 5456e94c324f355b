/*
 * Runs one typed test over seven DSP module states to check that prepare(), called on a module
 * that has already processed audio, leaves it behaving like a new one. A used instance is warmed
 * up with random input and prepared again; it and a fresh instance then take the same seeded
 * input, and their outputs must match exactly. One engage() overload per module supplies the
 * settings, so a single test body serves them all.
 */
#include "dsp/Bitgnaw.h"
#include "dsp/Blazzer.h"
#include "dsp/Drifter.h"
#include "dsp/Duovox.h"
#include "dsp/Foggo.h"
#include "dsp/Noise.h"
#include "dsp/Punchforge.h"

#include <gtest/gtest.h>

namespace
{
    // Settings that make every part of a module's state matter to its output.
    void engage (DuovoxState& m)     { m.width = 140.0f; m.detune = 25.0f; m.spread = 80.0f; m.phase = 60.0f; }
    void engage (NoiseState& m)      { m.level = -6.0f; m.tone = 40.0f; m.color = 70.0f; m.duct = 50.0f; m.textureIndex = 0; }
    void engage (DrifterState& m)    { m.wow = 60.0f; m.flutter = 40.0f; m.rate = 80.0f; m.randomAmount = 90.0f; }
    void engage (FoggoState& m)      { m.size = 30.0f; m.decay = 3.0f; m.damp = 20.0f; m.diff = 60.0f; }
    void engage (PunchforgeState& m) { m.drive = 70.0f; m.punch = 80.0f; m.attack = 2.0f; m.release = 150.0f; m.shaperIndex = 0; }
    void engage (BitgnawState& m)    { m.bits = 6.0f; m.rate = 20.0f; m.jitter = 60.0f; m.mixHp = 50.0f; }
    void engage (BlazzerState& m)    { m.heat = 60.0f; m.comp = 70.0f; m.tone = 80.0f; m.sat = 40.0f; }

    template <typename Module>
    std::vector<StereoSample> run (Module& module, juce::Random& input, int samples)
    {
        std::vector<StereoSample> out;
        for (int n = 0; n < samples; ++n)
        {
            // x lies in [-1, 1) and the right channel gets half of it, so a draw of 0.9 gives 0.8
            // and 0.4 and the two sides differ.
            const float x = 2.0f * input.nextFloat() - 1.0f;
            out.push_back (module.process (x, 0.5f * x));
        }
        return out;
    }

    bool identical (const std::vector<StereoSample>& a, const std::vector<StereoSample>& b)
    {
        return std::equal (a.begin(), a.end(), b.begin(), b.end(),
                           [] (const StereoSample& x, const StereoSample& y) { return x.left == y.left && x.right == y.right; });
    }
}

template <typename Module>
class ModulePrepare : public ::testing::Test {};

using Modules = ::testing::Types<DuovoxState, NoiseState, DrifterState, FoggoState, PunchforgeState, BitgnawState, BlazzerState>;
TYPED_TEST_SUITE (ModulePrepare, Modules);

TYPED_TEST (ModulePrepare, ResetsEveryStateSoTheSameInputGivesTheSameOutput)
{
    for (double newRate : { 48000.0, 96000.0, 44100.0 })
    {
        TypeParam used;
        used.prepare (48000.0);
        engage (used);
        juce::Random warmUp (23);
        run (used, warmUp, 12000);
        // engage() is not repeated after this call, so the outputs match only if prepare() keeps
        // the settings while it clears the running state. The first rate equals the old one, which
        // catches a prepare() that skips its reset when the rate has not changed.
        used.prepare (newRate);
        EXPECT_EQ (used.sampleRate, newRate);

        TypeParam fresh;
        fresh.prepare (newRate);
        engage (fresh);

        // Two generators with one seed: a shared one would give the second run() the continuation
        // of the sequence instead of the same samples.
        juce::Random inputA (29), inputB (29);
        EXPECT_TRUE (identical (run (used, inputA, 12000), run (fresh, inputB, 12000))) << "rate " << newRate;
    }
}
