#include "AudioFiles.h"

#include <cerrno>
#include <cstring>

namespace
{
    // Passes reads through and notes any that come up short. JUCE's readers fill what a file lacks with
    // silence, so this is how a file cut off inside its audio data shows.
    class ShortReadDetector : public juce::InputStream
    {
    public:
        explicit ShortReadDetector (std::unique_ptr<juce::InputStream> sourceToUse) : source (std::move (sourceToUse)) {}

        bool cameUpShort = false;

        int read (void* destination, int bytes) override
        {
            const auto bytesRead = source->read (destination, bytes);
            cameUpShort = cameUpShort || bytesRead < bytes;
            return bytesRead;
        }
        juce::int64 getTotalLength() override { return source->getTotalLength(); }
        bool isExhausted() override { return source->isExhausted(); }
        juce::int64 getPosition() override { return source->getPosition(); }
        bool setPosition (juce::int64 position) override { return source->setPosition (position); }

    private:
        std::unique_ptr<juce::InputStream> source;
    };

    // The frame count an AIFF file's COMM chunk declares, or -1 for any other file. JUCE's reader quietly
    // shortens the file to what its sound data chunk holds when that is less.
    juce::int64 declaredAiffFrames (juce::InputStream& in)
    {
        if (in.readInt() != (int) juce::ByteOrder::littleEndianInt ("FORM"))
            return -1;
        in.setPosition (12);
        while (in.getPosition() + 8 <= in.getTotalLength())
        {
            const auto type = in.readInt();
            const auto length = (juce::uint32) in.readIntBigEndian();
            if (type == (int) juce::ByteOrder::littleEndianInt ("COMM"))
            {
                in.skipNextBytes (2); // channel count
                return (juce::uint32) in.readIntBigEndian();
            }
            in.setPosition (in.getPosition() + length + (length & 1));
        }
        return -1;
    }

    // JUCE's WAV writer gives float samples a bare 16-byte format chunk, which readers warn about; this
    // writes the complete form: an 18-byte format chunk (with cbSize 0) and a fact chunk with the frame count.
    bool writeFloatWav (juce::OutputStream& out, const juce::AudioBuffer<float>& samples, double sampleRate)
    {
        const int channels = samples.getNumChannels();
        const int frames = samples.getNumSamples();
        const auto dataBytes = (juce::uint32) frames * (juce::uint32) channels * 4;
        auto chunkHeader = [&out] (const char* name, juce::uint32 size) { return out.write (name, 4) && out.writeInt ((int) size); };

        bool ok = chunkHeader ("RIFF", 4 + (8 + 18) + (8 + 4) + 8 + dataBytes) && out.write ("WAVE", 4)
               && chunkHeader ("fmt ", 18) && out.writeShort (3) && out.writeShort ((short) channels)
               && out.writeInt ((int) sampleRate) && out.writeInt ((int) sampleRate * channels * 4)
               && out.writeShort ((short) (channels * 4)) && out.writeShort (32) && out.writeShort (0)
               && chunkHeader ("fact", 4) && out.writeInt (frames)
               && chunkHeader ("data", dataBytes);
        for (int n = 0; ok && n < frames; ++n)
            for (int channel = 0; ok && channel < channels; ++channel)
                ok = out.writeFloat (samples.getSample (channel, n));
        return ok;
    }
}

juce::File temporaryFileBeside (const juce::File& target)
{
    return target.getSiblingFile ("." + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".tmp");
}

juce::String reasonCannotWriteAt (const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    if (target.isDirectory())
        return std::strerror (EISDIR);
    if (folder.existsAsFile())
        return std::strerror (ENOTDIR);
    if (! folder.isDirectory())
        return std::strerror (ENOENT);
    return {};
}

bool readAudioFile (const juce::File& file, LoadedAudio& audio, juce::String& error)
{
    if (file.isDirectory())
    {
        error = "input is a directory, not an audio file: " + file.getFullPathName();
        return false;
    }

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

    auto* detector = new ShortReadDetector (std::move (stream));
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::unique_ptr<juce::InputStream> (detector)));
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

    // A header promising more than the whole file holds is refused before any memory is set aside for it.
    const auto cutShort = "input file holds less audio than its header declares (cut off?): " + file.getFullPathName();
    const auto declaredBytes = reader->lengthInSamples * reader->numChannels * (reader->bitsPerSample / 8);
    auto headerStream = file.createInputStream();
    if (declaredBytes > file.getSize() || headerStream == nullptr || declaredAiffFrames (*headerStream) > reader->lengthInSamples)
    {
        error = cutShort;
        return false;
    }

    detector->cameUpShort = false;
    audio.sampleRate = reader->sampleRate;
    audio.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&audio.samples, 0, (int) reader->lengthInSamples, 0, true, true))
    {
        error = "cannot read input file: " + file.getFullPathName();
        return false;
    }
    if (detector->cameUpShort)
    {
        error = cutShort;
        return false;
    }
    return true;
}

bool isWritableAudioFileName (const juce::File& file)
{
    return file.hasFileExtension ("wav;aif;aiff");
}

bool writeAudioFile (const juce::File& target, const juce::AudioBuffer<float>& samples, double sampleRate,
                     int bitsPerSample, juce::String& error)
{
    const bool aiff = target.hasFileExtension ("aif;aiff");
    if (aiff)
        bitsPerSample = 24;

    // RIFF and AIFF chunk sizes are 32-bit.
    const auto payloadBytes = (juce::int64) samples.getNumSamples() * samples.getNumChannels() * (bitsPerSample / 8);
    if (payloadBytes > 0xfff00000LL)
    {
        error = "output too long for a " + juce::String (aiff ? "AIFF" : "WAV") + " file: " + target.getFullPathName();
        return false;
    }

    error = "cannot write output file: " + target.getFullPathName();
    if (! isWritableAudioFileName (target))
        return false;
    if (const auto reason = reasonCannotWriteAt (target); reason.isNotEmpty())
    {
        error << " (" << reason << ")";
        return false;
    }

    juce::TemporaryFile temporary (target, temporaryFileBeside (target));
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
        if (stream->failedToOpen())
        {
            error << " (" << stream->getStatus().getErrorMessage() << ")";
            return false;
        }

        if (! aiff && bitsPerSample == 32)
        {
            if (! writeFloatWav (*stream, samples, sampleRate))
                return false;
            stream->flush();
            if (stream->getStatus().failed())
                return false;
        }
        else
        {
            std::unique_ptr<juce::AudioFormat> format;
            if (aiff)
                format = std::make_unique<juce::AiffAudioFormat>();
            else
                format = std::make_unique<juce::WavAudioFormat>();
            std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate, (unsigned int) samples.getNumChannels(),
                                                                                      bitsPerSample, {}, 0));
            if (writer == nullptr)
                return false;
            stream.release(); // the writer owns the stream, and completes the header when it closes

            if (! writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()))
                return false;
        }
    }

    // Every stream is closed above; a short file means the disk refused part of it.
    if (temporary.getFile().getSize() < payloadBytes)
        return false;

    if (! temporary.overwriteTargetFileWithTemporary())
        return false;

    error.clear();
    return true;
}
