#include "dsp/Duovox.h"

void DuovoxState::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    for (auto& line : lines)
        line.prepare (sampleRate);
    lfoPhase = 0.0;
}
