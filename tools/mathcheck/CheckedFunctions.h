#pragma once

#include <vector>

// One of our exact functions next to the C library function it must reproduce.
struct CheckedFunction
{
    const char* name;
    const char* description;
    float (*library) (float);
    // Our function over count inputs, the way the plug-in calls it (one call each, or the block form).
    void (*own) (const float* in, float* out, int count);
};

const std::vector<CheckedFunction>& checkedFunctions();
