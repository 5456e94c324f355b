#include "ClapPlugin.h"

#include "ClapAudioPorts.h"
#include "ClapGui.h"
#include "ClapLatency.h"
#include "ClapParameters.h"
#include "ClapPresetDiscovery.h"
#include "ClapStateStream.h"
#include "editor/EmbeddedPictures.h"
#include "formats/core/HostAudio.h"
#include "formats/core/HostEventLoop.h"
#include "formats/core/HostParameters.h"
#include "formats/core/HostStateBlock.h"
#include "presets/FactoryPresets.h"
#include "processor/Orvik.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

namespace orvik_clap
{
namespace
{
    const char* const features[] { "audio-effect", "stereo", "distortion", "reverb", nullptr };

    // One plug-in instance: its life cycle, audio processing and extension table. Parameters, editor, ports and
    // presets each have a unit of their own.
    class Instance final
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

        ~Instance()
        {
            if (! initialised)
                return;
            gui.reset();
            if (timerId != CLAP_INVALID_ID)
                hostTimers->unregister_timer (host, timerId);
            host_event_loop::removeWatcher (this);
            latency.reset();
            audio.reset();
            parameters.reset();
            hostParameters.reset();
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
        bool onMainThreadInitialised() const { return initialised && isMainThread(); }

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
            const clap_host_gui_t* hostGui = nullptr;
            if (auto* candidate = hostExtension<clap_host_gui_t> (CLAP_EXT_GUI); candidate != nullptr && candidate->request_resize != nullptr)
                hostGui = candidate;
            hostPresetLoad = hostExtension<clap_host_preset_load_t> (CLAP_EXT_PRESET_LOAD);
            if (hostPresetLoad == nullptr)
                hostPresetLoad = hostExtension<clap_host_preset_load_t> (CLAP_EXT_PRESET_LOAD_COMPAT);

            // The host's main thread is JUCE's message thread from here on.
            juceInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

            processor = std::make_unique<Orvik>();
            startDecodingEmbeddedPictures();
            processor->setRateAndBufferSizeDetails (processor->sampleRate, 512);
            hostParameters = std::make_unique<HostParameters> (*processor);
            parameters = std::make_unique<ClapParameters> (*hostParameters, host, hostParams, processing);
            audio = std::make_unique<HostAudio> (*processor, *hostParameters);
            latency = std::make_unique<ClapLatency> (*processor, host);
            gui = std::make_unique<ClapGui> (host, hostGui);

            if (hostTimers != nullptr && ! hostTimers->register_timer (host, 16, &timerId))
                timerId = CLAP_INVALID_ID;
            watchDescriptors();

            initialised = true;
            return true;
        }

        // JUCE's descriptors, watched by the host's fd support when it offers one.
        void watchDescriptors()
        {
            auto* fdSupport = hostExtension<clap_host_posix_fd_support_t> (CLAP_EXT_POSIX_FD_SUPPORT);
            if (fdSupport == nullptr || fdSupport->register_fd == nullptr || fdSupport->unregister_fd == nullptr)
                return;
            auto* const h = host;
            host_event_loop::addWatcher (this, { [h, fdSupport] (int fd) { return fdSupport->register_fd (h, fd, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR); },
                                                 [h, fdSupport] (int fd) { fdSupport->unregister_fd (h, fd); } });
        }

        bool activate (double rate, uint32_t, uint32_t maxFrames)
        {
            if (! onMainThreadInitialised() || active || ! (rate >= 1.0 && rate <= 1.0e6) || maxFrames == 0
                || maxFrames > (uint32_t) std::numeric_limits<int>::max())
                return false;
            processor->setRateAndBufferSizeDetails (rate, (int) maxFrames);
            processor->prepareToPlay (rate, (int) maxFrames);
            audio->prepare ((int) maxFrames);
            active = true;
            latency->activated();
            return true;
        }

        void deactivate()
        {
            if (! active || ! isMainThread())
                return;
            processing.store (false);
            active = false;
            latency->deactivated();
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
            processor->clearSignalState();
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
                || frames > audio->capacity())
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

