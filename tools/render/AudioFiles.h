#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

struct LoadedAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

// Reads a mono or stereo WAV or AIFF file. On failure returns false and a one-line reason in error.
bool readAudioFile (const juce::File& file, LoadedAudio& audio, juce::String& error);

// Writes a stereo WAV file (32-bit float, or 24-bit integer) through a temporary file next to the
// target, which replaces the target only once everything is written.
bool writeWavFile (const juce::File& target, const juce::AudioBuffer<float>& samples, double sampleRate,
                   int bitsPerSample, juce::String& error);
