#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

struct LoadedAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

// Reads a mono or stereo WAV or AIFF file. On failure returns false and a one-line reason in error;
// a file that holds less audio than its header declares is a failure, not a shorter or silent read.
bool readAudioFile (const juce::File& file, LoadedAudio& audio, juce::String& error);

// A hidden temporary file beside the target, with a short name of its own: it fits wherever the target's
// name fits, however long that is.
juce::File temporaryFileBeside (const juce::File& target);

// Why a file cannot be written at that path, in the system's words ("Not a directory", "Is a directory",
// "No such file or directory"), or empty when nothing in the way is known before trying.
juce::String reasonCannotWriteAt (const juce::File& target);

// Whether the name ends in ".wav", ".aif" or ".aiff" (any case): the formats writeAudioFile writes.
bool isWritableAudioFileName (const juce::File& file);

// Writes a stereo file in the format its extension names, through a temporary file next to the target,
// which replaces the target only once everything is written. WAV holds 32-bit float samples, or 24-bit
// integers with bitsPerSample 24; AIFF always holds 24-bit integers, since JUCE's AIFF writer has no float.
bool writeAudioFile (const juce::File& target, const juce::AudioBuffer<float>& samples, double sampleRate,
                     int bitsPerSample, juce::String& error);
