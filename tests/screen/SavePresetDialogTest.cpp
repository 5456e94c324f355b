#include "editor/Panel.h"
#include "ActiveWindow.h"
#include "MessagePump.h"

#include <gtest/gtest.h>
#include <csignal>
#include <utility>

using namespace orvik_test;

namespace
{
    juce::AlertWindow* frontDialog()
    {
        return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    }

    void type (juce::Component& window, const juce::String& text)
    {
        for (auto c : text)
            window.getPeer()->handleKeyPress (juce::KeyPress ((int) c, 0, c));
    }

    // Opens the dialog and keeps what it ends with.
    struct LaunchedDialog
    {
        LaunchedDialog()
        {
            Panel::launchSavePresetDialog ([this] (int r, const juce::String& n) { result = r; name = n; ended = true; });
            window = frontDialog();
        }

        ~LaunchedDialog()
        {
            // A failed test leaves no dialog that would call back into a gone object.
            if (! ended)
            {
                juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
                waitForEnd();
            }
        }

        bool waitForEnd() { return pumpMessagesUntil ([this] { return ended; }, 10000); }

        juce::AlertWindow* window = nullptr;
        int result = -1;
        juce::String name;
        bool ended = false;
    };
}

// The real "Save preset" dialog on screen: its name field has the keyboard focus once the window manager has
// activated it, so typing goes into it; Enter saves what was typed and Escape cancels.
TEST (SavePresetDialog, TypingGoesIntoTheNameEnterSavesEscapeCancels)
{
    const struct
    {
        const char* typed;
        int key;
        int expectedResult;
    } cases[] { { "Mine", juce::KeyPress::returnKey, 1 }, { "Not this", juce::KeyPress::escapeKey, 0 } };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.typed);
        LaunchedDialog dialog;
        ASSERT_NE (dialog.window, nullptr);
        ASSERT_NE (dialog.window->getPeer(), nullptr);
        auto* field = dialog.window->getTextEditor ("name");
        EXPECT_TRUE (pumpMessagesUntil ([field] { return field->hasKeyboardFocus (false); }, 10000));

        type (*dialog.window, testCase.typed);
        dialog.window->getPeer()->handleKeyPress (juce::KeyPress (testCase.key));

        ASSERT_TRUE (dialog.waitForEnd());
        EXPECT_EQ (dialog.result, testCase.expectedResult);
        EXPECT_EQ (dialog.name, testCase.typed);
    }
}

// A producer types the name the moment the dialog appears. On a busy machine the window manager activates the
// new window a moment later: until then the X server still sends the keys to the window that was active (the
// editor's), and the dialog's own keys reach it without its name field having the focus. When the focus does
// arrive, it must not select what was typed for the next key to replace.
TEST (SavePresetDialog, KeysTypedTheMomentItAppearsAllLandInTheName)
{
    const auto windowManager = juce::SystemStats::getEnvironmentVariable ("ORVIK_TEST_WINDOW_MANAGER_PID", {}).getIntValue();
    if (windowManager <= 0)
        GTEST_SKIP() << "run by tools/with-window-manager.sh, which names the window manager to pause";

    juce::Component editorWindow;
    editorWindow.setSize (300, 200);
    editorWindow.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editorWindow.setVisible (true);

    // The window manager paused: it cannot map or activate the dialog until it runs again.
    struct PausedProcess
    {
        explicit PausedProcess (int p) : pid (p) { ::kill (pid, SIGSTOP); }
        ~PausedProcess() { resume(); }
        void resume() { if (pid > 0) ::kill (std::exchange (pid, 0), SIGCONT); }
        int pid;
    } pausedWindowManager (windowManager);

    LaunchedDialog launched;
    auto* dialog = launched.window;
    ASSERT_NE (dialog, nullptr);
    auto* field = dialog->getTextEditor ("name");
    EXPECT_FALSE (field->hasKeyboardFocus (false)) << "the dialog cannot be active yet";

    type (editorWindow, "My ");
    type (*dialog, "K");
    pausedWindowManager.resume();
    // Once the window manager has activated the dialog, its name field has the focus, with the caret after the text.
    ASSERT_TRUE (pumpMessagesUntil ([dialog, field] { return holdsInputFocus (*dialog) && field->hasKeyboardFocus (false); }, 10000))
        << "typed so far: " << field->getText();
    type (*dialog, "eys");
    dialog->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));

    ASSERT_TRUE (launched.waitForEnd());
    EXPECT_EQ (launched.result, 1);
    EXPECT_EQ (launched.name, "My Keys");
}
