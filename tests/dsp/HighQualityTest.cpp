#include "OrvikFixture.h"
#include "AllocationCounter.h"
#include "ToneMeasurement.h"

using namespace orvik_test;

namespace
{
    void prepare (Orvik& processor, double rate, int blockSize = 512)
    {
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    juce::AudioBuffer<float> render (Orvik& processor, juce::AudioBuffer<float> buffer, int blockSize)
    {
        processInBlocks (processor, buffer, blockSize);
        return buffer;
    }

    // The magnitude, in dB, of the left output's response to a unit impulse, per bin of an 8192-point transform.
    std::vector<double> impulseResponseDb (Orvik& processor, double rate)
    {
        constexpr int length = 8192;
        juce::AudioBuffer<float> buffer (2, length);
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        buffer.setSample (1, 0, 1.0f);
        prepare (processor, rate);
        processInBlocks (processor, buffer, 512);

        std::vector<std::complex<double>> spectrum (length);
        for (int n = 0; n < length; ++n)
            spectrum[(size_t) n] = buffer.getSample (0, n);
        analysis::FourierTransform (spectrum.size()).run (spectrum);
        std::vector<double> decibels (length / 2);
        for (size_t bin = 0; bin < decibels.size(); ++bin)
            decibels[bin] = 20.0 * std::log10 (std::max (std::abs (spectrum[bin]), 1e-30));
        return decibels;
    }

    juce::AudioBuffer<float> sine (int numSamples, double rate, double frequency, float amplitude)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int n = 0; n < numSamples; ++n)
        {
            const float x = amplitude * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * frequency * n / rate));
            buffer.setSample (0, n, x);
            buffer.setSample (1, n, x);
        }
        return buffer;
    }

    struct Step
    {
        float size = 0.0f;
        int at = 0;
    };

    Step largestStep (const juce::AudioBuffer<float>& buffer, int from, int to)
    {
        Step largest;
        for (int channel = 0; channel < 2; ++channel)
            for (int n = std::max (1, from); n < to; ++n)
                if (const float size = std::abs (buffer.getSample (channel, n) - buffer.getSample (channel, n - 1)); size > largest.size)
                    largest = { size, n };
        return largest;
    }
}

// The 4987 Hz test tone at -6 dBFS through each saturating module at MIX 100: in HQ, nothing but the tone and
// its harmonics rises above the limit, and the harmonics below 16 kHz are Standard's within 0.5 dB (those that
// stand clear of Standard's own folded tones). Standard
// folds far above every limit, so the measurement can fail.
TEST (HighQuality, FoldsNoToneAboveItsLimitAndKeepsStandardsHarmonics)
{
    struct Case
    {
        const char* name;
        int module;
        tone_measurement::Settings settings;
        double limitDb;
    };
    const Case cases[] {
        { "PUNCHFORGE defaults", ModuleIndex::punchforge, {}, -90.0 },
        { "BLAZZER defaults", ModuleIndex::blazzer, {}, -90.0 },
        { "PUNCHFORGE full drive", ModuleIndex::punchforge, { { "PUNCHFORGE DRIVE", 100.0f } }, -80.0 },
        { "BLAZZER full drive", ModuleIndex::blazzer, { { "BLAZZER HEAT", 100.0f }, { "BLAZZER SAT", 100.0f } }, -80.0 },
        // The clip's corners and the fold's peaks reach far past four times the rate; the mean between
        // samples takes 20 dB and more off.
        { "PUNCHFORGE full drive, Hard clip", ModuleIndex::punchforge, { { "PUNCHFORGE DRIVE", 100.0f }, { "SHAPER", 1.0f } }, -70.0 },
        { "PUNCHFORGE full drive, Fold", ModuleIndex::punchforge, { { "PUNCHFORGE DRIVE", 100.0f }, { "SHAPER", 3.0f } }, -60.0 },
    };

    for (const auto& testCase : cases)
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
        {
            const auto measure = [&] (Quality quality) {
                return tone_measurement::analyse (tone_measurement::renderTone (testCase.module, testCase.settings, rate, quality),
                                                  rate, tone_measurement::testFrequency);
            };
            const auto standard = measure (Quality::standard);
            const auto hq = measure (Quality::hq);
            const auto where = juce::String (testCase.name) + " at " + juce::String (rate) + " Hz";

            EXPECT_GT (standard.strongestNonHarmonicDb, testCase.limitDb) << where;
            EXPECT_LE (hq.strongestNonHarmonicDb, testCase.limitDb) << where << ": at " << hq.strongestNonHarmonicHz << " Hz";
            ASSERT_EQ (hq.harmonicLevelsDb.size(), standard.harmonicLevelsDb.size());
            const double floorDb = tone_measurement::harmonicFloorDb (standard);
            for (size_t h = 0; h < standard.harmonicLevelsDb.size(); ++h)
            {
                if (standard.harmonicLevelsDb[h] > floorDb)
                {
                    EXPECT_NEAR (hq.harmonicLevelsDb[h], standard.harmonicLevelsDb[h], 0.5) << where << ", harmonic " << h + 1;
                }
            }
        }
}

