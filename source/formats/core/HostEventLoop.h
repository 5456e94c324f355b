#pragma once

#include <functional>

// JUCE's message loop on Linux, driven by the host as JUCE's own VST3 client has its host's run loop drive it:
// the host's main thread is JUCE's message thread, the host's timer or idle call dispatches whatever JUCE has
// pending, and a host that can watch file descriptors watches JUCE's (the X connection, the message queue) and
// calls back when one is ready.
//
// Every instance of a module shares one JUCE, so the descriptors are watched by one host at a time, that of the
// earliest instance still alive that offers it.
namespace host_event_loop
{
    // [main thread] Dispatches JUCE's pending messages and the callbacks of its ready descriptors.
    void dispatchPending();

    // A host's way of watching descriptors: watch returns false for one it cannot take.
    struct DescriptorWatcher
    {
        std::function<bool (int fd)> watch;
        std::function<void (int fd)> unwatch;
    };

    // [main thread] The instance (any address that names it) joins those whose host can watch the descriptors.
    void addWatcher (const void* instance, DescriptorWatcher watcher);
    void removeWatcher (const void* instance);

    // [main thread] A host reports a descriptor ready.
    void descriptorReady (int fd);
}
