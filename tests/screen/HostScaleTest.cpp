#include "editor/Panel.h"
#include "ActiveWindow.h"
#include "ClapEmbeddingWindow.h"
#include "Artefacts.h"
#include "HostedPlugin.h"
#include "MessagePump.h"
#include "ScreenPictures.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

using namespace orvik_test;

// A host's own scale reaches the panel through the plug-in format and shows on the display in the screen's own
// pixels: the hosted editor grows to the scale, and what the display shows of it is the panel painted at that
// scale in this process, not a stretched window.
namespace
{
    // JUCE 7.0.5's XEmbed hosting answers a resize of the plug-in's window with a message that holds a plain
    // pointer to its component; a hosted editor deleted before that message arrives leaves it to crash whichever
    // test pumps messages next. A closed editor and its instance are therefore kept until the tests here are done
    // and every message is delivered.
    class ClosedEditors
    {
    public:
        void keep (std::unique_ptr<juce::AudioPluginInstance> instance, std::unique_ptr<juce::AudioProcessorEditor> editor)
        {
            editor->setVisible (false);
            editor->removeFromDesktop();
            closed.push_back ({ std::move (instance), std::move (editor) });
        }

        ~ClosedEditors()
        {
            while (juce::dispatchNextMessageOnSystemQueue (true)) {}
            for (auto& [instance, editor] : closed)
                editor.reset();
        }

    private:
        std::vector<std::pair<std::unique_ptr<juce::AudioPluginInstance>, std::unique_ptr<juce::AudioProcessorEditor>>> closed;
    };

    class HostScale : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite() { closedEditors = std::make_unique<ClosedEditors>(); }
        static void TearDownTestSuite() { closedEditors.reset(); }

        static inline std::unique_ptr<ClosedEditors> closedEditors;
    };

    void expectTheScaleOnScreen (const std::function<std::unique_ptr<juce::AudioPluginInstance>()>& load, const juce::String& format,
                                 ClosedEditors& closedEditors)
    {
        for (const float scale : { 1.5f, 2.0f })
        {
            SCOPED_TRACE (format + " at " + juce::String (scale));
            auto instance = load();
            ASSERT_NE (instance, nullptr);
            std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);

            // The pointer rests on the panel's corner, away from every knob, so the readout stays empty.
            movePointerTo ({ 2, 2 });
            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (0);
            editor->setVisible (true);
            editor->setScaleFactor (scale);

            const juce::Rectangle<int> expectedSize { juce::roundToInt (Panel::editorWidth * scale), juce::roundToInt (Panel::editorHeight * scale) };
            EXPECT_TRUE (pumpMessagesUntil ([&] { return editor->getLocalBounds() == expectedSize; }, 10000))
                << editor->getWidth() << " x " << editor->getHeight();

            // The plug-in paints its own window from the host's message loop: wait until the display shows the panel.
            // Only the part of the window on the display can be seen there.
            const auto expected = paintFreshPanelAt (scale);
            const auto onDisplay = editor->getScreenBounds().withSize (expected.getWidth(), expected.getHeight())
                                       .getIntersection (juce::Desktop::getInstance().getDisplays().getTotalBounds (true));
            const auto expectedPart = expected.getClippedImage (onDisplay - editor->getScreenPosition());
            juce::Image shown;
            pumpMessagesUntil ([&]
            {
                shown = captureScreenArea (onDisplay);
                return meanDifference (shown, expectedPart) < 0.01;
            }, 10000);
            saveArtefact (shown, format.toLowerCase() + "_editor_at_scale_" + juce::String (scale) + ".png");
            const auto difference = meanDifference (shown, expectedPart);
            EXPECT_LT (difference, 0.5);
            std::printf ("%s at %.2f: %d x %d on the display, %.4f grey levels from the panel painted here\n", format.toRawUTF8(),
                         (double) scale, onDisplay.getWidth(), onDisplay.getHeight(), difference);

            closedEditors.keep (std::move (instance), std::move (editor));
        }
    }
}