            // A mono input goes to both output channels.
            audio->takeInput (inputs[0], inputs[1], channels[0], channels[1], frames);
            parameters->applyEvents (process->in_events, frames, [this, &channels] (uint32_t start, uint32_t length) {
                audio->render (channels[0], channels[1], start, length);
            });

            parameters->sendOutgoingChanges (process->out_events);
            if (hostParameters->listenersLag())
                host->request_callback (host);
            return CLAP_PROCESS_CONTINUE;
        }

        // [active: audio thread, not processing; inactive: main thread]
        void flush (const clap_input_events_t* in, const clap_output_events_t* out) noexcept
        {
            if (! initialised)
                return;
            parameters->applyEvents (in, 0, [] (uint32_t, uint32_t) {});
            parameters->sendOutgoingChanges (out);
            if (! active && isMainThread())
                deliverHostValuesToListeners();
            else if (hostParameters->listenersLag())
                host->request_callback (host);
        }

        void deliverHostValuesToListeners()
        {
            if (initialised)
                hostParameters->deliverHostValuesToListeners();
        }

        // The same layouts the processor accepts from the other formats' hosts.
        bool selectPortConfiguration (clap_id configuration)
        {
            if (! onMainThreadInitialised() || active || configuration >= clap_audio_ports::configurationCount)
                return false;
            const bool mono = configuration == clap_audio_ports::monoToStereoConfiguration;
            auto layout = processor->getBusesLayout();
            layout.inputBuses.getReference (0) = mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            if (! processor->setBusesLayout (layout))
                return false;
            monoInput = mono;
            return true;
        }

        // The VST3's state block. The host's values that the parameter tree has not heard of yet reach it first.
        bool saveState (const clap_ostream_t* stream)
        {
            if (! onMainThreadInitialised() || stream == nullptr || stream->write == nullptr)
                return false;
            auto block = host_state::save (*processor, *hostParameters);
            const auto trailer = host_state::trailer (hostParameters->bypassed());
            block.append (trailer.getData(), trailer.getSize());
            return clap_state::write (stream, block);
        }

        // A stream that fails, a block too large or one that is not an ORVIK state is refused and changes nothing.
        bool loadState (const clap_istream_t* stream)
        {
            if (! onMainThreadInitialised() || stream == nullptr || stream->read == nullptr)
                return false;

            juce::MemoryBlock block;
            if (! clap_state::readAll (stream, block))
                return false;

            bool bypassed = false;
            const auto processorSize = host_state::processorBlockSize (block.getData(), block.getSize(), bypassed);
            if (! host_state::restore (*processor, *hostParameters, block.getData(), processorSize))
                return false;
            hostParameters->setBypassed (bypassed);
            if (hostParams != nullptr)
                hostParams->rescan (host, CLAP_PARAM_RESCAN_VALUES);
            return true;
        }

        // A preset the host's browser found through preset discovery, loaded as the editor's preset menu loads it:
        // the host hears of each changed parameter as a gesture, as when the producer picks it in the editor.
        bool loadPreset (uint32_t locationKind, const char* location, const char* loadKey)
        {
            if (! onMainThreadInitialised())
                return false;
            const auto name = clap_presets::presetNameAt (locationKind, location, loadKey);
            if (name.isEmpty() || ! loadFactoryPreset (*processor, name))
            {
                if (hostPresetLoad != nullptr && hostPresetLoad->on_error != nullptr)
                    hostPresetLoad->on_error (host, locationKind, location, loadKey, 0,
                                              "KOBU Orvik has no factory preset at this location and load key.");
                return false;
            }
            if (hostPresetLoad != nullptr && hostPresetLoad->loaded != nullptr)
                hostPresetLoad->loaded (host, locationKind, location, loadKey);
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
            latency->setRenderingOffline (mode == CLAP_RENDER_OFFLINE);
            return true;
        }

