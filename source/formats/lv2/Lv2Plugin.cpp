#include "Lv2Plugin.h"

#include "Lv2Features.h"

#include "editor/EmbeddedPictures.h"
#include "formats/core/HostAudio.h"
#include "formats/core/HostParameters.h"
#include "processor/Orvik.h"

#include <lv2/state/state.h>

#include <cmath>
#include <cstring>

namespace
{
    bool sameBits (float a, float b) noexcept { return std::memcmp (&a, &b, sizeof (float)) == 0; }

    Lv2Instance* self (LV2_Handle handle) { return static_cast<Lv2Instance*> (handle); }
}

Lv2Instance::Lv2Instance (double rate, const LV2_URID_Map* map) : sampleRate (rate)
{
    // The host's main thread is JUCE's message thread, as in the CLAP entry; the editor's idle calls run its
    // messages there.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    orvik = std::make_unique<Orvik>();
    startDecodingEmbeddedPictures();
    hostParameters = std::make_unique<HostParameters> (*orvik);
    audio = std::make_unique<HostAudio> (*orvik, *hostParameters);
    audio->prepare (pieceSize);
    if (map != nullptr)
        stateKeys = std::make_unique<lv2_state::Keys> (*map);

    for (int index = 0; index < ParameterIndex::count; ++index)
        lastControls[(size_t) index] = (float) hostParameters->defaultOf (index);

    // Prepared when the host activates the instance.
    orvik->setRateAndBufferSizeDetails (sampleRate, pieceSize);
}

Lv2Instance::~Lv2Instance()
{
    audio.reset();
    hostParameters.reset();
    orvik.reset();
}

void Lv2Instance::connect (uint32_t port, void* data) noexcept
{
    if (lv2_ports::isParameter (port))
        controls[(size_t) lv2_ports::parameterIndexOf (port)] = static_cast<const float*> (data);
    else if (port == lv2_ports::audioInputLeft || port == lv2_ports::audioInputRight)
        inputs[port - lv2_ports::audioInputLeft] = static_cast<const float*> (data);
    else if (port == lv2_ports::audioOutputLeft || port == lv2_ports::audioOutputRight)
        outputs[port - lv2_ports::audioOutputLeft] = static_cast<float*> (data);
    else if (port == lv2_ports::enabled)
        enabledPort = static_cast<const float*> (data);
    else if (port == lv2_ports::freeWheeling)
        freeWheelingPort = static_cast<const float*> (data);
    else if (port == lv2_ports::latency)
        latencyPort = static_cast<float*> (data);
}

// A fresh start, as a DAW's restart of the audio engine: every delay line, filter and envelope cleared.
void Lv2Instance::activate()
{
    orvik->prepareToPlay (sampleRate, pieceSize);
    active = true;
    started = false;
}

void Lv2Instance::readControlPorts() noexcept
{
    for (size_t index = 0; index < controls.size(); ++index)
    {
        if (controls[index] == nullptr)
            continue;
        const float value = *controls[index];
        if (sameBits (value, lastControls[index]))
            continue;
        lastControls[index] = value;
        // The editor's own values come back through the port while it drags: the parameter already has them.
        if (! hostParameters->editorGestureActive ((int) index))
            hostParameters->applyHostValue ((int) index, value);
    }

    if (enabledPort != nullptr && ! sameBits (*enabledPort, lastEnabled))
    {
        lastEnabled = *enabledPort;
        if (std::isfinite (lastEnabled))
            hostParameters->setBypassed (lastEnabled < 0.5f);
    }
    if (freeWheelingPort != nullptr && ! sameBits (*freeWheelingPort, lastFreeWheeling))
    {
        lastFreeWheeling = *freeWheelingPort;
        if (std::isfinite (lastFreeWheeling))
            orvik->setNonRealtime (lastFreeWheeling >= 0.5f);
    }
}

void Lv2Instance::run (uint32_t frames) noexcept
{
    if (! active || outputs[0] == nullptr || outputs[1] == nullptr)
        return;
    readControlPorts();
    // The host reads the latency from its port after the run; setLatencySamples, which takes a lock, has no place
    // here.
    if (latencyPort != nullptr)
        *latencyPort = (float) orvik->latencyFor (orvik->isNonRealtime());
    // The values the host set before the first run hold from its first sample, as a VST3 host's values set
    // before processing starts.
    if (! started)
    {
        orvik->startFromCurrentValues();
        started = true;
    }

    // A host that leaves the second input unconnected (it is optional) has a mono source: it goes to both
    // channels, which is the mono-in processing.
    const float* inLeft = inputs[0];
    const float* inRight = inputs[1] != nullptr ? inputs[1] : inputs[0];
    for (uint32_t start = 0; start < frames; start += pieceSize)
    {
        const auto length = std::min<uint32_t> (pieceSize, frames - start);
        audio->takeInput (inLeft != nullptr ? inLeft + start : nullptr, inRight != nullptr ? inRight + start : nullptr,
                          outputs[0] + start, outputs[1] + start, length);
        audio->render (outputs[0] + start, outputs[1] + start, 0, length);
    }
}

LV2_State_Status Lv2Instance::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (stateKeys == nullptr || store == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;
    return lv2_state::save (*orvik, *hostParameters, *stateKeys, store, handle);
}

LV2_State_Status Lv2Instance::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (stateKeys == nullptr || retrieve == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;
    return lv2_state::restore (*orvik, *hostParameters, *stateKeys, retrieve, handle);
}

const LV2_Descriptor& Lv2Instance::descriptor()
{
    static const LV2_Descriptor instance {
        JucePlugin_LV2URI,
        [] (const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) -> LV2_Handle {
            if (! (rate >= 1.0 && rate <= 1.0e6))
                return nullptr;
            return new Lv2Instance (rate, findLv2Feature<const LV2_URID_Map> (features, LV2_URID__map));
        },
        [] (LV2_Handle handle, uint32_t port, void* data) { self (handle)->connect (port, data); },
        [] (LV2_Handle handle) { self (handle)->activate(); },
        [] (LV2_Handle handle, uint32_t frames) { self (handle)->run (frames); },
        [] (LV2_Handle handle) { self (handle)->deactivate(); },
        [] (LV2_Handle handle) { delete self (handle); },
        [] (const char* uri) -> const void* {
            static const LV2_State_Interface state {
                [] (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle stateHandle, uint32_t,
                    const LV2_Feature* const*) { return self (handle)->save (store, stateHandle); },
                [] (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle stateHandle, uint32_t,
                    const LV2_Feature* const*) { return self (handle)->restore (retrieve, stateHandle); }
            };
            return uri != nullptr && std::strcmp (uri, LV2_STATE__interface) == 0 ? &state : nullptr;
        }
    };
    return instance;
}