// At MIX 50 (and FX AMOUNT 50) with the stages driven as little as their knobs allow, the wet and the dry
// meet in step: the response stays within 0.5 dB of Standard's from 20 Hz to 18 kHz, no comb.
TEST (HighQuality, DryAndWetMeetInStepAtHalfMix)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings;
    };
    const Case cases[] {
        { "PUNCHFORGE MIX 50", { { "PUNCHFORGE ON", 1 }, { "PUNCHFORGE MIX", 50 }, { "PUNCHFORGE DRIVE", 0 }, { "PUNCHFORGE PUNCH", 0 }, { "FX AMOUNT", 100 } } },
        { "BLAZZER MIX 50", { { "BLAZZER ON", 1 }, { "BLAZZER MIX", 50 }, { "BLAZZER HEAT", 0 }, { "BLAZZER COMP", 0 }, { "BLAZZER SAT", 0 }, { "FX AMOUNT", 100 } } },
        { "FX AMOUNT 50", { { "PUNCHFORGE ON", 1 }, { "PUNCHFORGE MIX", 100 }, { "PUNCHFORGE DRIVE", 0 }, { "PUNCHFORGE PUNCH", 0 },
                            { "BLAZZER ON", 1 }, { "BLAZZER MIX", 100 }, { "BLAZZER HEAT", 0 }, { "BLAZZER COMP", 0 }, { "BLAZZER SAT", 0 },
                            { "FX AMOUNT", 50 } } },
    };

    for (const auto& testCase : cases)
        for (const double rate : { 44100.0, 48000.0 })
        {
            const auto response = [&] (Quality quality) {
                Orvik processor;
                for (const auto& [id, value] : testCase.settings)
                    setReal (processor, id, value);
                processor.setQuality (quality);
                return impulseResponseDb (processor, rate);
            };
            const auto standard = response (Quality::standard);
            const auto hq = response (Quality::hq);
            const double binHz = rate / 8192.0;
            double largest = 0.0;
            for (size_t bin = 0; bin < standard.size(); ++bin)
                if (bin * binHz >= 20.0 && bin * binHz <= 18000.0)
                    largest = std::max (largest, std::abs (hq[bin] - standard[bin]));
            EXPECT_LE (largest, 0.5) << testCase.name << " at " << rate << " Hz";
        }
}

// Where nothing saturates, HQ is Standard delayed by exactly the latency it reports, bit for bit: every path
// through the plug-in (the stages' dry delays, FX AMOUNT's dry) waits the same. The modules before the
// stages see the input as in Standard.
TEST (HighQuality, IsStandardDelayedByTheReportedLatencyWhereNothingSaturates)
{
    const auto output = [] (Quality quality) {
        Orvik processor;
        for (const int module : { ModuleIndex::duovox, ModuleIndex::noise, ModuleIndex::drifter, ModuleIndex::foggo })
            setReal (processor, ParameterIndex::onSwitch (module), 1.0f);
        processor.setQuality (quality);
        prepare (processor, 48000.0);
        EXPECT_EQ (processor.getLatencySamples(), quality == Quality::hq ? Orvik::highQualityLatency : 0);
        return render (processor, makeTestSignal (9600), 333);
    };
    const auto standard = output (Quality::standard);
    const auto hq = output (Quality::hq);
    constexpr int latency = Orvik::highQualityLatency;
    for (int channel = 0; channel < 2; ++channel)
    {
        for (int n = 0; n < latency; ++n)
            ASSERT_EQ (hq.getSample (channel, n), 0.0f) << n;
        for (int n = 0; n + latency < standard.getNumSamples(); ++n)
            ASSERT_EQ (hq.getSample (channel, n + latency), standard.getSample (channel, n)) << "channel " << channel << " sample " << n;
    }
}

