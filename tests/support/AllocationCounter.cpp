#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    thread_local bool counting = false;
    thread_local long allocations = 0;

    void* allocateOrNull (std::size_t size) noexcept
    {
        if (counting)
            ++allocations;
        return std::malloc (size == 0 ? 1 : size);
    }

    void* allocate (std::size_t size)
    {
        if (void* p = allocateOrNull (size))
            return p;
        throw std::bad_alloc();
    }
}

namespace allocation_counter
{
    void reset() { allocations = 0; }
    void enable (bool shouldCount) { counting = shouldCount; }
    long count() { return allocations; }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
// The nothrow forms too (the standard library's temporary buffers use them, from a plug-in module as well), so
// that every block is taken and given back by the same pair.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
