#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class HostParameters;
class Orvik;

// A host's audio buffers, processed in place on its output buffers as JUCE's VST3 client processes them: the input
// is copied onto the output, then each piece of the output is processed, bypassed or not as the host's bypass
// stands. Without allocating or locking once prepared.
class HostAudio
{
public:
    HostAudio (Orvik& processor, const HostParameters& parameters);

    // [not on the audio thread] Room for the largest block the host will give.
    void prepare (int maximumFrames);
    uint32_t capacity() const noexcept { return (uint32_t) inputCopy.getNumSamples(); }

    // Copies the input onto the output through a copy of its own, since a host may give an output the buffer of
    // either input; a missing input is silence. At most capacity() frames.
    void takeInput (const float* left, const float* right, float* outLeft, float* outRight, uint32_t frames) noexcept;

    // Processes frames start to start + length of the output in place.
    void render (float* outLeft, float* outRight, uint32_t start, uint32_t length) noexcept;

private:
    Orvik& processor;
    const HostParameters& parameters;
    juce::AudioBuffer<float> inputCopy;
    juce::MidiBuffer noMidi;
};
