#include "dsp/math/ExactMath.h"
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

    // The smoothed parameter values over one chunk of samples: a steady parameter has one value, a ramping
    // one a value per sample.
    struct ChunkValues
    {
        const float* steady;
        const float* const* ramps; // nullptr where the parameter is steady
        juce::uint64 ramping;      // bit s set where ramps[s] is not nullptr

        float at (int index, int n) const noexcept { return ramps[index] != nullptr ? ramps[index][n] : steady[index]; }

        bool allSteady (int first, int count) const noexcept
        {
            return ((ramping >> first) & ((juce::uint64 { 1 } << count) - 1)) == 0;
        }
    };

    int lowestBit (juce::uint64 bits) noexcept { return __builtin_ctzll (bits); }

    // The ON x MIX crossfade of a module's wet signal into the chunk, sample by sample or over a run.
    void crossfade (float amount, float& left, float& right, float wetL, float wetR) noexcept
    {
        left = left + amount * (wetL - left);
        right = right + amount * (wetR - right);
    }

    void crossfade (float amount, float* left, float* right, const float* wetL, const float* wetR, int count) noexcept
    {
        for (int n = 0; n < count; ++n)
            crossfade (amount, left[n], right[n], wetL[n], wetR[n]);
    }

    // The two ways runBehindCrossfade runs a module, out of line, so a module that is off costs the chunk no
    // scratch arrays: runWhole (amount) once with the chunk's knobs set, or runOne (n, amount) for each sample
    // whose amount is above 0, with that sample's knobs set.
    template <typename RunWhole>
    [[gnu::noinline]] void processWholeChunk (float amount, RunWhole& runWhole) noexcept
    {
        runWhole (amount);
    }

    template <typename Module, typename SetChoice, typename RunOne>
    [[gnu::noinline]] bool stepSampleBySample (Module& module, int moduleIndex, const ChunkValues& values, int count,
                                               SetChoice& setChoice, RunOne& runOne) noexcept
    {
        const int on = ParameterIndex::onSwitch (moduleIndex);
        const int mix = ParameterIndex::mix (moduleIndex);
        const int firstKnob = ParameterIndex::knob (moduleIndex, 0);
        bool called = false;
        for (int n = 0; n < count; ++n)
        {
            const float amount = values.at (on, n) * values.at (mix, n) * 0.01f;
            if (! (amount > 0.0f))
                continue;

            const float knobs[moduleKnobs] { values.at (firstKnob, n), values.at (firstKnob + 1, n),
                                             values.at (firstKnob + 2, n), values.at (firstKnob + 3, n) };
            setKnobs (module, knobs);
            setChoice();
            runOne (n, amount);
            called = true;
        }
        return called;
    }

    // Runs one module over a chunk behind its ON x MIX crossfade. While its six parameters are steady the
    // module gets the whole chunk in one call; while they ramp it steps sample by sample with that sample's
    // knobs. On a sample whose amount is 0 the module is not called at all, so its state (delay lines,
    // envelopes, random sequence) stands still. setChoice reads a module's choice parameter before each
    // call. Every module's process is defined in its header, so it compiles into these loops.
    // Returns true when the module was called for at least one sample.
    template <typename Module, typename SetChoice, typename RunWhole, typename RunOne>
    bool runBehindCrossfade (Module& module, int moduleIndex, const ChunkValues& values, int count, SetChoice& setChoice,
                             RunWhole&& runWhole, RunOne&& runOne) noexcept
    {
        const int on = ParameterIndex::onSwitch (moduleIndex);
        const int mix = ParameterIndex::mix (moduleIndex);

        if (values.allSteady (on, ParameterIndex::parametersPerModule))
        {
            const float amount = values.steady[on] * values.steady[mix] * 0.01f;
            if (! (amount > 0.0f))
                return false;

            setKnobs (module, values.steady + ParameterIndex::knob (moduleIndex, 0));
            setChoice();
            processWholeChunk (amount, runWhole);
            return true;
        }

        return stepSampleBySample (module, moduleIndex, values, count, setChoice, runOne);
    }

    // A module at the host's rate, crossfaded with the chunk itself.
    template <typename Module, typename SetChoice>
    bool runModule (Module& module, int moduleIndex, const ChunkValues& values, float* left, float* right, int count,
                    SetChoice&& setChoice) noexcept
    {
        return runBehindCrossfade (module, moduleIndex, values, count, setChoice,
            [&] (float amount) {
                float wetL[maxChunkSize];
                float wetR[maxChunkSize];
                module.process (left, right, wetL, wetR, count);
                crossfade (amount, left, right, wetL, wetR, count);
            },
            [&] (int n, float amount) {
                const auto out = module.process (left[n], right[n]);
                crossfade (amount, left[n], right[n], out.left, out.right);
            });
    }

    // A module that runs oversampled: the frame crossfades the stage's delayed dry with its wet, and the dry
    // delay runs whether or not the module does.
    template <typename Module, typename SetChoice>
    bool runOversampledModule (Module& module, OversampledStage& stage, int moduleIndex, const ChunkValues& values,
                               float* left, float* right, int count, SetChoice&& setChoice) noexcept
    {
        float inL[maxChunkSize];
        float inR[maxChunkSize];
        std::copy (left, left + count, inL);
        std::copy (right, right + count, inR);
        stage.delayDry (left, right, count);

        return runBehindCrossfade (module, moduleIndex, values, count, setChoice,
            [&] (float amount) {
                float wetL[maxChunkSize];
                float wetR[maxChunkSize];
                stage.process (module, inL, inR, wetL, wetR, count);
                crossfade (amount, left, right, wetL, wetR, count);
            },
            [&] (int n, float amount) {
                float wetL, wetR;
                stage.process (module, inL + n, inR + n, &wetL, &wetR, 1);
                crossfade (amount, left[n], right[n], wetL, wetR);
            });
    }

    // Clears a module's signal state when it ran in this block and a state of it became non-finite, or
    // when the block's output did.
    template <typename Module>
    void containModule (Module& module, bool ran, bool outputFinite, int numSamples) noexcept
    {
        if (! outputFinite || (ran && ! module.signalStateIsFinite (numSamples)))
            module.clearSignalState();
    }

    constexpr auto noChoice = [] {};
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

    highQualityInUse = highQualityFor (getQuality(), isNonRealtime());
    runStagesAt (highQualityInUse);
    qualityFadeGain = 1.0f;
    qualityFadeStep = 0.0f;
    qualitySilentSamples = 0;
    setLatencySamples (highQualityInUse ? highQualityLatency : 0);

    tonusCoefficient = onePoleFromCorner (4400.0, sampleRate);
    tonusLowLeft = 0.0f;
    tonusLowRight = 0.0f;
    scopeDecimation = 0;
    prepared = true;

    const int rampSteps = static_cast<int> (std::floor (sampleRate * 0.015));
    for (auto& smoother : smoothers)
        smoother.reset (rampSteps);
    startFromCurrentValues();
}

