#pragma once

#include "ClapAbi.h"

// JUCE's message loop on Linux, driven by the host as JUCE's own VST3 client has its host's run loop drive it:
// the host's main thread is JUCE's message thread, the host's timer dispatches whatever JUCE has pending (the
// way JUCE's LV2 editor does in its idle call), and the host watches JUCE's file descriptors (the X connection,
// the message queue) and calls back when one is ready.
//
// Every instance of the module shares one JUCE, so the descriptors are registered with one host's fd support at
// a time, that of the earliest instance still alive that offers it.
namespace clap_event_loop
{
    // [main thread] Dispatches JUCE's pending messages and the callbacks of its ready descriptors.
    void dispatchPending();

    // [main thread] The instance's host, when it offers fd support, joins those that can watch the descriptors.
    void addHost (const clap_plugin_t* plugin, const clap_host_t* host, const clap_host_posix_fd_support_t* fdSupport);
    void removeHost (const clap_plugin_t* plugin);

    // [main thread] A host reports a descriptor ready.
    void descriptorReady (int fd);
}