        bool createEditor (const char* api, bool floating)
        {
            if (! onMainThreadInitialised() || floating || ! ClapGui::isOurWindowApi (api))
                return false;
           #if JUCE_LINUX
            // Without the host's timer nothing would run JUCE's messages: no painting, no mouse.
            if (timerId == CLAP_INVALID_ID)
                return false;
           #endif
            return gui->create (*processor);
        }

        // The editor calls that need nothing but the main thread and an instance; false without them.
        template <typename Call>
        bool withGui (Call&& call)
        {
            return onMainThreadInitialised() && call (*gui);
        }

        const void* extension (const char* id)
        {
            if (id == nullptr)
                return nullptr;
            static const clap_plugin_audio_ports_t audioPorts {
                [] (const clap_plugin_t*, bool) -> uint32_t { return 1; },
                [] (const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info) {
                    return self (p)->isMainThread() && clap_audio_ports::portInfo (self (p)->monoInput, index, isInput, info);
                }
            };
            static const clap_plugin_audio_ports_config_t audioPortsConfig {
                [] (const clap_plugin_t*) -> uint32_t { return clap_audio_ports::configurationCount; },
                [] (const clap_plugin_t*, uint32_t index, clap_audio_ports_config_t* config) {
                    return clap_audio_ports::configuration (index, config);
                },
                [] (const clap_plugin_t* p, clap_id config) { return self (p)->selectPortConfiguration (config); }
            };
            static const clap_plugin_params_t params {
                [] (const clap_plugin_t* p) -> uint32_t { return self (p)->initialised ? ClapParameters::count : 0; },
                [] (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info) {
                    return self (p)->onMainThreadInitialised() && self (p)->parameters->info (index, info);
                },
                [] (const clap_plugin_t* p, clap_id parameterId, double* value) {
                    return self (p)->onMainThreadInitialised() && self (p)->parameters->value (parameterId, value);
                },
                [] (const clap_plugin_t* p, clap_id parameterId, double value, char* text, uint32_t capacity) {
                    return self (p)->onMainThreadInitialised() && self (p)->parameters->valueToText (parameterId, value, text, capacity);
                },
                [] (const clap_plugin_t* p, clap_id parameterId, const char* text, double* value) {
                    return self (p)->onMainThreadInitialised() && self (p)->parameters->textToValue (parameterId, text, value);
                },
                [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out) { self (p)->flush (in, out); }
            };
            static const clap_plugin_state_t state {
                [] (const clap_plugin_t* p, const clap_ostream_t* stream) { return self (p)->saveState (stream); },
                [] (const clap_plugin_t* p, const clap_istream_t* stream) { return self (p)->loadState (stream); }
            };
            static const clap_plugin_preset_load_t presetLoad {
                [] (const clap_plugin_t* p, uint32_t kind, const char* location, const char* loadKey) {
                    return self (p)->loadPreset (kind, location, loadKey);
                }
            };
            static const clap_plugin_latency_t latencyExtension {
                [] (const clap_plugin_t* p) -> uint32_t { return self (p)->initialised ? self (p)->latency->get() : 0; }
            };
            static const clap_plugin_tail_t tail {
                [] (const clap_plugin_t* p) -> uint32_t { return self (p)->tailSamples(); }
            };
            static const clap_plugin_render_t render {
                [] (const clap_plugin_t*) { return false; },
                [] (const clap_plugin_t* p, clap_plugin_render_mode mode) { return self (p)->setRenderMode (mode); }
            };
            static const clap_plugin_gui_t guiExtension {
                [] (const clap_plugin_t*, const char* api, bool floating) { return ClapGui::isOurWindowApi (api) && ! floating; },
                [] (const clap_plugin_t*, const char** api, bool* floating) {
                    if (api == nullptr || floating == nullptr)
                        return false;
                    *api = ClapGui::windowApi;
                    *floating = false;
                    return true;
                },
                [] (const clap_plugin_t* p, const char* api, bool floating) { return self (p)->createEditor (api, floating); },
                [] (const clap_plugin_t* p) {
                    if (self (p)->onMainThreadInitialised())
                        self (p)->gui->destroy();
                },
                [] (const clap_plugin_t* p, double newScale) { return self (p)->withGui ([newScale] (ClapGui& g) { return g.setScale (newScale); }); },
                [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height) {
                    return self (p)->withGui ([width, height] (ClapGui& g) { return g.size (width, height); });
                },
                [] (const clap_plugin_t*) { return false; },
                [] (const clap_plugin_t*, clap_gui_resize_hints_t*) { return false; },
                [] (const clap_plugin_t*, uint32_t*, uint32_t*) { return false; },
                [] (const clap_plugin_t* p, uint32_t width, uint32_t height) {
                    return self (p)->withGui ([width, height] (ClapGui& g) {
                        uint32_t currentWidth = 0, currentHeight = 0;
                        return g.size (&currentWidth, &currentHeight) && width == currentWidth && height == currentHeight;
                    });
                },
                [] (const clap_plugin_t* p, const clap_window_t* window) {
                    return self (p)->withGui ([window] (ClapGui& g) { return g.attach (window); });
                },
                [] (const clap_plugin_t*, const clap_window_t*) { return false; },
                [] (const clap_plugin_t*, const char*) {},
                [] (const clap_plugin_t* p) { return self (p)->withGui ([] (ClapGui& g) { return g.show (true); }); },
                [] (const clap_plugin_t* p) { return self (p)->withGui ([] (ClapGui& g) { return g.show (false); }); }
            };
            static const clap_plugin_timer_support_t timerSupport {
                [] (const clap_plugin_t* p, clap_id timer) {
                    if (self (p)->initialised && timer == self (p)->timerId)
                        host_event_loop::dispatchPending();
                }
            };
            static const clap_plugin_posix_fd_support_t fdSupport {
                [] (const clap_plugin_t* p, int fd, clap_posix_fd_flags_t) {
                    if (self (p)->initialised)
                        host_event_loop::descriptorReady (fd);
                }
            };

            const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };
            if (is (CLAP_EXT_AUDIO_PORTS)) return &audioPorts;
            if (is (CLAP_EXT_AUDIO_PORTS_CONFIG)) return &audioPortsConfig;
            if (is (CLAP_EXT_PARAMS)) return &params;
            if (is (CLAP_EXT_STATE)) return &state;
            if (is (CLAP_EXT_PRESET_LOAD) || is (CLAP_EXT_PRESET_LOAD_COMPAT)) return &presetLoad;
            if (is (CLAP_EXT_LATENCY)) return &latencyExtension;
            if (is (CLAP_EXT_TAIL)) return &tail;
            if (is (CLAP_EXT_RENDER)) return &render;
            if (is (CLAP_EXT_GUI)) return &guiExtension;
           #if JUCE_LINUX
            if (is (CLAP_EXT_TIMER_SUPPORT)) return &timerSupport;
            if (is (CLAP_EXT_POSIX_FD_SUPPORT)) return &fdSupport;
           #else
            juce::ignoreUnused (timerSupport, fdSupport);
           #endif
            return nullptr;
        }

        const clap_host_t* const host;
        clap_plugin_t plugin {};
        const clap_host_thread_check_t* threadCheck = nullptr;
        const clap_host_params_t* hostParams = nullptr;
        const clap_host_timer_support_t* hostTimers = nullptr;
        const clap_host_preset_load_t* hostPresetLoad = nullptr;
        clap_id timerId = CLAP_INVALID_ID;

        bool initialised = false;
        bool active = false;
        std::atomic<bool> processing { false };
        bool monoInput = false;

        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
        std::unique_ptr<Orvik> processor;
        std::unique_ptr<HostParameters> hostParameters;
        std::unique_ptr<ClapParameters> parameters;
        std::unique_ptr<HostAudio> audio;
        std::unique_ptr<ClapLatency> latency;
        std::unique_ptr<ClapGui> gui;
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
