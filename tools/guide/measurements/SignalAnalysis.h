#pragma once

#include <cstddef>
#include <vector>

// What the measurements read from the processor's output: levels, spectra, decay and pitch.
namespace signal_analysis
{
    // 20 log10 of an amplitude, or 10 log10 of a power, never below -300 dB.
    double amplitudeDb (double amplitude);
    double powerDb (double power);

    // From `lowest` to at most `highest` Hz, `perOctave` to the octave.
    std::vector<double> logSpacedFrequencies (double lowest, double highest, int perOctave);

    // The magnitude of an impulse response's transfer function at one frequency.
    double magnitudeAt (const std::vector<float>& impulseResponse, double frequency, double sampleRate);

    // The root mean square of samples [start, start + count).
    double rms (const std::vector<float>& samples, std::size_t start, std::size_t count);

    // The long-term average power spectral density (one-sided, full scale 1 per Hz) of the signals:
    // Hann-windowed transforms of fftSize samples overlapping by half, averaged. Bin k is k × sampleRate / fftSize.
    std::vector<double> averagePowerDensity (const std::vector<const std::vector<float>*>& signals, int fftSize, double sampleRate);

    // The density averaged over the bins within a sixth of a tone (1/24 octave) of each frequency, or at the
    // nearest bin where none lies that close.
    std::vector<double> densityAt (const std::vector<double>& density, const std::vector<double>& frequencies,
                                   int fftSize, double sampleRate);

    // The mean power of the two channels in consecutive windows of `windowSize` samples.
    std::vector<double> windowedPower (const std::vector<float>& left, const std::vector<float>& right, std::size_t windowSize);

    // The time in seconds in which the backward-integrated energy of the decay (left and right) falls by 60 dB,
    // from the straight line through its -5 dB and -35 dB points.
    double reverberationTime (const std::vector<float>& left, const std::vector<float>& right, double sampleRate);

    // The frequency of a steady tone near `nominal` Hz, frame by frame: the phase of the signal mixed down by
    // the nominal frequency and averaged over one of its periods, advanced over each frame of `frameSize`
    // samples. Frame i runs from sample start + i × frameSize.
    std::vector<double> toneFrequencyPerFrame (const std::vector<float>& samples, double nominal, double sampleRate,
                                               std::size_t start, std::size_t frameSize);
}
