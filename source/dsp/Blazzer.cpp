#include "dsp/Blazzer.h"

void BlazzerState::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    for (int channel = 0; channel < 2; ++channel)
    {
        env[channel] = 0.0f;
        tiltLow[channel] = 0.0f;
        prevIn[channel] = 0.0f;
    }
}

void BlazzerState::forgetCoefficients() noexcept
{
    rateCoefficients.forget();
    biasOutput.forget();
    driveRoot.forget();
}
