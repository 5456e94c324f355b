#include "Lv2Ui.h"

#include "Lv2Features.h"
#include "Lv2Plugin.h"
#include "Lv2Ports.h"
#include "editor/EmbeddedPictures.h"
#include "formats/core/EditorHolder.h"
#include "formats/core/HostEventLoop.h"
#include "formats/core/HostParameters.h"
#include "processor/Orvik.h"

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstring>

namespace orvik_lv2
{
namespace
{
    class Lv2Ui final
    {
    public:
        Lv2Ui (LV2UI_Write_Function writeToUse, LV2UI_Controller controllerToUse, const LV2_Feature* const* features)
            : write (writeToUse), controller (controllerToUse)
        {
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

            if (auto* instance = findLv2Feature<Lv2Instance> (features, LV2_INSTANCE_ACCESS_URI))
            {
                processor = &instance->processor();
                parameters = &instance->parameters();
            }
            else
            {
                ownProcessor = std::make_unique<Orvik>();
                startDecodingEmbeddedPictures();
                ownParameters = std::make_unique<HostParameters> (*ownProcessor);
                processor = ownProcessor.get();
                parameters = ownParameters.get();
            }

            resize = findLv2Feature<const LV2UI_Resize> (features, LV2_UI__resize);
            touch = findLv2Feature<const LV2UI_Touch> (features, LV2_UI__touch);
            if (auto* map = findLv2Feature<const LV2_URID_Map> (features, LV2_URID__map))
            {
                scaleFactorKey = map->map (map->handle, LV2_UI__scaleFactor);
                atomFloat = map->map (map->handle, LV2_ATOM__Float);
                applyOptions (findLv2Feature<const LV2_Options_Option> (features, LV2_OPTIONS__options));
            }
            parameters->onEditorChange = [this] { sendEditorChanges(); };
        }

        ~Lv2Ui()
        {
            parameters->onEditorChange = nullptr;
            holder.reset();
            parameters->forgetEditorGestures();
            ownParameters.reset();
            ownProcessor.reset();
        }

        // The editor in the host's window; false when the processor already has one open elsewhere.
        bool open (void* parent, LV2UI_Widget* widget)
        {
            if (parent == nullptr || widget == nullptr || processor->getActiveEditor() != nullptr)
                return false;
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
            if (editor == nullptr)
                return false;
            holder = std::make_unique<EditorHolder> (std::move (editor), nullptr, [this] (int width, int height) {
                tellHostTheSize (width, height);
            });
            holder->setScale (scale);
            holder->addToDesktop (0, parent);
            holder->setVisible (true);
            *widget = (LV2UI_Widget) holder->getWindowHandle();
            tellHostTheSize (holder->getWidth(), holder->getHeight());
            return true;
        }

        void portEvent (uint32_t port, uint32_t size, uint32_t format, const void* buffer)
        {
            if (format != 0 || size != sizeof (float) || buffer == nullptr || ! lv2_ports::isParameter (port))
                return;
            const int index = lv2_ports::parameterIndexOf (port);
            if (parameters->editorGestureActive (index))
                return;
            parameters->applyHostValue (index, *static_cast<const float*> (buffer));
            parameters->deliverHostValuesToListeners();
        }

        int idle()
        {
            host_event_loop::dispatchPending();
            parameters->deliverHostValuesToListeners();
            sendEditorChanges();
            return 0;
        }

        uint32_t getOptions (LV2_Options_Option* options)
        {
            for (auto* option = options; option != nullptr && option->key != 0; ++option)
                if (option->key == scaleFactorKey && scaleFactorKey != 0)
                {
                    option->size = sizeof (float);
                    option->type = atomFloat;
                    option->value = &scale;
                }
            return LV2_OPTIONS_SUCCESS;
        }

        uint32_t setOptions (const LV2_Options_Option* options)
        {
            applyOptions (options);
            return LV2_OPTIONS_SUCCESS;
        }

    private:
        void applyOptions (const LV2_Options_Option* options)
        {
            for (auto* option = options; option != nullptr && option->key != 0; ++option)
            {
                if (option->key != scaleFactorKey || option->type != atomFloat || option->size != sizeof (float) || option->value == nullptr)
                    continue;
                const auto value = *static_cast<const float*> (option->value);
                if (! (value > 0.0f && value <= 8.0f))
                    continue;
                scale = value;
                if (holder != nullptr)
                    holder->setScale (scale);
            }
        }

        // A new scale or the editor's zoom changes its size: the host, which learns an LV2 UI's size only this way
        // and sizes its embedding window by it, is told before the editor's own window grows into it.
        void tellHostTheSize (int width, int height)
        {
            if (resize != nullptr && resize->ui_resize != nullptr)
                resize->ui_resize (resize->handle, width, height);
        }

        void sendEditorChanges()
        {
            parameters->sendEditorChanges ([this] (const HostParameters::EditorChange& change) {
                const auto port = lv2_ports::firstParameter + (uint32_t) change.index;
                switch (change.type)
                {
                    case HostParameters::EditorChange::Type::gestureBegin:
                    case HostParameters::EditorChange::Type::gestureEnd:
                        if (touch != nullptr && touch->touch != nullptr)
                            touch->touch (touch->handle, port, change.type == HostParameters::EditorChange::Type::gestureBegin);
                        break;
                    case HostParameters::EditorChange::Type::value:
                    {
                        const auto value = (float) change.value;
                        write (controller, port, sizeof (float), 0, &value);
                        break;
                    }
                }
                return true;
            });
        }

        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        const LV2UI_Write_Function write;
        const LV2UI_Controller controller;
        const LV2UI_Resize* resize = nullptr;
        const LV2UI_Touch* touch = nullptr;
        LV2_URID scaleFactorKey = 0;
        LV2_URID atomFloat = 0;
        float scale = 1.0f;

        std::unique_ptr<Orvik> ownProcessor;
        std::unique_ptr<HostParameters> ownParameters;
        Orvik* processor = nullptr;
        HostParameters* parameters = nullptr;
        std::unique_ptr<EditorHolder> holder;
    };

    Lv2Ui* self (LV2UI_Handle handle) { return static_cast<Lv2Ui*> (handle); }
}

const LV2UI_Descriptor& uiDescriptor()
{
    static const LV2UI_Descriptor descriptor {
        JucePlugin_LV2URI ":UI",
        [] (const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
            LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) -> LV2UI_Handle {
            if (pluginUri == nullptr || std::strcmp (pluginUri, JucePlugin_LV2URI) != 0 || write == nullptr)
                return nullptr;
            auto ui = std::make_unique<Lv2Ui> (write, controller, features);
            if (! ui->open (findLv2Feature<void> (features, LV2_UI__parent), widget))
                return nullptr;
            return ui.release();
        },
        [] (LV2UI_Handle handle) { delete self (handle); },
        [] (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
            self (handle)->portEvent (port, size, format, buffer);
        },
        [] (const char* uri) -> const void* {
            static const LV2UI_Idle_Interface idle { [] (LV2UI_Handle handle) { return self (handle)->idle(); } };
            static const LV2_Options_Interface options {
                [] (LV2_Handle handle, LV2_Options_Option* o) { return self (handle)->getOptions (o); },
                [] (LV2_Handle handle, const LV2_Options_Option* o) { return self (handle)->setOptions (o); }
            };
            if (uri == nullptr)
                return nullptr;
            if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
                return &idle;
            if (std::strcmp (uri, LV2_OPTIONS__interface) == 0)
                return &options;
            return nullptr;
        }
    };
    return descriptor;
}
}
