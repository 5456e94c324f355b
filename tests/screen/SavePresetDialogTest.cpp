#include "editor/Panel.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

using namespace orvik_test;

// The real "Save preset" dialog on screen: its name field has the keyboard focus when it opens, so typing
// goes into it; Enter saves what was typed and Escape cancels.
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
        int result = -1;
        juce::String name;
        bool ended = false;
        Panel::launchSavePresetDialog ([&] (int r, const juce::String& n) { result = r; name = n; ended = true; });
        pumpMessages (300);

        auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        ASSERT_NE (dialog, nullptr);
        ASSERT_NE (dialog->getPeer(), nullptr);
        EXPECT_TRUE (dialog->getTextEditor ("name")->hasKeyboardFocus (false));

        for (const auto* c = testCase.typed; *c != 0; ++c)
            dialog->getPeer()->handleKeyPress (juce::KeyPress (*c, 0, (juce::juce_wchar) *c));
        dialog->getPeer()->handleKeyPress (juce::KeyPress (testCase.key));

        ASSERT_TRUE (pumpMessagesUntil ([&] { return ended; }, 2000));
        EXPECT_EQ (result, testCase.expectedResult);
        EXPECT_EQ (name, testCase.typed);
    }
}
