#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>
#include <vector>

#include "processor/ParameterLayout.h"
#include "processor/Quality.h"
#include "dsp/oversampling/FourTimesOversampler.h"
#include "dsp/Duovox.h"
#include "dsp/Noise.h"
#include "dsp/Drifter.h"
#include "dsp/Foggo.h"
#include "dsp/Punchforge.h"
#include "dsp/Bitgnaw.h"
#include "dsp/Blazzer.h"

// The plug-in's audio processor: parameters, signal state, the scope feed for the editor,
// the current preset name and the compare slots that the saved state carries.
class Orvik : public juce::AudioProcessor
{
public:
    static constexpr int scopeSize = 256;
    static constexpr double tailSeconds = 8.0;

    Orvik();
    ~Orvik() override;

    // The processor constructed last on the calling thread, while it lives. A format's entry point that has
    // JUCE's wrapper create the processor finds the instance here right after.
    static Orvik* lastConstructedOnThisThread() noexcept;

    const juce::String getName() const override { return "KOBU Orvik"; }

    void prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    // The host's soft bypass: the input unchanged, a mono input on both outputs as processing puts it; in HQ
    // delayed by the latency the host compensates.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override { return tailSeconds; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Init Preset"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    // The state as a preset file holds it: marked content="preset", without the project's quality, active slot
    // and compare slot, so restoring it sets what the preset menu sets and nothing of the project.
    void getPresetStateInformation (juce::MemoryBlock& destData);

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The per-user preset library folder; computed on every call and never created here.
    static juce::File presetFolderLocation();

    juce::AudioProcessorValueTreeState parameters;
    juce::CriticalSection stateLock;
    std::array<std::atomic<float>, scopeSize> scopeBuffer;
    std::atomic<juce::uint32> scopeWriteCount { 0 };
    std::array<juce::ValueTree, 2> compareSlots;
    int activeSlot = 0;
    juce::String currentPresetName { "Init Preset" };

    double sampleRate = 48000.0;
    bool prepared = false; // the delay lines have no storage until the first prepare
    int scopeDecimation = 0;
    float tonusCoefficient = onePoleFromCorner (4400.0, 48000.0); // the tilt corner, 4400 rad/s (about 700 Hz)
    float tonusLowLeft = 0.0f;
    float tonusLowRight = 0.0f;

    DuovoxState duovox;
    NoiseState noise;
    DrifterState drifter;
    FoggoState foggo;
    PunchforgeState punchforge;
    BitgnawState bitgnaw;
    BlazzerState blazzer;

    std::vector<std::atomic<float>*> rawParameterValues;
    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, ParameterIndex::count> smoothers;

    // For a caller that stores into rawParameterValues itself, past the parameter tree (the CLAP entry point's
    // host events): the next block reads the values again. Safe on the audio thread.
    void noteParameterValuesChanged() noexcept { parameterChange.raised.store (true, std::memory_order_release); }

    // Silences every module's delay lines, filters and envelopes and the TONUS filter, keeping the parameters (a
    // host's reset). Sweeps, random sequences and counters run on. Safe on the audio thread.
    void clearSignalState() noexcept;

    // Every parameter's smoother at the parameter's present value, without a ramp, as a prepare leaves them: for
    // a host that sets its values after preparing and before the first block. Safe on the audio thread.
    void startFromCurrentValues() noexcept;

    // Makes every cached coefficient of the frame and the modules be computed afresh on the next sample, and
    // the parameters be read again, as though they had changed.
    void forgetCoefficients() noexcept;

    // The quality setting, kept with the project's state (not with presets or the compare slots). Setting it
    // reports the latency it brings through setLatencySamples; the audio thread fades the output out over
    // 5 ms, switches in the silence, waits for the new path's latency and fades back in over 5 ms.
    void setQuality (Quality newQuality);
    Quality getQuality() const noexcept { return quality.load (std::memory_order_relaxed); }

    // HQ's latency: PUNCHFORGE's and BLAZZER's oversampling, each a linear-phase round trip.
    static constexpr int highQualityLatency = 2 * OversampledStage::latencySamples;

    // The latency, in samples, of the present setting for a host that renders offline or in real time. For
    // a format entry that reports latency itself; safe on any thread.
    int latencyFor (bool renderingOffline) const noexcept
    {
        return highQualityFor (getQuality(), renderingOffline) ? highQualityLatency : 0;
    }

    // True while the audio thread runs the stages oversampled (for tests and the entry points' reports).
    bool isRunningHighQuality() const noexcept { return highQualityInUse; }

private:
    // The block is processed in chunks of up to maxChunkSize samples: each module runs over a whole chunk
    // before the next one starts, which keeps its code and coefficients hot and lets consecutive samples
    // overlap in the CPU. The ramping smoothers' values for one chunk:
    std::array<std::array<float, maxChunkSize>, ParameterIndex::count> rampValues {};

    // Bit m set: module m was called in the present block.
    juce::uint32 modulesRun = 0;

    // Raised by the parameter store after it has taken a new value (on whichever thread set it), so a block
    // reads the 48 values and sets the smoothers' targets only after a change. The value store is written
    // before the flag, so a block that sees the flag also sees the value.
    struct ParameterChangeFlag : juce::AudioProcessorValueTreeState::Listener
    {
        std::atomic<bool> raised { true };
        void parameterChanged (const juce::String&, float) override { raised.store (true, std::memory_order_release); }
    };
    ParameterChangeFlag parameterChange;

    // The smoothers' targets, and the ramping ones as bits (bit s: smoother s) with their chunk values; a steady
    // parameter's pointer is nullptr. They change only when a target is set or a ramp ends.
    std::array<float, ParameterIndex::count> targetValues {};
    std::array<const float*, ParameterIndex::count> rampPointers {};
    juce::uint64 rampingSmoothers = 0;

    void readParameterTargets() noexcept;
    void noteSmootherStates() noexcept;

    // Clears whatever signal state became NaN or infinite in this block (all of it when the output did),
    // so the next block starts finite. One scan per block, none in the per-sample loops.
    void containNonFiniteState (int numSamples, bool outputFinite) noexcept;

    void processChunk (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int count,
                       const float* steady, const float* const* ramps, juce::uint64 ramping) noexcept;

    // FX AMOUNT, the TONUS tilt, OUTPUT and MONO over a chunk; each setting is given as a function of the sample.
    template <typename Amount, typename Tilt, typename Gain, typename Mono>
    void runMasterSection (const float* inLeft, const float* inRight, const float* left, const float* right,
                           float* outLeft, float* outRight, int count,
                           Amount&& amounts, Tilt&& tilts, Gain&& gains, Mono&& monos) noexcept;

    RecomputedOnChange<float> tonusTilt;
    RecomputedOnChange<float> outputGain;

    std::atomic<Quality> quality { Quality::standard };
    bool highQualityInUse = false; // what the audio thread runs; follows quality through a fade
    float qualityFadeGain = 1.0f;
    float qualityFadeStep = 0.0f;
    int qualitySilentSamples = 0;
    OversampledStage punchforgeStage;
    OversampledStage blazzerStage;
    FixedDelay<highQualityLatency> masterDryLeft, masterDryRight; // FX AMOUNT's dry, in step with the stages

    // Runs the stages at the host's rate or oversampled from now on, their filters and delays empty.
    void runStagesAt (bool highQuality) noexcept;
    // At a chunk's start: follows a change of the quality setting through the fade.
    void followQualitySetting() noexcept;
    void applyQualityFade (float* outLeft, float* outRight, int count) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Orvik)
};
