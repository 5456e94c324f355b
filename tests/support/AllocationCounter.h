#pragma once

// Counts heap allocations made by the current thread while enabled (global operator new is replaced
// in AllocationCounter.cpp for the whole test program).
namespace allocation_counter
{
    void reset();
    void enable (bool shouldCount);
    long count();
}
