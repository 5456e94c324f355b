#include "ClapLatency.h"

#include "processor/Orvik.h"

ClapLatency::ClapLatency (Orvik& processorToUse, const clap_host_t* hostToUse) : processor (processorToUse), host (hostToUse)
{
    if (host->get_extension != nullptr)
        if (auto* candidate = static_cast<const clap_host_latency_t*> (host->get_extension (host, CLAP_EXT_LATENCY));
            candidate != nullptr && candidate->changed != nullptr)
            hostLatency = candidate;
    processor.addListener (this);
}

ClapLatency::~ClapLatency()
{
    processor.removeListener (this);
}

uint32_t ClapLatency::present() const noexcept
{
    return (uint32_t) processor.latencyFor (processor.isNonRealtime());
}

uint32_t ClapLatency::get() noexcept
{
    const auto latency = present();
    reported.store (latency);
    return latency;
}

void ClapLatency::activated()
{
    const auto latency = present();
    activeLatency.store (latency);
    active.store (true);
    if (reported.exchange (latency) != latency && hostLatency != nullptr)
        hostLatency->changed (host);
}

void ClapLatency::deactivated() noexcept
{
    active.store (false);
}

void ClapLatency::setRenderingOffline (bool offline)
{
    processor.setNonRealtime (offline);
    requestRestartIfChanged();
}

// The processor reports a new latency through setLatencySamples when its quality is set, on the thread that set it.
void ClapLatency::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    if (details.latencyChanged)
        requestRestartIfChanged();
}

// request_restart is the one host call allowed from any thread.
void ClapLatency::requestRestartIfChanged() noexcept
{
    if (active.load() && present() != activeLatency.load() && host->request_restart != nullptr)
        host->request_restart (host);
}