void Orvik::runStagesAt (bool highQuality) noexcept
{
    const int samplesPerHostSample = highQuality ? FourTimesOversampler::factor : 1;
    punchforge.runAt (sampleRate, samplesPerHostSample);
    blazzer.runAt (sampleRate, samplesPerHostSample);
    punchforgeStage.clear();
    blazzerStage.clear();
    masterDryLeft.clear();
    masterDryRight.clear();
    highQualityInUse = highQuality;
}

void Orvik::followQualitySetting() noexcept
{
    const bool wanted = highQualityFor (getQuality(), isNonRealtime());
    // In the silence: switch, and stay silent until the new path's first samples come through its latency.
    if (wanted != highQualityInUse && qualityFadeGain <= 0.0f)
    {
        runStagesAt (wanted);
        qualitySilentSamples = wanted ? highQualityLatency : 0;
    }

    const float step = 1.0f / static_cast<float> (std::max (1.0, std::floor (sampleRate * 0.005)));
    qualityFadeStep = wanted != highQualityInUse ? -step : (qualityFadeGain < 1.0f ? step : 0.0f);
}

void Orvik::applyQualityFade (float* outLeft, float* outRight, int count) noexcept
{
    if (qualityFadeStep == 0.0f)
        return;
    float gain = qualityFadeGain;
    for (int n = 0; n < count; ++n)
    {
        if (qualitySilentSamples > 0)
            --qualitySilentSamples;
        else
            gain = juce::jlimit (0.0f, 1.0f, gain + qualityFadeStep);
        outLeft[n] *= gain;
        if (outRight != outLeft) // a host's single output channel is both
            outRight[n] *= gain;
    }
    qualityFadeGain = gain;
}

