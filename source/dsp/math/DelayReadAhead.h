#pragma once

#include "dsp/Primitives.h"

// Reads of a delay line for several samples at once, ahead of those samples' writes. A read that reaches
// back more whole samples than the ones written since the first read of the run returns what a read
// between the writes would have returned, so a module can read a run of samples first (the reads overlap
// in the processor and no read waits on a write) and write the run afterwards.
namespace DelayReadAhead
{
    // The reads of count samples at one delay; count must not exceed the reach's whole samples. Between
    // wraps the two points of each read are neighbours in memory, so each stretch is one plain loop.
    inline void readRun (const DelayLine& line, DelayLine::Reach reach, float* out, int count) noexcept
    {
        const int length = line.length();
        const float* data = line.buffer.data();
        int e = length - reach.whole + line.writePos;
        if (e >= length)
            e -= length;
        for (int n = 0; n < count;)
        {
            if (e == 0)
            {
                out[n] = line.readAhead (reach, n); // the older point lies at the end of the buffer
                ++n;
                e = 1;
                continue;
            }
            const int stretch = std::min (count - n, length - e);
            for (int i = 0; i < stretch; ++i)
                out[n + i] = DelayLine::between (data[e + i], data[e + i - 1], reach.fraction);
            n += stretch;
            e += stretch;
            if (e == length)
                e = 0;
        }
    }

    // The reads of up to count samples at delays[n], as long as sample n reaches back more than n whole
    // samples; returns how many it read, at least one.
    inline int readRun (const DelayLine& line, const float* delays, float* out, int count) noexcept
    {
        for (int n = 0; n < count; ++n)
        {
            const DelayLine::Reach reach = line.reachOf (delays[n]);
            if (reach.whole <= n)
                return n;
            out[n] = line.readAhead (reach, n);
        }
        return count;
    }

    inline void writeRun (DelayLine& line, const float* values, int count) noexcept
    {
        for (int n = 0; n < count; ++n)
            line.write (values[n]);
    }
}