// The zoom chosen in a hosted editor, as a user chooses it (a right-click on the panel's background, then the fifth
// entry, "Zoom 200 %", by keys), grows the host's window: the plug-in format tells the host the editor's new size.
TEST_F (HostScale, TheZoomChosenInAHostedEditorGrowsTheHostsWindow)
{
    const TemporaryHome home;   // the zoom is remembered in the home folder's settings
    const struct
    {
        const char* format;
        std::function<std::unique_ptr<juce::AudioPluginInstance>()> load;
    } formats[] {
        { "VST3", [] { return hosted_plugin::load(); } },
       #if defined (ORVIK_LV2_BUNDLE)
        { "LV2", [] { return hosted_lv2::load(); } },
       #endif
    };

    for (const auto& format : formats)
    {
        SCOPED_TRACE (format.format);
        home.folder.getChildFile (".config").deleteRecursively();
        auto instance = format.load();
        ASSERT_NE (instance, nullptr);
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return editor->isShowing() && editor->getScreenBounds().getTopLeft().isOrigin(); }, 10000));

        // The plug-in's own window is embedded, mapped and painted from the message loop: the click waits until the
        // display shows the panel (the pointer kept off the knobs, so the readout stays empty).
        movePointerTo ({ 2, 2 });
        const auto panel = paintFreshPanelAt (1.0f);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return meanDifference (captureScreenArea (editor->getScreenBounds()), panel) < 0.5; }, 10000))
            << "the panel never showed";

        // Between the lower knobs and the icon row: plain panel.
        const auto background = juce::Point<float> (520.0f, 420.0f)
                                    .transformedBy (juce::AffineTransform::scale ((float) Panel::editorWidth / Panel::designWidth,
                                                                                  (float) Panel::editorHeight / Panel::designHeight))
                                    .roundToInt();
        ASSERT_EQ (std::system (("xdotool mousemove " + juce::String (background.x) + " " + juce::String (background.y) + " click 3").toRawUTF8()), 0)
            << "xdotool plays the user; the test command installs it";
        ASSERT_TRUE (pumpMessagesUntil ([] { return anyPopupIsShown(); }, 10000)) << "no menu opened";
        ASSERT_EQ (std::system ("xdotool key Down Down Down Down Down Return"), 0);

        EXPECT_TRUE (pumpMessagesUntil ([&] { return editor->getWidth() == 2 * Panel::editorWidth && editor->getHeight() == 2 * Panel::editorHeight; }, 10000))
            << editor->getWidth() << " x " << editor->getHeight();
        closedEditors->keep (std::move (instance), std::move (editor));
    }
}

TEST_F (HostScale, Vst3ContentScaleShowsThePanelInTheScreensPixels)
{
    expectTheScaleOnScreen ([] { return hosted_plugin::load(); }, "VST3", *closedEditors);
}

#if defined (ORVIK_LV2_BUNDLE)
TEST_F (HostScale, Lv2ScaleFactorShowsThePanelInTheScreensPixels)
{
    expectTheScaleOnScreen ([] { return hosted_lv2::load(); }, "LV2", *closedEditors);
}
#endif

#if defined (ORVIK_CLAP_MODULE)
// A CLAP host embeds the editor into a window of the size get_size gives at the host's scale: the display shows
// the panel painted at that scale. The zoom then chosen in it, as a user chooses it (a right-click on the panel's
// background, then the second entry, "Zoom 125 %", by keys), grows the plug-in's window and asks the host for
// that size.
TEST_F (HostScale, ClapEditorShowsTheHostsScaleAndAsksForItsZoomedSize)
{
    const TemporaryHome home;
    constexpr float scale = 1.5f;
    clap_test_host::Plugin plugin;
    const auto& gui = plugin.gui();
    ASSERT_TRUE (gui.create (plugin.plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui.set_scale (plugin.plugin, scale));
    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui.get_size (plugin.plugin, &width, &height));
    const auto expected = paintFreshPanelAt (scale);
    ASSERT_EQ ((int) width, expected.getWidth());
    ASSERT_EQ ((int) height, expected.getHeight());

    const auto popupsBefore = shownPopupCount();
    {
        clap_test_host::EmbeddingWindow host (plugin, width, height);
        ASSERT_TRUE (host.isOpen()) << "no X display";
        movePointerTo ({ 2, 2 });
        ASSERT_TRUE (host.embedEditor());

        // The embedding window sits at the screen's origin; only the part on the display can be seen there.
        const auto onDisplay = expected.getBounds().getIntersection (juce::Desktop::getInstance().getDisplays().getTotalBounds (true));
        const auto expectedPart = expected.getClippedImage (onDisplay);
        juce::Image shown;
        const auto showsThePanel = [&] {
            host.runEventLoop();
            shown = captureScreenArea (onDisplay);
            return meanDifference (shown, expectedPart) < 0.01;
        };
        pumpMessagesUntil (showsThePanel, 10000);
        saveArtefact (shown, "clap_editor_at_scale_1.5.png");
        const auto difference = meanDifference (shown, expectedPart);
        EXPECT_LT (difference, 0.5);
        std::printf ("CLAP at %.2f: %d x %d on the display, %.4f grey levels from the panel painted here\n", (double) scale,
                     onDisplay.getWidth(), onDisplay.getHeight(), difference);

        // Between the lower knobs and the icon row: plain panel.
        const auto background = juce::Point<float> (520.0f, 420.0f)
                                    .transformedBy (juce::AffineTransform::scale ((float) width / Panel::designWidth,
                                                                                  (float) height / Panel::designHeight))
                                    .roundToInt();
        ASSERT_EQ (std::system (("xdotool mousemove " + juce::String (background.x) + " " + juce::String (background.y) + " click 3").toRawUTF8()), 0)
            << "xdotool plays the user; the test command installs it";
        ASSERT_TRUE (pumpMessagesUntil ([&] { host.runEventLoop(); return shownPopupCount() > popupsBefore + 1; }, 10000)) << "no menu opened";
        ASSERT_EQ (std::system ("xdotool key Down Down Return"), 0);

        const std::pair<uint32_t, uint32_t> zoomed { (uint32_t) juce::roundToInt (width * 1.25), (uint32_t) juce::roundToInt (height * 1.25) };
        EXPECT_TRUE (pumpMessagesUntil ([&] { host.runEventLoop(); return ! plugin.host.resizeRequests.empty(); }, 10000));
        ASSERT_EQ (plugin.host.resizeRequests.size(), 1u);
        EXPECT_EQ (plugin.host.resizeRequests.front(), zoomed);
        uint32_t zoomedWidth = 0, zoomedHeight = 0;
        ASSERT_TRUE (gui.get_size (plugin.plugin, &zoomedWidth, &zoomedHeight));
        EXPECT_EQ (std::make_pair (zoomedWidth, zoomedHeight), zoomed);
        EXPECT_EQ (host.embeddedSize(), std::make_pair ((int) zoomed.first, (int) zoomed.second));

        gui.destroy (plugin.plugin);
        host.runEventLoop();
    }
}
#endif

