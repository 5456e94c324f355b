#pragma once

#include "Lv2Ports.h"
#include "Lv2State.h"

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <juce_events/juce_events.h>

#include <array>
#include <memory>
#include <vector>

class HostAudio;
class HostParameters;
class Orvik;

// One instance of the LV2 plug-in: the processor driven by its ports. Each run reads the control ports and applies
// what the host changed since the last run, as any host change is applied (smoothed; a NaN or an infinity keeps the
// last good value), then processes the audio in place on the output ports, in pieces of at most pieceSize frames,
// and reports the latency of the quality setting in the host's present mode (free-wheeling or not) in the latency
// port. The editor reaches the processor through instance-access.
class Lv2Instance final
{
public:
    static constexpr int pieceSize = 4096;

    Lv2Instance (double sampleRate, const LV2_URID_Map* map);
    ~Lv2Instance();

    void connect (uint32_t port, void* data) noexcept;
    void activate();
    void deactivate() noexcept { active = false; }
    void run (uint32_t frames) noexcept;

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    Orvik& processor() { return *orvik; }
    HostParameters& parameters() { return *hostParameters; }

    static const LV2_Descriptor& descriptor();

private:
    void readControlPorts() noexcept;

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const double sampleRate;
    std::unique_ptr<Orvik> orvik;
    std::unique_ptr<HostParameters> hostParameters;
    std::unique_ptr<HostAudio> audio;
    std::unique_ptr<lv2_state::Keys> stateKeys;
    bool active = false;
    bool started = false;

    std::array<const float*, 2> inputs {};
    std::array<float*, 2> outputs {};
    std::array<const float*, ParameterIndex::count> controls {};
    const float* enabledPort = nullptr;
    const float* freeWheelingPort = nullptr;
    float* latencyPort = nullptr;

    // The control values of the last run, bit for bit: a port applies only when the host changes it, so a state
    // restored from a host's project is not overwritten by ports the host never set.
    std::array<float, ParameterIndex::count> lastControls {};
    float lastEnabled = 1.0f;
    float lastFreeWheeling = 0.0f;
};