void Orvik::startFromCurrentValues() noexcept
{
    for (size_t s = 0; s < smoothers.size(); ++s)
        smoothers[s].setCurrentAndTargetValue (rawParameterValues[s]->load (std::memory_order_relaxed));
    noteSmootherStates();
}

void Orvik::readParameterTargets() noexcept
{
    bool valueNotANumber = false;
    for (size_t s = 0; s < smoothers.size(); ++s)
    {
        const float value = rawParameterValues[s]->load (std::memory_order_relaxed);
        smoothers[s].setTargetValue (value);
        valueNotANumber = valueNotANumber || value != value;
    }
    // A NaN target never equals itself, so setting it again restarts its ramp: read again next block, as
    // reading every block would.
    if (valueNotANumber)
        parameterChange.raised.store (true, std::memory_order_relaxed);
    noteSmootherStates();
}

void Orvik::noteSmootherStates() noexcept
{
    rampingSmoothers = 0;
    for (size_t s = 0; s < smoothers.size(); ++s)
    {
        targetValues[s] = smoothers[s].getTargetValue();
        if (smoothers[s].isSmoothing())
            rampingSmoothers |= juce::uint64 { 1 } << s;
        else
            rampPointers[s] = nullptr;
    }
}

void Orvik::forgetCoefficients() noexcept
{
    parameterChange.raised.store (true, std::memory_order_release);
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

    // Unchanged values would leave every target as it is, so they are read only after a change.
    if (parameterChange.raised.load (std::memory_order_acquire) && parameterChange.raised.exchange (false, std::memory_order_acquire))
        readParameterTargets();

    const int numChannels = buffer.getNumChannels();
    if (numChannels == 0)
        return;

    const int numSamples = buffer.getNumSamples();
    const int rightInput = juce::jlimit (0, numChannels - 1, getTotalNumInputChannels() - 1);
    float* outLeft = buffer.getWritePointer (0);
    float* outRight = buffer.getWritePointer (juce::jmin (1, numChannels - 1));
    float* inLeft = buffer.getWritePointer (0);
    float* inRight = buffer.getWritePointer (rightInput);

    // A NaN or infinite input sample (an upstream fault) is processed as silence, so it reaches neither
    // the other channel nor any state.
    zeroNonFinite (inLeft, numSamples);
    if (inRight != inLeft)
        zeroNonFinite (inRight, numSamples);

    // A smoother that is not ramping returns its target on every sample; only the ramping ones are stepped,
    // sample by sample, into the chunk's table. One whose ramp ends in a chunk is steady from the next.
    modulesRun = 0;
    for (int start = 0; start < numSamples; start += maxChunkSize)
    {
        const int count = juce::jmin (maxChunkSize, numSamples - start);
        followQualitySetting();
        const juce::uint64 rampingInChunk = rampingSmoothers;
        for (auto bits = rampingInChunk; bits != 0; bits &= bits - 1)
        {
            const int s = lowestBit (bits);
            auto& smoother = smoothers[(size_t) s];
            for (int n = 0; n < count; ++n)
                rampValues[(size_t) s][(size_t) n] = smoother.getNextValue();
            rampPointers[(size_t) s] = rampValues[(size_t) s].data();
            if (! smoother.isSmoothing())
                rampingSmoothers &= ~(juce::uint64 { 1 } << s);
        }

        processChunk (inLeft + start, inRight + start, outLeft + start, outRight + start, count,
                      targetValues.data(), rampPointers.data(), rampingInChunk);
        applyQualityFade (outLeft + start, outRight + start, count);

        for (auto bits = rampingInChunk & ~rampingSmoothers; bits != 0; bits &= bits - 1)
            rampPointers[(size_t) lowestBit (bits)] = nullptr;
    }

    containNonFiniteState (numSamples, allFinite (outLeft, numSamples) && allFinite (outRight, numSamples));
}

void Orvik::clearSignalState() noexcept
{
    duovox.clearSignalState();
    noise.clearSignalState();
    drifter.clearSignalState();
    foggo.clearSignalState();
    punchforge.clearSignalState();
    bitgnaw.clearSignalState();
    blazzer.clearSignalState();
    punchforgeStage.clear();
    blazzerStage.clear();
    masterDryLeft.clear();
    masterDryRight.clear();
    tonusLowLeft = 0.0f;
    tonusLowRight = 0.0f;
}

