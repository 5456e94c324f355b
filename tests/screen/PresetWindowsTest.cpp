#include "editor/Panel.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetDocument.h"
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

        // A left click on the panel at a design point. A user's click also makes the window active, which a
        // menu needs: JUCE closes a popup menu at once while its application is not in the foreground.
        void clickPanelAt (float designX, float designY)
        {
            panel->toFront (true);
            ASSERT_TRUE (pumpMessagesUntil ([] { return juce::Process::isForegroundProcess(); }, 3000));
            clickAt (*panel, { designX * Panel::editorWidth / Panel::designWidth, designY * Panel::editorHeight / Panel::designHeight });
        }

        // As a hand does it: the pointer arrives, presses, and lets go a tenth of a second later.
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
            pumpMessages (100);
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

        // The window JUCE put on the desktop last, other than the editor, once it has been showing for a moment.
        juce::Component* waitForWindow()
        {
            const auto newestWindow = [this]() -> juce::Component*
            {
                auto& desktop = juce::Desktop::getInstance();
                for (int i = desktop.getNumComponents(); --i >= 0;)
                    if (auto* window = desktop.getComponent (i); window != panel.get() && window->isShowing())
                        return window;
                return nullptr;
            };
            pumpMessagesUntil ([&] { return newestWindow() != nullptr; }, 3000);
            pumpMessages (300);
            return newestWindow();
        }

        // The front modal window, once it has been showing for a moment, if it is of this type.
        template <typename WindowType>
        static WindowType* waitForModal()
        {
            const auto frontModal = []
            {
                auto* window = dynamic_cast<WindowType*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
                return window != nullptr && window->isShowing() ? window : nullptr;
            };
            pumpMessagesUntil ([&] { return frontModal() != nullptr; }, 3000);
            pumpMessages (300);
            return frontModal();
        }

        static bool waitForNoModal()
        {
            return pumpMessagesUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 3000);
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
    auto* menu = waitForWindow();
    ASSERT_NE (menu, nullptr);

    // Down goes to the first entry; three of them reach the third: "Init Preset", then the factory list.
    for (int i = 0; i < 3; ++i)
        press (*menu, juce::KeyPress (juce::KeyPress::downKey));
    press (*menu, juce::KeyPress (juce::KeyPress::returnKey));

    const juce::String expected = factoryPresets[1].name;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return processor.currentPresetName == expected; }, 3000)) << processor.currentPresetName;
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
        auto* menu = waitForWindow();
        ASSERT_NE (menu, nullptr);
        press (*menu, juce::KeyPress (juce::KeyPress::upKey));
        press (*menu, juce::KeyPress (juce::KeyPress::returnKey));

        auto* dialog = waitForModal<juce::AlertWindow>();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getName(), "Save preset");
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
            auto* box = waitForModal<juce::AlertWindow>();
            ASSERT_NE (box, nullptr);
            EXPECT_EQ (box->getName(), "ORVIK presets");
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

        auto* chooser = waitForModal<juce::FileChooserDialogBox>();
        ASSERT_NE (chooser, nullptr);
        EXPECT_EQ (chooser->getName(), "Import ORVIK preset");
        auto* browser = findChild<juce::FileBrowserComponent> (*chooser);
        ASSERT_NE (browser, nullptr);
        EXPECT_EQ (browser->getRoot(), documents);

        auto* fileNameField = findChild<juce::TextEditor> (*browser);
        ASSERT_NE (fileNameField, nullptr);
        fileNameField->grabKeyboardFocus();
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
            auto* box = waitForModal<juce::AlertWindow>();
            ASSERT_NE (box, nullptr);
            EXPECT_EQ (box->getName(), "ORVIK presets");
            EXPECT_EQ (messages, juce::StringArray { testCase.message });
            press (*box, juce::KeyPress (juce::KeyPress::returnKey));
            ASSERT_TRUE (waitForNoModal());
            EXPECT_EQ (processor.currentPresetName, "Shared Keys");
        }
    }
}
