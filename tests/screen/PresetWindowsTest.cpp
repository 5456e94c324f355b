#include "editor/Panel.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetDocument.h"
#include "ActiveWindow.h"
#include "MessagePump.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

using namespace orvik_test;

// The preset bar's real windows on a desktop with a window manager: the editor in a window of its own,
// clicks and keys delivered through the windows' peers as the X server delivers them, and the menu,
// dialogs, chooser and message box JUCE opens for them.
namespace
{
    class PresetWindows : public ::testing::Test
    {
    protected:
        PresetWindows()
        {
            closeEveryWindow();
            panel = std::make_unique<Panel> (processor, library);

            // The real message box still opens; this only notes which text it was given.
            panel->presetMessageBox = [this, show = panel->presetMessageBox] (const juce::String& text)
            {
                messages.add (text);
                show (text);
            };
            panel->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            panel->setVisible (true);
            pumpMessages (200);
        }

        ~PresetWindows() override
        {
            closeEveryWindow();
            panel.reset();
            library.deleteRecursively();
        }

        static void closeEveryWindow()
        {
            juce::PopupMenu::dismissAllActiveMenus();
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            pumpMessages (200);
        }

        // A left click on the panel at a design point, once the window is active as a user finds it.
        void clickPanelAt (float designX, float designY)
        {
            ASSERT_TRUE (waitUntilActive (*panel));
            clickAt (*panel, { designX * Panel::editorWidth / Panel::designWidth, designY * Panel::editorHeight / Panel::designHeight });
        }

        // As a hand does it: the pointer arrives, then presses and lets go. The release follows the press at
        // once: a press held past a quarter of a second is a press-and-drag to JUCE's menus (the release picks
        // what lies under the pointer, or closes the menu), and a wait between the two can stretch that long
        // on a busy machine.
        static void clickAt (juce::Component& window, juce::Point<float> position)
        {
            auto* peer = window.getPeer();
            ASSERT_NE (peer, nullptr);
            const auto send = [peer, position] (juce::ModifierKeys buttons)
            {
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                        juce::Time::currentTimeMillis());
            };
            send ({});
            pumpMessages (100);
            send (juce::ModifierKeys::leftButtonModifier);
            send ({});
        }

        static void press (juce::Component& window, const juce::KeyPress& key)
        {
            ASSERT_NE (window.getPeer(), nullptr);
            window.getPeer()->handleKeyPress (key);
        }

        static void type (juce::Component& window, const juce::String& text)
        {
            for (auto c : text)
                press (window, juce::KeyPress ((int) c, 0, c));
        }

        // The preset menu's window, once it is showing: the front modal window on the desktop, not a dialog.
        static juce::Component* waitForMenu()
        {
            const auto menuWindow = []() -> juce::Component*
            {
                auto* window = juce::ModalComponentManager::getInstance()->getModalComponent (0);
                const bool isMenu = window != nullptr && window->isOnDesktop() && window->isShowing()
                                 && dynamic_cast<juce::TopLevelWindow*> (window) == nullptr;
                return isMenu ? window : nullptr;
            };
            pumpMessagesUntil ([&] { return menuWindow() != nullptr; }, 10000);
            return menuWindow();
        }

        // The front modal window, once it is showing, if it is of this type and has this title.
        template <typename WindowType>
        static WindowType* waitForModal (const juce::String& title)
        {
            const auto frontModal = [&title]
            {
                auto* window = dynamic_cast<WindowType*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
                return window != nullptr && window->isShowing() && window->getName() == title ? window : nullptr;
            };
            pumpMessagesUntil ([&] { return frontModal() != nullptr; }, 10000);
            return frontModal();
        }

        static bool waitForNoModal()
        {
            return pumpMessagesUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 10000);
        }

        template <typename Type>
        static Type* findChild (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* match = dynamic_cast<Type*> (child))
                    return match;
                if (auto* inner = findChild<Type> (*child))
                    return inner;
            }
            return nullptr;
        }

        static constexpr float presetNameX = 800.0f, importIconX = 990.0f, presetBarY = 35.0f;

        Orvik processor;
        juce::StringArray messages;
        const juce::File library = juce::File::createTempFile ("library");
        std::unique_ptr<Panel> panel;
    };
}

TEST_F (PresetWindows, AClickOnTheNameOpensTheMenuAndChoosingAnItemLoadsIt)
{
    clickPanelAt (presetNameX, presetBarY);
    auto* menu = waitForMenu();
    ASSERT_NE (menu, nullptr);

    // Down goes to the first entry; three of them reach the third: "Init Preset", then the factory list.
    for (int i = 0; i < 3; ++i)
        press (*menu, juce::KeyPress (juce::KeyPress::downKey));
    press (*menu, juce::KeyPress (juce::KeyPress::returnKey));

    const juce::String expected = factoryPresets[1].name;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return processor.currentPresetName == expected; }, 10000)) << processor.currentPresetName;
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 1);

    // The next tick shows the name on the bar.
    pumpMessagesUntil ([&] { return panel->presetBarText == expected; }, 1000);
    EXPECT_EQ (panel->presetBarText, expected);
}

