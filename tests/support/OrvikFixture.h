#pragma once

#include "processor/Orvik.h"
#include <gtest/gtest.h>
#include <cstring>

// Helpers shared by the in-process tests: set parameters in their own units and run blocks.
namespace orvik_test
{
    inline juce::RangedAudioParameter& parameter (Orvik& processor, int index)
    {
        return *dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
    }

    inline void setReal (Orvik& processor, int index, float realValue)
    {
        auto& p = parameter (processor, index);
        p.setValueNotifyingHost (p.convertTo0to1 (realValue));
    }

    inline void setReal (Orvik& processor, const juce::String& id, float realValue)
    {
        auto* p = processor.parameters.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
    }

    inline void switchOnAllModules (Orvik& processor)
    {
        for (int module = 0; module < moduleCount; ++module)
            setReal (processor, ParameterIndex::onSwitch (module), 1.0f);
    }

    // A deterministic stereo test signal: two detuned sines with a decaying burst every 4800 samples.
    inline juce::AudioBuffer<float> makeTestSignal (int numSamples, double sampleRate = 48000.0)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int n = 0; n < numSamples; ++n)
        {
            const double t = n / sampleRate;
            const float burst = static_cast<float> (std::exp (-(n % 4800) / 300.0));
            buffer.setSample (0, n, 0.4f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)) + 0.5f * burst);
            buffer.setSample (1, n, 0.4f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 331.0 * t)) - 0.3f * burst);
        }
        return buffer;
    }

    // FNV-1a over the bits of every output sample, left channel first: a render's fingerprint.
    inline juce::uint64 fingerprintOf (const juce::AudioBuffer<float>& buffer)
    {
        juce::uint64 hash = 14695981039346656037ull;
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int n = 0; n < buffer.getNumSamples(); ++n)
            {
                const float sample = buffer.getSample (channel, n);
                juce::uint32 bits;
                std::memcpy (&bits, &sample, sizeof (bits));
                for (int byte = 0; byte < 4; ++byte)
                {
                    hash ^= (bits >> (8 * byte)) & 0xff;
                    hash *= 1099511628211ull;
                }
            }
        return hash;
    }

    // Renders a tenth of a second with every setting as it stands and checks that no sample is NaN or infinite.
    inline void expectFiniteOutput (Orvik& processor);

    // Processes the buffer in place in blocks of the given size.
    inline void processInBlocks (Orvik& processor, juce::AudioBuffer<float>& buffer, int blockSize)
    {
        juce::MidiBuffer midi;
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const int length = juce::jmin (blockSize, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            processor.processBlock (block, midi);
        }
    }

    inline void expectFiniteOutput (Orvik& processor)
    {
        processor.prepareToPlay (48000.0, 256);
        auto buffer = makeTestSignal (4800);
        processInBlocks (processor, buffer, 256);
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int n = 0; n < buffer.getNumSamples(); ++n)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, n))) << channel << " " << n;
    }
}
