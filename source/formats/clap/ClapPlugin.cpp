#include "ClapPlugin.h"

#include "ClapEditorWindow.h"
#include "ClapEventLoop.h"
#include "ClapParameterIds.h"
#include "ClapStateBlock.h"
#include "editor/EmbeddedPictures.h"
#include "presets/PresetDocument.h"
#include "processor/NumberText.h"
#include "processor/Orvik.h"
#include "processor/Parameters.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace orvik_clap
{
namespace
{
    const char* const features[] { "audio-effect", "stereo", "distortion", "reverb", nullptr };

    constexpr int bypassIndex = ParameterIndex::count;
    constexpr int clapParameterCount = ParameterIndex::count + 1;

    // Module of each parameter for the host's tree: the editor's column, or MASTER for the master section.
    juce::String moduleOf (int index)
    {
        if (index < ParameterIndex::onSwitch (moduleCount))
            return moduleNames[index / ParameterIndex::parametersPerModule];
        if (index == ParameterIndex::texture)
            return moduleNames[noise];
        if (index == ParameterIndex::shaper)
            return moduleNames[punchforge];
        if (index == bypassIndex)
            return {};
        return "MASTER";
    }

    void copyText (char* destination, size_t capacity, const juce::String& text)
    {
        if (capacity == 0)
            return;
        const auto* utf8 = text.toRawUTF8();
        auto length = std::min (std::strlen (utf8), capacity - 1);
        // Never cut a UTF-8 sequence in two.
        while (length > 0 && length < std::strlen (utf8) && (static_cast<unsigned char> (utf8[length]) & 0xc0) == 0x80)
            --length;
        std::memcpy (destination, utf8, length);
        destination[length] = 0;
    }

    // A text a host hands in is read only when it starts with what the parameter's own reader understands: a
    // number for a knob or a switch, a word for a switch, one of the names for a choice.
    bool startsWithNumber (const juce::String& text)
    {
        const auto trimmed = text.trimStart();
        auto c = trimmed[0];
        int i = 0;
        if (c == '+' || c == '-')
            c = trimmed[++i];
        if (c == '.')
            c = trimmed[++i];
        return c >= '0' && c <= '9';
    }

    // Changes the editor makes, on their way from the message thread to the host's next process or flush.
    struct OutgoingChange
    {
        uint16_t type = CLAP_EVENT_PARAM_VALUE;
        int index = 0;
        float normalised = 0.0f;
    };

    class Instance final : private juce::AudioProcessorParameter::Listener
    {
    public:
        explicit Instance (const clap_host_t* hostToUse) : host (hostToUse)
        {
            plugin.desc = &descriptor;
            plugin.plugin_data = this;
            plugin.init = [] (const clap_plugin_t* p) { return self (p)->init(); };
            plugin.destroy = [] (const clap_plugin_t* p) { delete self (p); };
            plugin.activate = [] (const clap_plugin_t* p, double rate, uint32_t minFrames, uint32_t maxFrames) {
                return self (p)->activate (rate, minFrames, maxFrames);
            };
            plugin.deactivate = [] (const clap_plugin_t* p) { self (p)->deactivate(); };
            plugin.start_processing = [] (const clap_plugin_t* p) { return self (p)->startProcessing(); };
            plugin.stop_processing = [] (const clap_plugin_t* p) { self (p)->processing.store (false); };
            plugin.reset = [] (const clap_plugin_t* p) { self (p)->reset(); };
            plugin.process = [] (const clap_plugin_t* p, const clap_process_t* process) { return self (p)->process (process); };
            plugin.get_extension = [] (const clap_plugin_t* p, const char* id) { return self (p)->extension (id); };
            plugin.on_main_thread = [] (const clap_plugin_t* p) { self (p)->deliverHostValuesToListeners(); };
        }

        ~Instance() override
        {
            if (! initialised)
                return;
            destroyEditor();
            if (timerId != CLAP_INVALID_ID)
                hostTimers->unregister_timer (host, timerId);
            clap_event_loop::removeHost (&plugin);
            for (auto* parameter : parameters)
                parameter->removeListener (this);
            processor.reset();
            juceInitialiser.reset();
        }

        const clap_plugin_t* clapPlugin() const { return &plugin; }

    private:
        static Instance* self (const clap_plugin_t* p) { return static_cast<Instance*> (p->plugin_data); }

        template <typename Extension>
        const Extension* hostExtension (const char* id) const
        {
            return host->get_extension != nullptr ? static_cast<const Extension*> (host->get_extension (host, id)) : nullptr;
        }

        bool isMainThread() const { return threadCheck == nullptr || threadCheck->is_main_thread (host); }
        bool isAudioThread() const { return threadCheck == nullptr || threadCheck->is_audio_thread (host); }

        bool init()
        {
            if (initialised)
                return false;

            if (auto* check = hostExtension<clap_host_thread_check_t> (CLAP_EXT_THREAD_CHECK);
                check != nullptr && check->is_main_thread != nullptr && check->is_audio_thread != nullptr)
                threadCheck = check;
            if (! isMainThread())
                return false;

            if (auto* params = hostExtension<clap_host_params_t> (CLAP_EXT_PARAMS);
                params != nullptr && params->rescan != nullptr && params->request_flush != nullptr)
                hostParams = params;
            if (auto* timers = hostExtension<clap_host_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
                timers != nullptr && timers->register_timer != nullptr && timers->unregister_timer != nullptr)
                hostTimers = timers;
            if (auto* gui = hostExtension<clap_host_gui_t> (CLAP_EXT_GUI); gui != nullptr && gui->request_resize != nullptr)
                hostGui = gui;

            // The host's main thread is JUCE's message thread from here on.
            juceInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

            processor = std::make_unique<Orvik>();
            startDecodingEmbeddedPictures();
            processor->setRateAndBufferSizeDetails (processor->sampleRate, 512);

            for (auto* parameter : processor->getParameters())
                parameters.push_back (dynamic_cast<juce::RangedAudioParameter*> (parameter));
            jassert (parameters.size() == (size_t) ParameterIndex::count);

            // The processor reads each parameter's value from these, which a host's event sets at its sample,
            // and every other change (editor, preset, state) through the listener. Each starts as the parameter
            // tree's own value.
            for (size_t index = 0; index < parameters.size(); ++index)
            {
                values[index].store (processor->rawParameterValues[index]->load());
                processor->rawParameterValues[index] = &values[index];
                parameters[index]->addListener (this);
            }

            for (int index = 0; index < clapParameterCount; ++index)
                sortedIds[(size_t) index] = { clapParameterId (identifierOf (index).toStdString()), index };
            std::sort (sortedIds.begin(), sortedIds.end());

            if (hostTimers != nullptr && ! hostTimers->register_timer (host, 16, &timerId))
                timerId = CLAP_INVALID_ID;
            clap_event_loop::addHost (&plugin, host, hostExtension<clap_host_posix_fd_support_t> (CLAP_EXT_POSIX_FD_SUPPORT));

            initialised = true;
            return true;
        }

        juce::String identifierOf (int index) const
        {
            if (index == bypassIndex)
                return clapBypassIdentifier;
            return parameters[(size_t) index]->getParameterID();
        }

        bool activate (double rate, uint32_t, uint32_t maxFrames)
        {
            if (! initialised || active || ! isMainThread() || ! (rate >= 1.0 && rate <= 1.0e6) || maxFrames == 0
                || maxFrames > (uint32_t) std::numeric_limits<int>::max())
                return false;
            processor->setRateAndBufferSizeDetails (rate, (int) maxFrames);
            processor->prepareToPlay (rate, (int) maxFrames);
            active = true;
            return true;
        }

        void deactivate()
        {
            if (! active || ! isMainThread())
                return;
            processing.store (false);
            active = false;
            processor->releaseResources();
        }

        bool startProcessing()
        {
            if (! active)
                return false;
            processing.store (true);
            return true;
        }

        // Clears every module's delay lines, filters and envelopes, keeping the parameters; on the audio
        // thread, so nothing is prepared or allocated anew.
        void reset() noexcept
        {
            if (! active)
                return;
            auto& p = *processor;
            p.duovox.clearSignalState();
            p.noise.clearSignalState();
            p.drifter.clearSignalState();
            p.foggo.clearSignalState();
            p.punchforge.clearSignalState();
            p.bitgnaw.clearSignalState();
            p.blazzer.clearSignalState();
            p.tonusLowLeft = 0.0f;
            p.tonusLowRight = 0.0f;
        }

        int indexOfId (clap_id id) const
        {
            const auto found = std::lower_bound (sortedIds.begin(), sortedIds.end(), std::pair<clap_id, int> { id, -1 });
            return found != sortedIds.end() && found->first == id ? found->second : -1;
        }

        // A host's value for one parameter, as JUCE's VST3 client applies one: nothing when it is the value the
        // parameter already has. Unknown ids and values that are not numbers are ignored.
        void applyHostValue (const clap_event_param_value_t& event) noexcept
        {
            const int index = indexOfId (event.param_id);
            if (index < 0 || ! std::isfinite (event.value))
                return;

            if (index == bypassIndex)
            {
                bypass.store (event.value >= 0.5 ? 1.0f : 0.0f);
                return;
            }

            auto& parameter = *parameters[(size_t) index];
            const float normalised = parameter.convertTo0to1 ((float) juce::jlimit (-1.0e30, 1.0e30, event.value));
            if (parameter.getValue() == normalised)
                return;
            parameter.setValue (normalised);
            values[(size_t) index].store (parameter.convertFrom0to1 (parameter.getValue()));
            processor->noteParameterValuesChanged();
            listenersLag[(size_t) index].store (true);
            anyListenerLags.store (true);
        }

        // Applies the parameter events of a list, calling render for the samples before each event's time.
        template <typename Render>
        void applyEvents (const clap_input_events_t* events, uint32_t frames, Render&& render) noexcept
        {
            uint32_t position = 0;
            const uint32_t count = events != nullptr && events->size != nullptr && events->get != nullptr ? events->size (events) : 0;
            for (uint32_t i = 0; i < count; ++i)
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

        // Parameter changes apply at their sample: the block is processed in pieces split at the events' times,
        // each piece with the values that hold over it.
        clap_process_status process (const clap_process_t* process) noexcept
        {
            if (! active || process == nullptr || ! isAudioThread())
                return CLAP_PROCESS_ERROR;

            const auto frames = process->frames_count;
            if (process->audio_outputs_count < 1 || process->audio_outputs == nullptr)
                return CLAP_PROCESS_ERROR;
            const auto& output = process->audio_outputs[0];
            if (output.data32 == nullptr || output.channel_count < 2 || output.data32[0] == nullptr || output.data32[1] == nullptr
                || frames > (uint32_t) processor->getBlockSize())
                return CLAP_PROCESS_ERROR;

            float* const channels[2] { output.data32[0], output.data32[1] };
            const float* inputs[2] { nullptr, nullptr };
            if (process->audio_inputs_count >= 1 && process->audio_inputs != nullptr && process->audio_inputs[0].data32 != nullptr
                && process->audio_inputs[0].channel_count >= 1)
            {
                const auto& input = process->audio_inputs[0];
                inputs[0] = input.data32[0];
                inputs[1] = input.channel_count >= 2 && ! monoInput ? input.data32[1] : input.data32[0];
            }

            // The processor works in place on the output, as in JUCE's VST3 client.
            for (int channel = 0; channel < 2; ++channel)
            {
                if (inputs[channel] == nullptr)
                    std::fill (channels[channel], channels[channel] + frames, 0.0f);
                else if (inputs[channel] != channels[channel])
                    std::memmove (channels[channel], inputs[channel], frames * sizeof (float));
            }

            applyEvents (process->in_events, frames, [this, &channels] (uint32_t start, uint32_t length) {
                if (length == 0)
                    return;
                juce::AudioBuffer<float> piece (channels, 2, (int) start, (int) length);
                if (bypass.load() >= 0.5f)
                    processor->processBlockBypassed (piece, noMidi);
                else
                    processor->processBlock (piece, noMidi);
            });

            sendOutgoingChanges (process->out_events);
            if (anyListenerLags.load())
                host->request_callback (host);
            return CLAP_PROCESS_CONTINUE;
        }

        // [active: audio thread, not processing; inactive: main thread]
        void flush (const clap_input_events_t* in, const clap_output_events_t* out) noexcept
        {
            if (! initialised)
                return;
            applyEvents (in, 0, [] (uint32_t, uint32_t) {});
            sendOutgoingChanges (out);
            if (! active && isMainThread())
                deliverHostValuesToListeners();
            else if (anyListenerLags.load())
                host->request_callback (host);
        }

        // The parameters' other listeners (the parameter tree, the editor) hear of the host's values here, on the
        // main thread, where they expect to.
        void deliverHostValuesToListeners()
        {
            if (! initialised || ! anyListenerLags.exchange (false))
                return;
            const juce::ScopedValueSetter<bool> quiet (hostValueEcho, true);
            for (size_t index = 0; index < parameters.size(); ++index)
                if (listenersLag[index].exchange (false))
                    parameters[index]->sendValueChangedMessageToListeners (parameters[index]->getValue());
        }

        void parameterValueChanged (int index, float) override
        {
            auto& parameter = *parameters[(size_t) index];
            values[(size_t) index].store (parameter.convertFrom0to1 (parameter.getValue()));
            processor->noteParameterValuesChanged();
            if (! hostValueEcho && ! restoringState)
                queueChange ({ CLAP_EVENT_PARAM_VALUE, index, parameter.getValue() });
        }

        void parameterGestureChanged (int index, bool starting) override
        {
            if (! restoringState)
                queueChange ({ starting ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END, index, 0.0f });
        }

        void queueChange (const OutgoingChange& change)
        {
            {
                const std::lock_guard<std::mutex> lock (producerLock);
                const auto scope = outgoing.write (1);
                if (scope.blockSize1 > 0)
                    outgoingChanges[(size_t) scope.startIndex1] = change;
            }
            if (! processing.load() && hostParams != nullptr)
                hostParams->request_flush (host);
        }

        // The editor's changes, in the order it made them; what the host's list cannot take waits for the next call.
        void sendOutgoingChanges (const clap_output_events_t* out) noexcept
        {
            if (out == nullptr || out->try_push == nullptr)
                return;
            for (;;)
            {
                int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
                outgoing.prepareToRead (1, start1, size1, start2, size2);
                if (size1 == 0 || ! pushChange (out, outgoingChanges[(size_t) start1]))
                    return;
                outgoing.finishedRead (1);
            }
        }

        bool pushChange (const clap_output_events_t* out, const OutgoingChange& change) noexcept
        {
            const auto id = idOf (change.index);
            if (change.type == CLAP_EVENT_PARAM_VALUE)
            {
                clap_event_param_value_t event {};
                event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, CLAP_EVENT_IS_LIVE };
                event.param_id = id;
                event.note_id = -1;
                event.port_index = -1;
                event.channel = -1;
                event.key = -1;
                event.value = plainValue (change.index, change.normalised);
                return out->try_push (out, &event.header);
            }
            clap_event_param_gesture_t event {};
            event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, change.type, CLAP_EVENT_IS_LIVE };
            event.param_id = id;
            return out->try_push (out, &event.header);
        }

        clap_id idOf (int index) const noexcept
        {
            for (const auto& entry : sortedIds)
                if (entry.second == index)
                    return entry.first;
            return CLAP_INVALID_ID;
        }

        // The host sees each parameter in its own units: a knob's real value, a switch's 0 or 1, a choice's index.
        double plainValue (int index, float normalised) const noexcept
        {
            if (index == bypassIndex || dynamic_cast<const SwitchParameter*> (parameters[(size_t) index]) != nullptr)
                return normalised >= 0.5f ? 1.0 : 0.0;
            return parameters[(size_t) index]->convertFrom0to1 (normalised);
        }

        // Extensions.
        const void* extension (const char* id)
        {
            if (id == nullptr)
                return nullptr;
            static const clap_plugin_audio_ports_t audioPorts {
                [] (const clap_plugin_t*, bool) -> uint32_t { return 1; },
                [] (const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info) {
                    return self (p)->audioPort (index, isInput, info);
                }
            };
            static const clap_plugin_audio_ports_config_t audioPortsConfig {
                [] (const clap_plugin_t*) -> uint32_t { return 2; },
                [] (const clap_plugin_t*, uint32_t index, clap_audio_ports_config_t* config) { return portConfig (index, config); },
                [] (const clap_plugin_t* p, clap_id config) { return self (p)->selectPortConfig (config); }
            };
            static const clap_plugin_params_t params {
                [] (const clap_plugin_t* p) -> uint32_t { return self (p)->initialised ? (uint32_t) clapParameterCount : 0; },
                [] (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info) { return self (p)->parameterInfo (index, info); },
                [] (const clap_plugin_t* p, clap_id parameterId, double* value) { return self (p)->parameterValue (parameterId, value); },
                [] (const clap_plugin_t* p, clap_id parameterId, double value, char* text, uint32_t capacity) {
                    return self (p)->valueToText (parameterId, value, text, capacity);
                },
                [] (const clap_plugin_t* p, clap_id parameterId, const char* text, double* value) { return self (p)->textToValue (parameterId, text, value); },
                [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out) { self (p)->flush (in, out); }
            };
            static const clap_plugin_state_t state {
                [] (const clap_plugin_t* p, const clap_ostream_t* stream) { return self (p)->saveState (stream); },
                [] (const clap_plugin_t* p, const clap_istream_t* stream) { return self (p)->loadState (stream); }
            };
            static const clap_plugin_latency_t latency {
                [] (const clap_plugin_t* p) -> uint32_t { return self (p)->initialised ? (uint32_t) std::max (0, self (p)->processor->getLatencySamples()) : 0; }
            };
            static const clap_plugin_tail_t tail {
                [] (const clap_plugin_t* p) -> uint32_t { return self (p)->tailSamples(); }
            };
            static const clap_plugin_render_t render {
                [] (const clap_plugin_t*) { return false; },
                [] (const clap_plugin_t* p, clap_plugin_render_mode mode) { return self (p)->setRenderMode (mode); }
            };
            static const clap_plugin_gui_t gui {
                [] (const clap_plugin_t*, const char* api, bool floating) { return isOurWindowApi (api) && ! floating; },
                [] (const clap_plugin_t*, const char** api, bool* floating) {
                    if (api == nullptr || floating == nullptr)
                        return false;
                    *api = windowApi;
                    *floating = false;
                    return true;
                },
                [] (const clap_plugin_t* p, const char* api, bool floating) { return self (p)->createEditor (api, floating); },
                [] (const clap_plugin_t* p) { self (p)->destroyEditor(); },
                [] (const clap_plugin_t* p, double newScale) { return self (p)->setEditorScale (newScale); },
                [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height) { return self (p)->editorSize (width, height); },
                [] (const clap_plugin_t*) { return false; },
                [] (const clap_plugin_t*, clap_gui_resize_hints_t*) { return false; },
                [] (const clap_plugin_t*, uint32_t*, uint32_t*) { return false; },
                [] (const clap_plugin_t* p, uint32_t width, uint32_t height) {
                    uint32_t currentWidth = 0, currentHeight = 0;
                    return self (p)->editorSize (&currentWidth, &currentHeight) && width == currentWidth && height == currentHeight;
                },
                [] (const clap_plugin_t* p, const clap_window_t* window) { return self (p)->attachEditor (window); },
                [] (const clap_plugin_t*, const clap_window_t*) { return false; },
                [] (const clap_plugin_t*, const char*) {},
                [] (const clap_plugin_t* p) { return self (p)->showEditor (true); },
                [] (const clap_plugin_t* p) { return self (p)->showEditor (false); }
            };
            static const clap_plugin_timer_support_t timerSupport {
                [] (const clap_plugin_t* p, clap_id timer) {
                    if (self (p)->initialised && timer == self (p)->timerId)
                        clap_event_loop::dispatchPending();
                }
            };
            static const clap_plugin_posix_fd_support_t fdSupport {
                [] (const clap_plugin_t* p, int fd, clap_posix_fd_flags_t) {
                    if (self (p)->initialised)
                        clap_event_loop::descriptorReady (fd);
                }
            };

            const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };
            if (is (CLAP_EXT_AUDIO_PORTS)) return &audioPorts;
            if (is (CLAP_EXT_AUDIO_PORTS_CONFIG)) return &audioPortsConfig;
            if (is (CLAP_EXT_PARAMS)) return &params;
            if (is (CLAP_EXT_STATE)) return &state;
            if (is (CLAP_EXT_LATENCY)) return &latency;
            if (is (CLAP_EXT_TAIL)) return &tail;
            if (is (CLAP_EXT_RENDER)) return &render;
            if (is (CLAP_EXT_GUI)) return &gui;
           #if JUCE_LINUX
            if (is (CLAP_EXT_TIMER_SUPPORT)) return &timerSupport;
            if (is (CLAP_EXT_POSIX_FD_SUPPORT)) return &fdSupport;
           #else
            juce::ignoreUnused (timerSupport, fdSupport);
           #endif
            return nullptr;
        }

        // Audio ports: one main input, stereo (or mono when the host chose that configuration), one main stereo output.
        bool audioPort (uint32_t index, bool isInput, clap_audio_port_info_t* info) const
        {
            if (index != 0 || info == nullptr || ! isMainThread())
                return false;
            *info = {};
            info->id = 0;
            copyText (info->name, CLAP_NAME_SIZE, isInput ? "Input" : "Output");
            info->flags = CLAP_AUDIO_PORT_IS_MAIN;
            const bool mono = isInput && monoInput;
            info->channel_count = mono ? 1 : 2;
            info->port_type = mono ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
            info->in_place_pair = 0;
            return true;
        }

        static bool portConfig (uint32_t index, clap_audio_ports_config_t* config)
        {
            if (index > 1 || config == nullptr)
                return false;
            *config = {};
            config->id = index;
            copyText (config->name, CLAP_NAME_SIZE, index == 0 ? "Stereo" : "Mono to stereo");
            config->input_port_count = 1;
            config->output_port_count = 1;
            config->has_main_input = true;
            config->main_input_channel_count = index == 0 ? 2 : 1;
            config->main_input_port_type = index == 0 ? CLAP_PORT_STEREO : CLAP_PORT_MONO;
            config->has_main_output = true;
            config->main_output_channel_count = 2;
            config->main_output_port_type = CLAP_PORT_STEREO;
            return true;
        }

        // The same layouts the processor accepts from the other formats' hosts.
        bool selectPortConfig (clap_id config)
        {
            if (! initialised || active || config > 1 || ! isMainThread())
                return false;
            auto layout = processor->getBusesLayout();
            layout.inputBuses.getReference (0) = config == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            if (! processor->setBusesLayout (layout))
                return false;
            monoInput = config == 1;
            return true;
        }

        bool parameterInfo (uint32_t index, clap_param_info_t* info) const
        {
            if (! initialised || info == nullptr || index >= (uint32_t) clapParameterCount || ! isMainThread())
                return false;
            *info = {};
            const int i = (int) index;
            info->id = idOf (i);
            info->flags = CLAP_PARAM_IS_AUTOMATABLE;
            if (i == bypassIndex)
            {
                info->flags |= CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED;
                copyText (info->name, CLAP_NAME_SIZE, "Bypass");
                info->min_value = 0.0;
                info->max_value = 1.0;
                info->default_value = 0.0;
                return true;
            }

            const auto& parameter = *parameters[index];
            copyText (info->name, CLAP_NAME_SIZE, parameter.getName (CLAP_NAME_SIZE - 1));
            copyText (info->module, CLAP_PATH_SIZE, moduleOf (i));
            if (dynamic_cast<const SwitchParameter*> (&parameter) != nullptr)
                info->flags |= CLAP_PARAM_IS_STEPPED;
            else if (dynamic_cast<const ChoiceParameter*> (&parameter) != nullptr)
                info->flags |= CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM;
            const auto& range = parameter.getNormalisableRange();
            info->min_value = range.start;
            info->max_value = range.end;
            info->default_value = plainValue (i, parameter.getDefaultValue());
            return true;
        }

        bool parameterValue (clap_id id, double* value) const
        {
            const int index = initialised ? indexOfId (id) : -1;
            if (index < 0 || value == nullptr || ! isMainThread())
                return false;
            *value = index == bypassIndex ? (double) bypass.load() : plainValue (index, parameters[(size_t) index]->getValue());
            return true;
        }

        // The texts of the VST3 and LV2: the parameter's own.
        bool valueToText (clap_id id, double value, char* text, uint32_t capacity) const
        {
            const int index = initialised ? indexOfId (id) : -1;
            if (index < 0 || text == nullptr || capacity == 0 || ! std::isfinite (value) || ! isMainThread())
                return false;
            if (index == bypassIndex)
                copyText (text, capacity, value >= 0.5 ? "On" : "Off");
            else
            {
                const auto& parameter = *parameters[(size_t) index];
                copyText (text, capacity, parameter.getText (parameter.convertTo0to1 ((float) juce::jlimit (-1.0e30, 1.0e30, value)), 0));
            }
            return true;
        }

        // Through each parameter's own reader, the same that reads a VST3 host's text.
        bool textToValue (clap_id id, const char* text, double* value) const
        {
            const int index = initialised ? indexOfId (id) : -1;
            if (index < 0 || text == nullptr || value == nullptr || ! isMainThread())
                return false;
            const auto input = juce::String::fromUTF8 (text, (int) strnlen (text, 1024)).trim();
            const auto lowercase = input.toLowerCase();
            const bool isWord = lowercase == "on" || lowercase == "off" || lowercase == "yes" || lowercase == "no"
                             || lowercase == "true" || lowercase == "false";

            if (index == bypassIndex)
            {
                if (! isWord && ! startsWithNumber (input))
                    return false;
                *value = isWord ? (lowercase == "on" || lowercase == "yes" || lowercase == "true" ? 1.0 : 0.0)
                                : (std::trunc (readLeadingNumber (input)) != 0.0 ? 1.0 : 0.0);
                return true;
            }

            const auto& parameter = *parameters[(size_t) index];
            if (auto* choice = dynamic_cast<const ChoiceParameter*> (&parameter))
            {
                if (! choice->choices.contains (input))
                    return false;
            }
            else if (dynamic_cast<const SwitchParameter*> (&parameter) != nullptr)
            {
                if (! isWord && ! startsWithNumber (input))
                    return false;
            }
            else if (! startsWithNumber (input) || ! std::isfinite (readLeadingNumber (input)))
                return false;

            *value = plainValue (index, parameter.getValueForText (input));
            return true;
        }

        // The VST3's state block. The host's values that the parameter tree has not heard of yet reach it first.
        bool saveState (const clap_ostream_t* stream)
        {
            if (! initialised || stream == nullptr || stream->write == nullptr || ! isMainThread())
                return false;
            anyListenerLags.store (true);
            deliverHostValuesToListeners();

            juce::MemoryBlock block;
            processor->getStateInformation (block);
            const auto trailer = clap_state::trailer (bypass.load() >= 0.5f);
            block.append (trailer.getData(), trailer.getSize());

            const auto* bytes = static_cast<const char*> (block.getData());
            size_t written = 0;
            while (written < block.getSize())
            {
                const auto count = stream->write (stream, bytes + written, block.getSize() - written);
                if (count <= 0 || (uint64_t) count > block.getSize() - written)
                    return false;
                written += (size_t) count;
            }
            return true;
        }

        // Read to the stream's end, up to the size limit; a stream that reports more than it was asked for, an
        // error, a block too large or one that is not an ORVIK state is refused and changes nothing.
        bool loadState (const clap_istream_t* stream)
        {
            if (! initialised || stream == nullptr || stream->read == nullptr || ! isMainThread())
                return false;

            juce::MemoryBlock block;
            char chunk[4096];
            for (;;)
            {
                const auto count = stream->read (stream, chunk, sizeof (chunk));
                if (count == 0)
                    break;
                if (count < 0 || (uint64_t) count > sizeof (chunk) || block.getSize() + (size_t) count > clap_state::maximumSize)
                    return false;
                block.append (chunk, (size_t) count);
            }

            bool bypassed = false;
            const auto processorSize = clap_state::processorBlockSize (block.getData(), block.getSize(), bypassed);
            if (processorSize == 0 || processorSize > (size_t) std::numeric_limits<int>::max()
                || containsDocumentTypeDeclaration (block.getData(), processorSize))
                return false;
            const auto xml = parseStateBlock (block.getData(), (int) processorSize);
            if (xml == nullptr || ! xml->hasTagName ("ORVIK"))
                return false;

            {
                const juce::ScopedValueSetter<bool> quiet (restoringState, true);
                processor->setStateInformation (block.getData(), (int) processorSize);
            }
            bypass.store (bypassed ? 1.0f : 0.0f);
            if (hostParams != nullptr)
                hostParams->rescan (host, CLAP_PARAM_RESCAN_VALUES);
            return true;
        }

        uint32_t tailSamples() const
        {
            if (! initialised)
                return 0;
            return (uint32_t) juce::roundToIntAccurate (processor->getTailLengthSeconds() * processor->getSampleRate());
        }

        bool setRenderMode (clap_plugin_render_mode mode)
        {
            if (! initialised || (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE))
                return false;
            processor->setNonRealtime (mode == CLAP_RENDER_OFFLINE);
            return true;
        }

        // The editor.
       #if JUCE_WINDOWS
        static constexpr const char* windowApi = CLAP_WINDOW_API_WIN32;
       #else
        static constexpr const char* windowApi = CLAP_WINDOW_API_X11;
       #endif

        static bool isOurWindowApi (const char* api) { return api != nullptr && std::strcmp (api, windowApi) == 0; }

        bool createEditor (const char* api, bool floating)
        {
            if (! initialised || editor != nullptr || floating || ! isOurWindowApi (api) || ! isMainThread())
                return false;
           #if JUCE_LINUX
            // Without the host's timer nothing would run JUCE's messages: no painting, no mouse.
            if (timerId == CLAP_INVALID_ID)
                return false;
           #endif
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
            std::unique_ptr<juce::AudioProcessorEditor> created (processor->createEditorIfNeeded());
            if (created == nullptr)
                return false;
            editor = std::make_unique<ClapEditorWindow> (std::move (created), [this] { editorSizeChanged(); });
            if (scale != 1.0)
                editor->setScale ((float) scale);
            return true;
        }

        void destroyEditor()
        {
            if (editor == nullptr || ! isMainThread())
                return;
            editor.reset();
        }

        // As the VST3's content scale: the editor's own scale factor.
        bool setEditorScale (double newScale)
        {
            if (! (newScale > 0.0 && newScale <= 8.0) || ! isMainThread())
                return false;
            scale = newScale;
            if (editor != nullptr)
            {
                // The host asked for this size: it reads it back with get_size instead of being asked to resize.
                const juce::ScopedValueSetter<bool> hostScaling (scalingForHost, true);
                editor->setScale ((float) scale);
            }
            return true;
        }

        bool editorSize (uint32_t* width, uint32_t* height) const
        {
            if (editor == nullptr || width == nullptr || height == nullptr || ! isMainThread())
                return false;
            *width = (uint32_t) editor->getWidth();
            *height = (uint32_t) editor->getHeight();
            return true;
        }

        bool attachEditor (const clap_window_t* window)
        {
            if (editor == nullptr || window == nullptr || ! isOurWindowApi (window->api) || ! isMainThread())
                return false;
           #if JUCE_WINDOWS
            auto* native = window->win32;
           #else
            auto* native = (void*) (juce::pointer_sized_uint) window->x11;
           #endif
            if (native == nullptr)
                return false;
            editor->addToDesktop (0, native);
            editor->setVisible (true);
            return true;
        }

        bool showEditor (bool show)
        {
            if (editor == nullptr || ! isMainThread())
                return false;
            editor->setVisible (show);
            return true;
        }

        // The editor's zoom changes its size: the host is asked to follow.
        void editorSizeChanged()
        {
            uint32_t width = 0, height = 0;
            if (! scalingForHost && hostGui != nullptr && editorSize (&width, &height))
                hostGui->request_resize (host, width, height);
        }

        const clap_host_t* const host;
        clap_plugin_t plugin {};
        const clap_host_thread_check_t* threadCheck = nullptr;
        const clap_host_params_t* hostParams = nullptr;
        const clap_host_timer_support_t* hostTimers = nullptr;
        const clap_host_gui_t* hostGui = nullptr;
        clap_id timerId = CLAP_INVALID_ID;

        bool initialised = false;
        bool active = false;
        std::atomic<bool> processing { false };
        bool monoInput = false;

        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
        std::unique_ptr<Orvik> processor;
        std::vector<juce::RangedAudioParameter*> parameters;
        std::array<std::pair<clap_id, int>, clapParameterCount> sortedIds {};
        std::array<std::atomic<float>, ParameterIndex::count> values {};
        std::array<std::atomic<bool>, ParameterIndex::count> listenersLag {};
        std::atomic<bool> anyListenerLags { false };
        std::atomic<float> bypass { 0.0f };
        juce::MidiBuffer noMidi;

        bool hostValueEcho = false;
        bool restoringState = false;
        std::mutex producerLock;
        static constexpr int outgoingCapacity = 1024;
        juce::AbstractFifo outgoing { outgoingCapacity };
        std::array<OutgoingChange, outgoingCapacity> outgoingChanges {};

        std::unique_ptr<ClapEditorWindow> editor;
        double scale = 1.0;
        bool scalingForHost = false;
    };
}

const clap_plugin_descriptor_t descriptor {
    orvikClapVersion,
    "audio.kobu.orvik",
    "KOBU Orvik",
    "KOBU Audio",
    "https://kobu.audio",
    "",
    "mailto:support@kobu.audio",
    ORVIK_VERSION,
    "A stereo character effect: seven modules of width, noise, drift, reverb, punch, grit and heat.",
    features
};

const clap_plugin_t* create (const clap_host_t* host)
{
    return (new Instance (host))->clapPlugin();
}
}
