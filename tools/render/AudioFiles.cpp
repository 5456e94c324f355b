#include "AudioFiles.h"

bool readAudioFile (const juce::File& file, LoadedAudio& audio, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "input file not found: " + file.getFullPathName();
        return false;
    }

    auto stream = file.createInputStream();
    if (stream == nullptr)
    {
        error = "cannot read input file: " + file.getFullPathName();
        return false;
    }

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));
    if (reader == nullptr)
    {
        error = "unsupported audio format (WAV or AIFF expected): " + file.getFullPathName();
        return false;
    }
    if (reader->numChannels < 1 || reader->numChannels > 2)
    {
        error = "unsupported channel count " + juce::String (reader->numChannels) + " (mono or stereo expected): " + file.getFullPathName();
        return false;
    }
    if (reader->sampleRate < 8000.0 || reader->sampleRate > 384000.0 || reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        error = "unsupported sample rate or length: " + file.getFullPathName();
        return false;
    }

    audio.sampleRate = reader->sampleRate;
    audio.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&audio.samples, 0, (int) reader->lengthInSamples, 0, true, true))
    {
        error = "cannot read input file: " + file.getFullPathName();
        return false;
    }
    return true;
}

bool writeWavFile (const juce::File& target, const juce::AudioBuffer<float>& samples, double sampleRate,
                   int bitsPerSample, juce::String& error)
{
    error = "cannot write output file: " + target.getFullPathName();
    if (target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return false;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr)
            return false;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) samples.getNumChannels(),
                                                                              bitsPerSample, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release(); // the writer owns the stream from here on

        if (! writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()))
            return false;
        if (! writer->flush())
            return false;
    }

    // The writer closed the file above; a short file means the disk refused part of it.
    const auto payloadBytes = (juce::int64) samples.getNumSamples() * samples.getNumChannels() * (bitsPerSample / 8);
    if (temporary.getFile().getSize() < payloadBytes)
        return false;

    if (! temporary.overwriteTargetFileWithTemporary())
        return false;

    error.clear();
    return true;
}
