#pragma once

#include "ClapAbi.h"
#include "processor/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <vector>

class Orvik;

// The processor's 48 parameters and the host bypass as a CLAP host sees them: ids, infos, values in the
// parameters' own units, texts, and the events that carry changes both ways.
//
// A host's value reaches the processor at once, on whichever thread the host sends it, through the atomic each
// parameter's value is read from; the parameter tree and the editor hear of it later on the main thread, where
// JUCE expects them to. The editor's gestures and values wait in a lock-free queue for the host's next process or
// flush call.
class ClapParameters final : private juce::AudioProcessorParameter::Listener
{
public:
    static constexpr int bypassIndex = ParameterIndex::count;
    static constexpr uint32_t count = ParameterIndex::count + 1;

    // host and hostParams (which may be nullptr) are asked for a flush when the editor changes something while
    // the host is not processing.
    ClapParameters (Orvik& processor, const clap_host_t* host, const clap_host_params_t* hostParams,
                    const std::atomic<bool>& processing);
    ~ClapParameters() override;

    bool info (uint32_t index, clap_param_info_t* info) const;
    bool value (clap_id id, double* value) const;
    bool valueToText (clap_id id, double value, char* text, uint32_t capacity) const;
    bool textToValue (clap_id id, const char* text, double* value) const;

    bool bypassed() const noexcept { return bypass.load() >= 0.5f; }
    void setBypassed (bool bypassed) noexcept { bypass.store (bypassed ? 1.0f : 0.0f); }

    // Applies the parameter events of a list, calling render (start, length) for the samples before each event's
    // time and for the rest of the block. [audio thread, or main thread while inactive]
    template <typename Render>
    void applyEvents (const clap_input_events_t* events, uint32_t frames, Render&& render) noexcept
    {
        uint32_t position = 0;
        const uint32_t eventCount = events != nullptr && events->size != nullptr && events->get != nullptr ? events->size (events) : 0;
        for (uint32_t i = 0; i < eventCount; ++i)
        {
            const auto* header = events->get (events, i);
            if (header == nullptr || header->space_id != CLAP_CORE_EVENT_SPACE_ID || header->type != CLAP_EVENT_PARAM_VALUE
                || header->size < sizeof (clap_event_param_value_t))
                continue;

            const auto time = std::min (header->time, frames);
            if (time > position)
            {
                render (position, time - position);
                position = time;
            }
            applyHostValue (*reinterpret_cast<const clap_event_param_value_t*> (header));
        }
        render (position, frames - position);
    }

    // The editor's changes, in the order it made them; what the host's list cannot take waits for the next call.
    void sendOutgoingChanges (const clap_output_events_t* out) noexcept;

    // True while host values wait to be told to the parameter tree and the editor.
    bool listenersLag() const noexcept { return anyListenerLags.load(); }

    // [main thread] Tells the parameter tree and the editor of the host's values; everything = every parameter,
    // also one whose flag a concurrent event raced past.
    void deliverHostValuesToListeners (bool everything = false);

    // While a restored state sets the parameters, the host hears of none of it as events: it rescans instead.
    void setRestoringState (bool restoring) noexcept { restoringState = restoring; }

private:
    void applyHostValue (const clap_event_param_value_t& event) noexcept;
    int indexOfId (clap_id id) const noexcept;
    clap_id idOf (int index) const noexcept;
    double plainValue (int index, float normalised) const noexcept;
    juce::String identifierOf (int index) const;

    struct OutgoingChange
    {
        uint16_t type = CLAP_EVENT_PARAM_VALUE;
        int index = 0;
        float normalised = 0.0f;
    };

    void parameterValueChanged (int index, float) override;
    void parameterGestureChanged (int index, bool starting) override;
    void queueChange (const OutgoingChange& change);
    bool pushChange (const clap_output_events_t* out, const OutgoingChange& change) noexcept;

    Orvik& processor;
    const clap_host_t* const host;
    const clap_host_params_t* const hostParams;
    const std::atomic<bool>& processing;

    std::vector<juce::RangedAudioParameter*> parameters;
    std::array<std::pair<clap_id, int>, count> sortedIds {};
    std::array<clap_id, count> idsByIndex {};
    std::array<std::atomic<float>, bypassIndex> values {};
    std::array<std::atomic<bool>, bypassIndex> lagging {};
    std::atomic<bool> anyListenerLags { false };
    std::atomic<float> bypass { 0.0f };

    bool hostValueEcho = false;
    bool restoringState = false;
    std::mutex producerLock;
    static constexpr int outgoingCapacity = 1024;
    juce::AbstractFifo outgoing { outgoingCapacity };
    std::array<OutgoingChange, outgoingCapacity> outgoingChanges {};
};