// "Save As..." is the last entry a factory preset leaves enabled; its dialog takes the typed name. A name that
// would leave the library is refused on screen as well, with the message box, and nothing is written.
TEST_F (PresetWindows, SaveAsTypesANameAndEnterSavesItIntoTheLibrary)
{
    const struct
    {
        const char* typed;
        const char* savedFile;   // nullptr: nothing may be written
    } cases[] { { "../Outside", nullptr }, { "My Keys", "My Keys.kobuorvik" } };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.typed);
        clickPanelAt (presetNameX, presetBarY);
        auto* menu = waitForMenu();
        ASSERT_NE (menu, nullptr);
        press (*menu, juce::KeyPress (juce::KeyPress::upKey));
        press (*menu, juce::KeyPress (juce::KeyPress::returnKey));

        auto* dialog = waitForModal<juce::AlertWindow> ("Save preset");
        ASSERT_NE (dialog, nullptr);
        type (*dialog, testCase.typed);
        press (*dialog, juce::KeyPress (juce::KeyPress::returnKey));

        if (testCase.savedFile != nullptr)
        {
            ASSERT_TRUE (waitForNoModal());
            EXPECT_TRUE (library.getChildFile (testCase.savedFile).existsAsFile());
            EXPECT_EQ (processor.currentPresetName, testCase.typed);
        }
        else
        {
            auto* box = waitForModal<juce::AlertWindow> ("ORVIK presets");
            ASSERT_NE (box, nullptr);
            EXPECT_EQ (messages, juce::StringArray { PresetMessage::couldNotSave });
            press (*box, juce::KeyPress (juce::KeyPress::returnKey));
            ASSERT_TRUE (waitForNoModal());
            EXPECT_FALSE (library.getParentDirectory().getChildFile ("Outside.kobuorvik").exists());
        }
    }
    EXPECT_EQ (library.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);
}

// The import icon opens JUCE's chooser (no native one on these machines) in the documents folder; typing a
// file's name there and pressing Enter imports it, and an invalid file brings up the warning box instead.
TEST_F (PresetWindows, TheImportChooserImportsTheFileChosenAndWarnsOfAnInvalidOne)
{
    if (juce::File ("/usr/bin/zenity").exists() || juce::File ("/usr/bin/kdialog").exists())
        GTEST_SKIP() << "a native chooser would open instead of JUCE's";

    const TemporaryHome home;
    const auto documents = home.folder.getChildFile ("Documents");
    ASSERT_TRUE (documents.createDirectory());

    auto shared = createPresetTree (processor);
    shared.getChildWithProperty ("id", "DUOVOX MIX").setProperty ("value", 77.0f, nullptr);
    ASSERT_TRUE (writePresetFile (documents.getChildFile ("Shared Keys.kobuorvik"), shared));
    ASSERT_TRUE (documents.getChildFile ("Broken.kobuorvik").replaceWithText ("<ORVIK_PRESET>not a preset"));

    const struct
    {
        const char* fileName;
        const char* message;   // nullptr: imported
    } cases[] { { "Shared Keys.kobuorvik", nullptr }, { "Broken.kobuorvik", PresetMessage::incompleteImport } };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.fileName);
        clickPanelAt (importIconX, presetBarY);

        auto* chooser = waitForModal<juce::FileChooserDialogBox> ("Import ORVIK preset");
        ASSERT_NE (chooser, nullptr);
        auto* browser = findChild<juce::FileBrowserComponent> (*chooser);
        ASSERT_NE (browser, nullptr);
        EXPECT_EQ (browser->getRoot(), documents);

        auto* fileNameField = findChild<juce::TextEditor> (*browser);
        ASSERT_NE (fileNameField, nullptr);
        // JUCE's chooser, unlike the plug-in's own dialogs, takes keys only into the field with the focus, which it
        // can have once the window manager has activated the chooser.
        ASSERT_TRUE (pumpMessagesUntil ([fileNameField]
        {
            fileNameField->grabKeyboardFocus();
            return fileNameField->hasKeyboardFocus (false);
        }, 10000));
        type (*chooser, testCase.fileName);
        press (*chooser, juce::KeyPress (juce::KeyPress::returnKey));

        if (testCase.message == nullptr)
        {
            ASSERT_TRUE (waitForNoModal());
            EXPECT_EQ (processor.currentPresetName, "Shared Keys");
            EXPECT_TRUE (library.getChildFile ("Shared Keys.kobuorvik").existsAsFile());
            EXPECT_FLOAT_EQ (processor.getParameters()[ParameterIndex::mix (duovox)]->getValue(), 0.77f);
        }
        else
        {
            auto* box = waitForModal<juce::AlertWindow> ("ORVIK presets");
            ASSERT_NE (box, nullptr);
            EXPECT_EQ (messages, juce::StringArray { testCase.message });
            press (*box, juce::KeyPress (juce::KeyPress::returnKey));
            ASSERT_TRUE (waitForNoModal());
            EXPECT_EQ (processor.currentPresetName, "Shared Keys");
        }
    }
}