// The host's bypass keeps the reported latency: in HQ the bypassed signal is the input 120 samples later.
TEST (HighQuality, BypassWaitsTheReportedLatency)
{
    for (const auto quality : { Quality::standard, Quality::hq })
    {
        Orvik processor;
        processor.setQuality (quality);
        prepare (processor, 48000.0, 256);
        const auto input = makeTestSignal (1024);
        auto output = input;
        juce::MidiBuffer midi;
        for (int start = 0; start < output.getNumSamples(); start += 256)
        {
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, 256);
            processor.processBlockBypassed (block, midi);
        }
        const int latency = processor.getLatencySamples();
        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < output.getNumSamples(); ++n)
                ASSERT_EQ (output.getSample (channel, n), n < latency ? 0.0f : input.getSample (channel, n - latency)) << n;
    }
}

// The block size the host chooses changes no bit of HQ's output, also while knobs ramp (the stages then run
// one host sample at a time), and HQ processing allocates nothing.
TEST (HighQuality, GivesTheSameBitsAtEveryBlockSizeWithoutAllocating)
{
    const auto output = [] (int blockSize) {
        Orvik processor;
        switchOnAllModules (processor);
        setReal (processor, "PUNCHFORGE DRIVE", 80.0f);
        setReal (processor, "BLAZZER HEAT", 90.0f);
        processor.setQuality (Quality::hq);
        prepare (processor, 44100.0, blockSize);
        auto buffer = makeTestSignal (8820, 44100.0);
        juce::MidiBuffer midi;
        // The knobs change at sample 3000 whatever the block size: the block before it ends there.
        for (const auto& [from, to] : { std::pair { 0, 3000 }, std::pair { 3000, buffer.getNumSamples() } })
        {
            if (from > 0)
            {
                setReal (processor, "PUNCHFORGE MIX", 20.0f); // ramps over the next 15 ms
                setReal (processor, "BLAZZER ON", 0.0f);
            }
            for (int start = from; start < to; start += blockSize)
            {
                juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, std::min (blockSize, to - start));
                allocation_counter::reset();
                allocation_counter::enable (true);
                processor.processBlock (block, midi);
                allocation_counter::enable (false);
                EXPECT_EQ (allocation_counter::count(), 0) << blockSize;
            }
        }
        return buffer;
    };
    const auto reference = output (512);
    for (const int blockSize : { 1, 97, 128, 4096 })
    {
        const auto other = output (blockSize);
        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < reference.getNumSamples(); ++n)
                ASSERT_EQ (other.getSample (channel, n), reference.getSample (channel, n)) << "blocks of " << blockSize << ", sample " << n;
    }
}

