#include "processor/Orvik.h"

namespace
{
    constexpr int moduleKnobs = 4;

    // Points the frame at the four knob fields of each module record, in label order.
    template <typename Module>
    void setKnobs (Module& module, const float* knobValues) noexcept;

    template <> void setKnobs (DuovoxState& m, const float* v) noexcept     { m.width = v[0]; m.detune = v[1]; m.spread = v[2]; m.phase = v[3]; }
    template <> void setKnobs (NoiseState& m, const float* v) noexcept      { m.level = v[0]; m.tone = v[1]; m.color = v[2]; m.duct = v[3]; }
    template <> void setKnobs (DrifterState& m, const float* v) noexcept    { m.wow = v[0]; m.flutter = v[1]; m.rate = v[2]; m.randomAmount = v[3]; }
    template <> void setKnobs (FoggoState& m, const float* v) noexcept      { m.size = v[0]; m.decay = v[1]; m.damp = v[2]; m.diff = v[3]; }
    template <> void setKnobs (PunchforgeState& m, const float* v) noexcept { m.drive = v[0]; m.punch = v[1]; m.attack = v[2]; m.release = v[3]; }
    template <> void setKnobs (BitgnawState& m, const float* v) noexcept    { m.bits = v[0]; m.rate = v[1]; m.jitter = v[2]; m.mixHp = v[3]; }
    template <> void setKnobs (BlazzerState& m, const float* v) noexcept    { m.heat = v[0]; m.comp = v[1]; m.tone = v[2]; m.sat = v[3]; }

    // Runs one module behind its ON x MIX crossfade; a module whose amount is 0 is not called at all,
    // so its state (delay lines, envelopes, random sequence) stands still.
    template <typename Module>
    void runModule (Module& module, int moduleIndex, const float* v, float& left, float& right) noexcept
    {
        const float amount = v[ParameterIndex::onSwitch (moduleIndex)] * v[ParameterIndex::mix (moduleIndex)] * 0.01f;
        if (! (amount > 0.0f))
            return;

        setKnobs (module, v + ParameterIndex::knob (moduleIndex, 0));
        const auto out = module.process (left, right);
        left = left + amount * (out.left - left);
        right = right + amount * (out.right - right);
    }
}

void Orvik::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;

    duovox.prepare (newSampleRate);
    noise.prepare (newSampleRate);
    drifter.prepare (newSampleRate);
    foggo.prepare (newSampleRate);
    punchforge.prepare (newSampleRate);
    bitgnaw.prepare (newSampleRate);
    blazzer.prepare (newSampleRate);

    tonusLowLeft = 0.0f;
    tonusLowRight = 0.0f;
    scopeDecimation = 0;
    prepared = true;

    const int rampSteps = static_cast<int> (std::floor (sampleRate * 0.015));
    for (size_t s = 0; s < smoothers.size(); ++s)
    {
        smoothers[s].reset (rampSteps);
        smoothers[s].setCurrentAndTargetValue (rawParameterValues[s]->load (std::memory_order_relaxed));
    }
}

void Orvik::forgetCoefficients() noexcept
{
    tonusTilt.forget();
    outputGain.forget();
    noise.forgetCoefficients();
    foggo.forgetCoefficients();
    punchforge.forgetCoefficients();
    bitgnaw.forgetCoefficients();
    blazzer.forgetCoefficients();
}

void Orvik::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    for (size_t s = 0; s < smoothers.size(); ++s)
        smoothers[s].setTargetValue (rawParameterValues[s]->load (std::memory_order_relaxed));

    const int numChannels = buffer.getNumChannels();
    if (numChannels == 0)
        return;

    const int rightInput = juce::jlimit (0, numChannels - 1, getTotalNumInputChannels() - 1);
    float* outLeft = buffer.getWritePointer (0);
    float* outRight = buffer.getWritePointer (juce::jmin (1, numChannels - 1));
    const float* inLeft = buffer.getReadPointer (0);
    const float* inRight = buffer.getReadPointer (rightInput);

    // The tilt corner depends only on the rate: 4400 rad/s, about 700 Hz.
    const float tonusCoefficient = onePoleFromCorner (4400.0, sampleRate);

    // A smoother that is not ramping returns its target on every sample, so only the ramping ones are
    // stepped; the others keep the value they had when the block began.
    float v[ParameterIndex::count];
    int ramping[ParameterIndex::count];
    int rampingCount = 0;
    for (int s = 0; s < ParameterIndex::count; ++s)
    {
        v[s] = smoothers[(size_t) s].getTargetValue();
        if (smoothers[(size_t) s].isSmoothing())
            ramping[rampingCount++] = s;
    }

    for (int n = 0; n < buffer.getNumSamples(); ++n)
    {
        for (int r = 0; r < rampingCount; ++r)
            v[ramping[r]] = smoothers[(size_t) ramping[r]].getNextValue();

        const float dryL = inLeft[n];
        const float dryR = inRight[n];
        float left = dryL;
        float right = dryR;

        // A host that processes before preparing gets the master section only, never an empty delay line.
        if (prepared)
        {
            runModule (duovox, ModuleIndex::duovox, v, left, right);

            noise.textureIndex = juce::jlimit (0, 9, juce::roundToInt (rawParameterValues[ParameterIndex::texture]->load (std::memory_order_relaxed)));
            runModule (noise, ModuleIndex::noise, v, left, right);

            runModule (drifter, ModuleIndex::drifter, v, left, right);
            runModule (foggo, ModuleIndex::foggo, v, left, right);

            punchforge.shaperIndex = juce::roundToInt (rawParameterValues[ParameterIndex::shaper]->load (std::memory_order_relaxed));
            runModule (punchforge, ModuleIndex::punchforge, v, left, right);

            runModule (bitgnaw, ModuleIndex::bitgnaw, v, left, right);
            runModule (blazzer, ModuleIndex::blazzer, v, left, right);
        }

        const float amount = v[ParameterIndex::fxAmount] * 0.01f;
        left = dryL + amount * (left - dryL);
        right = dryR + amount * (right - dryR);

        const float tilt = tonusTilt.get ({ v[ParameterIndex::tonus] }, [&v] { return exp2f (v[ParameterIndex::tonus] * 0.01f); });
        onePoleStep (tonusLowLeft, left, tonusCoefficient);
        onePoleStep (tonusLowRight, right, tonusCoefficient);
        const float yL = tonusLowLeft / tilt + tilt * (left - tonusLowLeft);
        const float yR = tonusLowRight / tilt + tilt * (right - tonusLowRight);

        const float outputDb = v[ParameterIndex::output];
        const float gain = outputGain.get ({ outputDb }, [outputDb] { return outputDb > -90.0f ? powf (10.0f, outputDb * 0.05f) : 0.0f; });
        const float mono = v[ParameterIndex::mono];
        const float mid = (yL + yR) * 0.5f;
        const float outL = gain * (yL + mono * (mid - yL));
        const float outR = gain * (yR + mono * (mid - yR));

        outLeft[n] = outL;
        outRight[n] = outR;

        if (scopeDecimation == 0)
        {
            const auto count = scopeWriteCount.load (std::memory_order_relaxed);
            scopeBuffer[count % scopeSize].store (outL, std::memory_order_relaxed);
            scopeWriteCount.store (count + 1, std::memory_order_relaxed);
        }
        scopeDecimation = (scopeDecimation + 1) % 4;
    }
}
