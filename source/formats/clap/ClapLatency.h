#pragma once

#include "ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class Orvik;

// The latency a CLAP host compensates: HQ's, for the quality setting and the host's render mode, or none. A host
// takes a plug-in's latency when it activates it, so a change while the plug-in is active (the quality chosen in
// the editor, a state loaded, the render mode switched) asks the host for a restart, and at activation the host's
// latency extension hears of any latency other than the one it last had.
class ClapLatency final : private juce::AudioProcessorListener
{
public:
    ClapLatency (Orvik& processor, const clap_host_t* host);
    ~ClapLatency() override;

    // [main thread] The latency of the present setting and render mode, as the host is told it.
    uint32_t get() noexcept;

    // [main thread] Called from the plug-in's activate once the processor is prepared, and from its deactivate.
    void activated();
    void deactivated() noexcept;

    // [main thread] The host's render mode: offline renders run "HQ when rendering" as HQ.
    void setRenderingOffline (bool offline);

private:
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    uint32_t present() const noexcept;
    void requestRestartIfChanged() noexcept;

    Orvik& processor;
    const clap_host_t* const host;
    const clap_host_latency_t* hostLatency = nullptr;
    std::atomic<bool> active { false };
    std::atomic<uint32_t> activeLatency { 0 };  // what the host compensates while the plug-in is active
    std::atomic<uint32_t> reported { 0 };       // what the host last heard
};
