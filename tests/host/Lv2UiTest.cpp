#include "OrvikFixture.h"
#include "TemporaryHome.h"
#include "editor/Panel.h"
#include "editor/PanelLayout.h"
#include "formats/lv2/Lv2Ports.h"

#if defined (ORVIK_LV2_BUNDLE)

#include "LilvHost.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cmath>
#include <dlfcn.h>
#include <thread>

// The editor as an LV2 host embeds it: the module's own UI descriptor, a parent X window, and the features a host
// offers (ui:resize, ui:touch, the scale factor, instance-access), with the host's idle calls running it.

namespace
{
    constexpr float hostScale = 1.5f;

    struct PortWrite
    {
        uint32_t port;
        float value;
    };

    // What the host hears from the editor, in order: touches (grabbed or released) and written values.
    struct HostRecord
    {
        std::vector<std::pair<int, int>> resizes;
        std::vector<std::pair<uint32_t, bool>> touches;
        std::vector<PortWrite> writes;
        std::vector<std::string> order; // "touch", "write", "release"
    };

    class Ui
    {
    public:
        Ui (lilv_host::Instance* dsp, HostRecord& recordToUse) : record (recordToUse)
        {
            display = XOpenDisplay (nullptr);
            if (display == nullptr)
                return;
            XSetWindowAttributes attributes {};
            attributes.override_redirect = True;
            parent = XCreateWindow (display, DefaultRootWindow (display), 0, 0, 400, 300, 0, CopyFromParent, InputOutput,
                                    nullptr, CWOverrideRedirect, &attributes);
            XMapWindow (display, parent);
            XSync (display, False);

            module = dlopen ((juce::String (ORVIK_LV2_BUNDLE) + "/libKOBU Orvik.so").toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
            if (module == nullptr)
                return;
            using Entry = const LV2UI_Descriptor* (*) (uint32_t);
            const auto entry = reinterpret_cast<Entry> (dlsym (module, "lv2ui_descriptor"));
            descriptor = entry != nullptr ? entry (0) : nullptr;
            if (descriptor == nullptr)
                return;

            resize = { &record, [] (LV2UI_Feature_Handle h, int width, int height) {
                          static_cast<HostRecord*> (h)->resizes.emplace_back (width, height);
                          return 0;
                      } };
            touch = { &record, [] (LV2UI_Feature_Handle h, uint32_t port, bool grabbed) {
                         auto& r = *static_cast<HostRecord*> (h);
                         r.touches.emplace_back (port, grabbed);
                         r.order.push_back (grabbed ? "touch" : "release");
                     } };
            scaleOption[0] = { LV2_OPTIONS_INSTANCE, 0, urids (LV2_UI__scaleFactor), sizeof (float), urids (LV2_ATOM__Float), &scale };
            scaleOption[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

            std::vector<const LV2_Feature*> features { &urids.mapFeature };
            parentFeature = { LV2_UI__parent, (void*) (uintptr_t) parent };
            resizeFeature = { LV2_UI__resize, &resize };
            touchFeature = { LV2_UI__touch, &touch };
            optionsFeature = { LV2_OPTIONS__options, scaleOption };
            for (auto* feature : { &parentFeature, &resizeFeature, &touchFeature, &optionsFeature })
                features.push_back (feature);
            if (dsp != nullptr)
            {
                instanceAccess = { LV2_INSTANCE_ACCESS_URI, dsp->handle() };
                features.push_back (&instanceAccess);
            }
            features.push_back (nullptr);

            const auto write = [] (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
                auto& r = *static_cast<HostRecord*> (controller);
                if (format == 0 && size == sizeof (float))
                {
                    r.writes.push_back ({ port, *static_cast<const float*> (buffer) });
                    r.order.push_back ("write");
                }
            };
            handle = descriptor->instantiate (descriptor, ORVIK_LV2_URI, ORVIK_LV2_BUNDLE, write, &record, &widget, features.data());
            if (handle != nullptr)
                idleInterface = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
        }

        ~Ui()
        {
            if (handle != nullptr)
                descriptor->cleanup (handle);
            if (display != nullptr)
            {
                XDestroyWindow (display, parent);
                XCloseDisplay (display);
            }
            // The module stays loaded: JUCE's message thread and singletons live in it until the process ends.
        }

        bool isOpen() const { return handle != nullptr && idleInterface != nullptr; }

        // A tenth of a second of the host's GUI loop: idle calls, as hosts make them.
        void idle() const
        {
            for (int round = 0; round < 20; ++round)
            {
                XSync (display, False);
                idleInterface->idle (handle);
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        }

        void portEvent (uint32_t port, float value) const { descriptor->port_event (handle, port, sizeof (float), 0, &value); }

        std::pair<int, int> embeddedSize() const
        {
            Window root = 0, up = 0, *list = nullptr;
            unsigned int count = 0;
            XQueryTree (display, parent, &root, &up, &list, &count);
            XWindowAttributes attributes {};
            const bool found = count == 1 && XGetWindowAttributes (display, list[0], &attributes) != 0;
            const auto child = count == 1 ? list[0] : 0;
            if (list != nullptr)
                XFree (list);
            return found && child == (Window) (uintptr_t) widget ? std::make_pair (attributes.width, attributes.height) : std::make_pair (0, 0);
        }

        // The left button at a point of the editor, sent straight to its window as the X server delivers a user's.
        void mouse (int type, int x, int y) const
        {
            const auto target = (Window) (uintptr_t) widget;
            XEvent event {};
            if (type == MotionNotify)
            {
                event.xmotion = { MotionNotify, 0, True, display, target, DefaultRootWindow (display), None, CurrentTime,
                                  x, y, x, y, Button1Mask, NotifyNormal, True };
                XSendEvent (display, target, False, PointerMotionMask | ButtonMotionMask, &event);
            }
            else
            {
                event.xbutton = { type, 0, True, display, target, DefaultRootWindow (display), None, CurrentTime,
                                  x, y, x, y, type == ButtonPress ? 0u : (unsigned) Button1Mask, Button1, True };
                XSendEvent (display, target, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
            }
            XFlush (display);
        }

    private:
        HostRecord& record;
        lilv_host::UridMap urids;
        Display* display = nullptr;
        Window parent = 0;
        void* module = nullptr;
        const LV2UI_Descriptor* descriptor = nullptr;
        const LV2UI_Idle_Interface* idleInterface = nullptr;
        LV2UI_Handle handle = nullptr;
        LV2UI_Widget widget = nullptr;
        LV2UI_Resize resize {};
        LV2UI_Touch touch {};
        float scale = hostScale;
        LV2_Options_Option scaleOption[2] {};
        LV2_Feature parentFeature {}, resizeFeature {}, touchFeature {}, optionsFeature {}, instanceAccess {};
    };

    std::unique_ptr<juce::XmlElement> savedDocument (lilv_host::Instance& instance)
    {
        juce::MemoryBlock block;
        if (! block.fromBase64Encoding (juce::String (instance.savedText (ORVIK_LV2_URI ":StateString"))))
            return nullptr;
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }
}

// Embedded at the host's scale, the editor asks for that size; a knob dragged in it reaches the host as a touch,
// the values through the write function, and a release; the host's port events move the running instance's
// controls. Without instance-access the editor still opens and its controls still reach the host.
TEST (Lv2Ui, EmbedsAtTheHostsScaleAndTalksToTheHostThroughItsPorts)
{
    const orvik_test::TemporaryHome home;
    const int width = (int) std::lround (Panel::editorWidth * hostScale);
    const int height = (int) std::lround (Panel::editorHeight * hostScale);
    const auto& knob = layout::masterKnobs[0];
    ASSERT_STREQ (knob.label, "FX AMOUNT");
    const int x = (int) std::lround (knob.x * (double) width / Panel::designWidth);
    const int y = (int) std::lround (layout::masterKnobY * (double) height / Panel::designHeight);
    const auto fxAmountPort = lv2_ports::firstParameter + ParameterIndex::fxAmount;

    for (const bool withInstanceAccess : { true, false })
    {
        SCOPED_TRACE (withInstanceAccess ? "with instance-access" : "without instance-access");
        lilv_host::World world;
        lilv_host::Instance dsp (world, 48000.0, 64);
        HostRecord record;
        {
            const Ui ui (withInstanceAccess ? &dsp : nullptr, record);
            ASSERT_TRUE (ui.isOpen()) << "no X display, or the UI refused";
            ui.idle();
            ASSERT_FALSE (record.resizes.empty());
            EXPECT_EQ (record.resizes.back(), std::make_pair (width, height));
            EXPECT_EQ (ui.embeddedSize(), std::make_pair (width, height));

            ui.mouse (ButtonPress, x, y);
            ui.idle();
            for (int step = 1; step <= 4; ++step)
            {
                ui.mouse (MotionNotify, x, y - 10 * step);
                ui.idle();
            }
            ui.mouse (ButtonRelease, x, y - 40);
            ui.idle();

            ASSERT_GE (record.order.size(), 3u);
            EXPECT_EQ (record.order.front(), "touch");
            EXPECT_EQ (record.order.back(), "release");
            ASSERT_EQ (record.touches.size(), 2u);
            EXPECT_EQ (record.touches.front().first, fxAmountPort);
            ASSERT_FALSE (record.writes.empty());
            float last = 75.0f;
            for (const auto& write : record.writes)
            {
                EXPECT_EQ (write.port, fxAmountPort);
                EXPECT_GT (write.value, last) << "dragging up turns the knob up";
                last = write.value;
            }

            // The host sets the port as it was told, runs, and moves another control: the instance has both.
            dsp.parameter (ParameterIndex::fxAmount) = last;
            dsp.parameter (1) = 73.0f;
            ui.portEvent (lv2_ports::firstParameter + 1, 73.0f);
            ui.idle();
            dsp.run (64);
            const auto saved = savedDocument (dsp);
            ASSERT_NE (saved, nullptr);
            EXPECT_FLOAT_EQ ((float) saved->getChildByAttribute ("id", "FX AMOUNT")->getDoubleAttribute ("value"), last);
            EXPECT_EQ (saved->getChildByAttribute ("id", "DUOVOX MIX")->getDoubleAttribute ("value"), 73.0);
        }
    }
}

#endif