void Orvik::containNonFiniteState (int numSamples, bool outputFinite) noexcept
{
    const auto ran = [this] (int module) { return (modulesRun & (1u << module)) != 0; };
    containModule (duovox, ran (ModuleIndex::duovox), outputFinite, numSamples);
    containModule (noise, ran (ModuleIndex::noise), outputFinite, numSamples);
    containModule (drifter, ran (ModuleIndex::drifter), outputFinite, numSamples);
    containModule (foggo, ran (ModuleIndex::foggo), outputFinite, numSamples);
    containModule (punchforge, ran (ModuleIndex::punchforge), outputFinite, numSamples);
    containModule (bitgnaw, ran (ModuleIndex::bitgnaw), outputFinite, numSamples);
    containModule (blazzer, ran (ModuleIndex::blazzer), outputFinite, numSamples);

    // The oversampling filters and dry delays go with their module, and on their own when they hold a NaN.
    for (auto* stage : { &punchforgeStage, &blazzerStage })
        if (! outputFinite || ! stage->isFinite())
            stage->clear();
    if (! outputFinite)
    {
        masterDryLeft.clear();
        masterDryRight.clear();
    }

    if (! outputFinite || ! std::isfinite (tonusLowLeft) || ! std::isfinite (tonusLowRight))
    {
        tonusLowLeft = 0.0f;
        tonusLowRight = 0.0f;
    }
}

void Orvik::processChunk (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int count,
                          const float* steady, const float* const* ramps, juce::uint64 ramping) noexcept
{
    const ChunkValues values { steady, ramps, ramping };
    float left[maxChunkSize];
    float right[maxChunkSize];
    std::copy (inLeft, inLeft + count, left);
    std::copy (inRight, inRight + count, right);

    // In HQ, FX AMOUNT's dry signal waits for the stages' latency.
    float delayedLeft[maxChunkSize];
    float delayedRight[maxChunkSize];
    if (highQualityInUse)
    {
        std::copy (inLeft, inLeft + count, delayedLeft);
        std::copy (inRight, inRight + count, delayedRight);
        masterDryLeft.process (delayedLeft, count);
        masterDryRight.process (delayedRight, count);
        inLeft = delayedLeft;
        inRight = delayedRight;
    }

    // A host that processes before preparing gets the master section only, never an empty delay line.
    if (prepared)
    {
        const auto noteRun = [this] (int module, bool ran) { modulesRun |= ran ? 1u << module : 0u; };
        noteRun (ModuleIndex::duovox, runModule (duovox, ModuleIndex::duovox, values, left, right, count, noChoice));
        noteRun (ModuleIndex::noise, runModule (noise, ModuleIndex::noise, values, left, right, count, [this] {
            noise.textureIndex = juce::jlimit (0, 9, juce::roundToInt (rawParameterValues[ParameterIndex::texture]->load (std::memory_order_relaxed)));
        }));
        noteRun (ModuleIndex::drifter, runModule (drifter, ModuleIndex::drifter, values, left, right, count, noChoice));
        noteRun (ModuleIndex::foggo, runModule (foggo, ModuleIndex::foggo, values, left, right, count, noChoice));
        const auto setShaper = [this] {
            punchforge.shaperIndex = juce::roundToInt (rawParameterValues[ParameterIndex::shaper]->load (std::memory_order_relaxed));
        };
        noteRun (ModuleIndex::punchforge, highQualityInUse
            ? runOversampledModule (punchforge, punchforgeStage, ModuleIndex::punchforge, values, left, right, count, setShaper)
            : runModule (punchforge, ModuleIndex::punchforge, values, left, right, count, setShaper));
        // BITGNAW's sample-and-hold and bit reduction fold on purpose: it runs at the host's rate in HQ too.
        noteRun (ModuleIndex::bitgnaw, runModule (bitgnaw, ModuleIndex::bitgnaw, values, left, right, count, noChoice));
        noteRun (ModuleIndex::blazzer, highQualityInUse
            ? runOversampledModule (blazzer, blazzerStage, ModuleIndex::blazzer, values, left, right, count, noChoice)
            : runModule (blazzer, ModuleIndex::blazzer, values, left, right, count, noChoice));
    }

    // The master knobs: worked out once while all four are steady, as they usually are, and sample by sample
    // while any ramps (the cached exponentials are then asked in sample order, as before).
    const auto toAmount = [] (float amount) { return amount * 0.01f; };
    const auto toTilt = [this] (float tonus) {
        return tonusTilt.get ({ tonus }, [tonus] { return exactExp2 (tonus * 0.01f); });
    };
    const auto toGain = [this] (float outputDb) {
        return outputGain.get ({ outputDb }, [outputDb] { return outputDb > -90.0f ? exactPowerOf10 (outputDb * 0.05f) : 0.0f; });
    };
    const auto toMono = [] (float mono) { return mono; };

    if (values.allSteady (ParameterIndex::fxAmount, 4))
    {
        const float amount = toAmount (values.steady[ParameterIndex::fxAmount]);
        const float tilt = toTilt (values.steady[ParameterIndex::tonus]);
        const float gain = toGain (values.steady[ParameterIndex::output]);
        const float mono = toMono (values.steady[ParameterIndex::mono]);
        const auto same = [] (float value) { return [value] (int) { return value; }; };
        runMasterSection (inLeft, inRight, left, right, outLeft, outRight, count, same (amount), same (tilt), same (gain), same (mono));
    }
    else
    {
        const auto perSample = [&values, count] (int index, float* out, auto&& transform) {
            if (values.ramps[index] != nullptr)
                for (int n = 0; n < count; ++n)
                    out[n] = transform (values.ramps[index][n]);
            else
                std::fill (out, out + count, transform (values.steady[index]));
        };
        float amounts[maxChunkSize];
        float tilts[maxChunkSize];
        float gains[maxChunkSize];
        float monos[maxChunkSize];
        perSample (ParameterIndex::fxAmount, amounts, toAmount);
        perSample (ParameterIndex::tonus, tilts, toTilt);
        perSample (ParameterIndex::output, gains, toGain);
        perSample (ParameterIndex::mono, monos, toMono);
        const auto from = [] (const float* perSampleValues) { return [perSampleValues] (int n) { return perSampleValues[n]; }; };
        runMasterSection (inLeft, inRight, left, right, outLeft, outRight, count, from (amounts), from (tilts), from (gains), from (monos));
    }

    // Every fourth left output feeds the scope, counting on from the previous chunk.
    for (int n = (4 - scopeDecimation) % 4; n < count; n += 4)
    {
        const auto scopeCount = scopeWriteCount.load (std::memory_order_relaxed);
        scopeBuffer[scopeCount % scopeSize].store (outLeft[n], std::memory_order_relaxed);
        scopeWriteCount.store (scopeCount + 1, std::memory_order_relaxed);
    }
    scopeDecimation = (scopeDecimation + count) % 4;
}