// A change of the setting reports the new latency at once; the audio fades out over 5 ms, switches in the
// silence and fades back in: no step larger than the music's own, both ways.
TEST (HighQuality, SwitchesThroughAShortFadeWithoutAClick)
{
    constexpr double rate = 48000.0;
    Orvik processor;
    setReal (processor, "PUNCHFORGE ON", 1.0f);
    setReal (processor, "BLAZZER ON", 1.0f);
    prepare (processor, rate, 256);
    auto buffer = sine (24064, rate, 440.0, 0.5f);
    const float naturalStep = [&] {
        Orvik steady;
        setReal (steady, "PUNCHFORGE ON", 1.0f);
        setReal (steady, "BLAZZER ON", 1.0f);
        prepare (steady, rate, 256);
        return largestStep (render (steady, sine (24064, rate, 440.0, 0.5f), 256), 1000, 24064).size;
    }();

    juce::MidiBuffer midi;
    bool sawSilence = false;
    for (int start = 0; start < buffer.getNumSamples(); start += 256)
    {
        if (start == 6144)
        {
            processor.setQuality (Quality::hq);
            EXPECT_EQ (processor.getLatencySamples(), Orvik::highQualityLatency);
        }
        if (start == 15360)
        {
            processor.setQuality (Quality::standard);
            EXPECT_EQ (processor.getLatencySamples(), 0);
        }
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, 256);
        processor.processBlock (block, midi);
        if (start == 8192)
        {
            EXPECT_TRUE (processor.isRunningHighQuality());
        }
        for (int n = 0; n < 256; ++n)
            sawSilence = sawSilence || (start >= 6144 && block.getSample (0, n) == 0.0f && block.getSample (1, n) == 0.0f);
    }
    EXPECT_FALSE (processor.isRunningHighQuality());
    EXPECT_TRUE (sawSilence) << "the switch happens in silence";
    const auto step = largestStep (buffer, 1000, buffer.getNumSamples());
    EXPECT_LE (step.size, naturalStep * 1.05f) << "at sample " << step.at;
}

// "HQ when rendering" follows the host's offline mode: HQ and its latency while rendering, Standard otherwise.
TEST (HighQuality, WhenRenderingFollowsTheHostsOfflineMode)
{
    Orvik processor;
    processor.setQuality (Quality::hqWhenRendering);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    for (const bool offline : { true, false, true })
    {
        processor.setNonRealtime (offline);
        prepare (processor, 48000.0);
        EXPECT_EQ (processor.isRunningHighQuality(), offline);
        EXPECT_EQ (processor.getLatencySamples(), offline ? Orvik::highQualityLatency : 0);
        EXPECT_EQ (processor.latencyFor (offline), offline ? Orvik::highQualityLatency : 0);
    }
}

// HQ's bits, recorded from this implementation: the same on every instruction set the filters and curves are
// compiled for (this test also runs on the portable kernels), every curve, while knobs ramp.
TEST (HighQuality, RendersTheRecordedBitsOnEveryInstructionSet)
{
    struct Render
    {
        const char* name;
        double rate;
        int blockSize;
        std::vector<std::pair<const char*, float>> settings;
        juce::uint64 fingerprint;
    };
    const Render renders[] {
        { "soft clip and heat", 48000.0, 512, { { "PUNCHFORGE DRIVE", 90 }, { "BLAZZER HEAT", 100 }, { "BLAZZER SAT", 80 }, { "BLAZZER TONE", 85 } }, 15986332301962509029ull },
        { "hard clip", 44100.0, 97, { { "SHAPER", 1 }, { "PUNCHFORGE DRIVE", 100 }, { "FX AMOUNT", 60 } }, 8611250138524570723ull },
        { "fold", 96000.0, 333, { { "SHAPER", 3 }, { "PUNCHFORGE DRIVE", 70 }, { "BLAZZER COMP", 100 } }, 12563469241937892952ull },
    };
    for (const auto& reference : renders)
    {
        Orvik processor;
        switchOnAllModules (processor);
        for (const auto& [id, value] : reference.settings)
            setReal (processor, id, value);
        processor.setQuality (Quality::hq);
        prepare (processor, reference.rate, reference.blockSize);
        auto buffer = makeTestSignal (static_cast<int> (reference.rate * 0.3), reference.rate);
        const int third = buffer.getNumSamples() / 3;
        juce::AudioBuffer<float> opening (buffer.getArrayOfWritePointers(), 2, 0, third);
        juce::AudioBuffer<float> rest (buffer.getArrayOfWritePointers(), 2, third, buffer.getNumSamples() - third);
        processInBlocks (processor, opening, reference.blockSize);
        setReal (processor, "PUNCHFORGE MIX", 70.0f);
        setReal (processor, "SHAPER", 4.0f);
        processInBlocks (processor, rest, reference.blockSize);

        EXPECT_EQ (fingerprintOf (buffer), reference.fingerprint) << reference.name;
    }
}