#if defined (ORVIK_STANDALONE)
// The Standalone takes the desktop's scale (GNOME's window scale, served as the XSETTINGS value
// Gdk/WindowScalingFactor): at 2 its window is twice as large and the panel in it is the panel painted at 2.
TEST_F (HostScale, StandaloneOnADesktopAtScaleTwoShowsThePanelInTheScreensPixels)
{
    const auto folder = juce::File::createTempFile ("desktop-scale");
    ASSERT_TRUE (folder.getChildFile ("home").createDirectory());
    const auto settings = folder.getChildFile ("xsettings.conf");
    ASSERT_TRUE (settings.replaceWithText ("Gdk/WindowScalingFactor 2\n"));

    // The settings daemon owns the XSETTINGS selection before the app starts and reads it.
    juce::ChildProcess settingsDaemon;
    ASSERT_TRUE (settingsDaemon.start (juce::StringArray { "xsettingsd", "-c", settings.getFullPathName() }, 0))
        << "xsettingsd serves the desktop's scale; the test command installs it";
    ASSERT_TRUE (pumpMessagesUntil ([] { return desktopSettingsAreServed(); }, 10000));

    movePointerTo ({ 2, 2 });
    juce::ChildProcess app;
    ASSERT_TRUE (app.start (juce::StringArray { "env", "HOME=" + folder.getChildFile ("home").getFullPathName(), ORVIK_STANDALONE }, 0));

    // The window holds the panel above a one-pixel border (two at this scale), below the app's own bars. Only the
    // part of the window on the display can be seen there.
    const auto expected = paintFreshPanelAt (2.0f);
    WindowCapture window;
    double difference = 255.0;
    pumpMessagesUntil ([&]
    {
        window = captureWindow (findWindowTitled ("KOBU Orvik"));
        const auto size = window.picture.getBounds();
        if (size.getWidth() < expected.getWidth() || size.getHeight() < expected.getHeight())
            return false;
        const int border = (size.getWidth() - expected.getWidth()) / 2;
        const juce::Rectangle<int> panel { border, size.getHeight() - border - expected.getHeight(), expected.getWidth(), expected.getHeight() };
        const auto seen = panel.getIntersection (window.visibleArea);
        difference = meanDifference (window.picture.getClippedImage (seen), expected.getClippedImage (seen - panel.getPosition()));
        return difference < 0.01;
    }, 20000);
    app.kill();
    settingsDaemon.kill();
    folder.deleteRecursively();

    if (window.picture.isValid())
        saveArtefact (window.picture, "standalone_at_desktop_scale_2.png");
    EXPECT_LT (difference, 0.5) << "window " << window.picture.getWidth() << " x " << window.picture.getHeight() << ", its panel "
                        << difference << " grey levels from the panel painted here";
    EXPECT_EQ (window.picture.getWidth(), 2 * 1298);
}
#endif