template <typename Amount, typename Tilt, typename Gain, typename Mono>
void Orvik::runMasterSection (const float* inLeft, const float* inRight, const float* left, const float* right,
                              float* outLeft, float* outRight, int count,
                              Amount&& amounts, Tilt&& tilts, Gain&& gains, Mono&& monos) noexcept
{
    const float tiltCoefficient = tonusCoefficient; // a local, so the output stores cannot make it be read again

    // The tilt filters are the only recurrence: they run first, alone, and everything after them is
    // per-sample arithmetic that vectorises. The dry signal is read before any output is written: the
    // buffer may be processed in place.
    float wets[2][maxChunkSize];
    float lows[2][maxChunkSize];
    for (int n = 0; n < count; ++n)
    {
        const float amount = amounts (n);
        wets[0][n] = inLeft[n] + amount * (left[n] - inLeft[n]);
        wets[1][n] = inRight[n] + amount * (right[n] - inRight[n]);
    }

    float lowLeft = tonusLowLeft; // the filter states in locals, held in registers through the loop
    float lowRight = tonusLowRight;
    for (int n = 0; n < count; ++n)
    {
        onePoleStep (lowLeft, wets[0][n], tiltCoefficient);
        onePoleStep (lowRight, wets[1][n], tiltCoefficient);
        lows[0][n] = lowLeft;
        lows[1][n] = lowRight;
    }

    for (int n = 0; n < count; ++n)
    {
        const float tilt = tilts (n);
        const float yL = lows[0][n] / tilt + tilt * (wets[0][n] - lows[0][n]);
        const float yR = lows[1][n] / tilt + tilt * (wets[1][n] - lows[1][n]);

        const float gain = gains (n);
        const float mono = monos (n);
        const float mid = (yL + yR) * 0.5f;
        outLeft[n] = gain * (yL + mono * (mid - yL));
        outRight[n] = gain * (yR + mono * (mid - yR));
    }
    tonusLowLeft = lowLeft;
    tonusLowRight = lowRight;
}
