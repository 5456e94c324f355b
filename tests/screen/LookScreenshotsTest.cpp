/*
 * Opens the editor's preset menu, message boxes, save dialog and file chooser on a real display
 * and checks each for the panel's look. A test launches one window, picks it up as JUCE's current
 * modal component, pictures it while it is still open, and then compares its look, title, buttons
 * and colours with what is expected. Messages have to be pumped between those steps, as windows
 * appear, paint and end through the message loop. The fixture holds the processor, the library
 * location and the panel for one test, and ends whatever is still modal before the panel goes.
 */
#include "editor/Panel.h"
#include "editor/PanelLookAndFeel.h"
#include "editor/PanelPalette.h"
#include "editor/UserGuide.h"
#include "presets/PresetLibrary.h"
#include "ActiveWindow.h"
#include "Artefacts.h"
#include "MessagePump.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

using namespace orvik_test;

namespace juce
{
    // GoogleTest finds PrintTo through the argument's namespace, so these overloads have to live
    // in juce. An array of Save and Cancel prints as { "Save", "Cancel" }, and an empty one as {
    // "" }.
    inline void PrintTo (const StringArray& strings, std::ostream* out)
    {
        *out << "{ \"" << strings.joinIntoString ("\", \"") << "\" }";
    }

    // With true the alpha is printed too, so opaque white reads FFFFFFFF and two colours that
    // differ only in alpha can be told apart.
    inline void PrintTo (const Colour& colour, std::ostream* out)
    {
        *out << colour.toDisplayString (true);
    }
}

namespace
{
    // Every window the editor opens, opened for real on the display, pictured into build/artefacts and
    // checked for the panel's look: the same LookAndFeel, the panel surface as background, and the same
    // titles, texts and buttons as ever.
    class LookScreenshots : public ::testing::Test
    {
    protected:
        LookScreenshots()
        {
            panel = std::make_unique<Panel> (processor, library);
        }

        // Runs after a failed ASSERT as well, so a window left open by one test is not taken by
        // the next for its own.
        ~LookScreenshots() override
        {
            // Modal windows end first, while the panel that opened some of them still exists; the
            // library goes last, once no panel is left to use it.
            closeEverything();
            panel.reset();
            library.deleteRecursively();

            // The look is the editor's own: the process-wide default (a host's, in a plug-in) stays as it was.
            EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), defaultLookBefore);
        }

        // The window shown modally most recently, once it is on screen (menus, dialogs and choosers are modal).
        static juce::Component* waitForModalWindow()
        {
            // Pumping messages can delete the window; a SafePointer then turns null instead of
            // dangling.
            juce::Component::SafePointer<juce::Component> window;
            pumpMessagesUntil ([&]
            {
                // Asked afresh on each check, so a modal component that gives way to another is
                // not held on to.
                window = juce::Component::getCurrentlyModalComponent();
                return window != nullptr && window->isShowing();
            }, 10000);
            pumpMessages (300);
            // Null when no modal component turned up or when it was deleted meanwhile. The tests'
            // dynamic_cast passes null on, so their ASSERT_NE covers this and a window of the
            // wrong type.
            return window.getComponent();
        }

        static void closeEverything()
        {
            juce::PopupMenu::dismissAllActiveMenus();
            pumpMessagesUntil ([]
            {
                // Ends only the front modal component per check; with a dialog above a menu, the
                // menu becomes current and is ended on a later check.
                if (auto* window = juce::Component::getCurrentlyModalComponent())
                    window->exitModalState (0);
                return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
            }, 10000);
            // JUCE delivers the result of a modal component asynchronously, after it has stopped
            // counting as modal, so callbacks still on their way get time to run here.
            pumpMessages (100);
        }

        // Compares addresses, not types: getLookAndFeel() searches up through the parents and ends
        // at the process-wide default, so a window that was never given the look fails.
        bool usesPanelLook (juce::Component& window) const
        {
            return &window.getLookAndFeel() == &look.get();
        }

        static juce::Image picture (juce::Component& window, const juce::String& artefactName)
        {
            // The component paints itself into the image at scale 1. Pixel positions therefore
            // equal component positions, and neither the native title bar nor an overlapping
            // window shows up.
            auto image = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
            saveArtefact (image, artefactName);
            return image;
        }

        // The colour most pixels of the picture have.
        static juce::Colour dominantColour (const juce::Image& image)
        {
            std::map<juce::uint32, int> counts;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    ++counts[image.getPixelAt (x, y).getARGB()];

            // The picture needs at least one pixel, as the result of max_element is dereferenced.
            // Of two equally frequent colours the one with the lower ARGB value wins, since the
            // map is ordered by it.
            return juce::Colour (std::max_element (counts.begin(), counts.end(),
                                                   [] (const auto& a, const auto& b) { return a.second < b.second; })->first);
        }

        template <typename Type>
        static juce::Array<Type*> descendantsOf (juce::Component& parent)
        {
            juce::Array<Type*> found;
            for (auto* child : parent.getChildren())
            {
                // A match is searched for further matches as well, and stands before its own
                // descendants in the result. The parent passed in is not tested itself.
                if (auto* match = dynamic_cast<Type*> (child))
                    found.add (match);
                found.addArray (descendantsOf<Type> (*child));
            }
            return found;
        }

        // The texts of the window's visible text buttons, left to right.
        static juce::StringArray buttonTextsLeftToRight (juce::Component& window)
        {
            auto buttons = descendantsOf<juce::TextButton> (window);
            buttons.removeIf ([] (auto* button) { return ! button->isVisible(); });

            std::sort (buttons.begin(), buttons.end(), [&] (auto* a, auto* b)
            {
                // Buttons may have different parents, and getX() alone is relative to the parent,
                // so both positions are converted to the window's coordinates first.
                return window.getLocalArea (a, a->getLocalBounds()).getX() < window.getLocalArea (b, b->getLocalBounds()).getX();
            });

            juce::StringArray texts;
            for (auto* button : buttons)
                texts.add (button->getButtonText());
            return texts;
        }

        // Declared first, so it is initialised before the look, the processor and the panel exist
        // and records the default from before them.
        const juce::LookAndFeel* defaultLookBefore = &juce::LookAndFeel::getDefaultLookAndFeel();
        // One instance is shared by all holders of such a pointer in the process, which is what
        // makes the address comparison in usesPanelLook() meaningful.
        juce::SharedResourcePointer<PanelLookAndFeel> look;
        Orvik processor;
        // createTempFile only chooses an unused name and creates nothing, so each test starts with
        // no library on disk.
        const juce::File library = juce::File::createTempFile ("library");
        std::unique_ptr<Panel> panel;
    };
}

TEST_F (LookScreenshots, PresetMenuOfAPanelOnScreen)
{
    // Only this test puts the panel itself on the desktop, since the menu depends on the state of
    // the panel's window.
    panel->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    panel->setVisible (true);

    // A menu closes when a window the window manager is still placing reports a move (JUCE takes it for a
    // click outside the menu), and when its application loses the focus: the panel's window settles and
    // takes the focus first.
    ASSERT_TRUE (waitUntilActive (*panel));
    EXPECT_TRUE (usesPanelLook (*panel));

    panel->showPresetMenu();
    auto* menu = waitForModalWindow();
    ASSERT_NE (menu, nullptr);
    const auto image = picture (*menu, "look_preset_menu.png");

    EXPECT_TRUE (usesPanelLook (*menu));
    EXPECT_EQ (dominantColour (image), palette::panel);

    // The menu should list the presets first and then its three commands. The arrays are compared
    // in order, so a missing, extra or moved entry fails.
    auto expectedItems = panel->getAllPresetNames();
    expectedItems.addArray ({ "Save", "Save As...", "Delete user preset" });
    juce::StringArray shownItems;
    // The rows' class is private to JUCE, so their texts are read from the accessibility titles;
    // rows without a title, such as separators, are passed over.
    for (auto* item : menu->getChildren())
        if (auto* handler = item->getAccessibilityHandler(); handler != nullptr && handler->getTitle().isNotEmpty())
            shownItems.add (handler->getTitle());
    EXPECT_EQ (shownItems, expectedItems);
}

TEST_F (LookScreenshots, PresetMessageBoxWithItsWarningIconInside)
{
    showPresetMessage (PresetMessage::incompleteImport);
    auto* box = dynamic_cast<juce::AlertWindow*> (waitForModalWindow());
    ASSERT_NE (box, nullptr);
    const auto image = picture (*box, "look_message_box.png");

    EXPECT_TRUE (usesPanelLook (*box));
    EXPECT_EQ (box->getName(), "ORVIK presets");
    // The description a screen reader gets holds the title and the message, so this checks the
    // displayed text without access to the window's private members.
    EXPECT_EQ (box->getDescription(), juce::String ("ORVIK presets. ") + PresetMessage::incompleteImport);
    EXPECT_EQ (box->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (buttonTextsLeftToRight (*box), juce::StringArray { "OK" });
    EXPECT_EQ (dominantColour (image), palette::panel);

    // The icon is the amber in the column left of the text, above the buttons; all of it lies inside
    // the box, clear of its edges.
    juce::Rectangle<int> icon;
    // Grows a rectangle around the amber pixels: with the first at (20, 30) and the furthest at
    // (49, 54) it ends up 30 wide and 25 high, just enough for the checks below.
    for (int y = 0; y < image.getHeight() * 2 / 3; ++y)
        for (int x = 0; x < 80; ++x)
            if (image.getPixelAt (x, y) == palette::amber)
                icon = icon.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : icon.getUnion ({ x, y, 1, 1 });

    // Without any amber pixel the rectangle stays empty, and its width and height of 0 fail here.
    EXPECT_GE (icon.getWidth(), 30);
    EXPECT_GE (icon.getHeight(), 25);
    // reduced (4) takes 4 pixels off each side, so in a 400 by 200 box the icon must lie within x
    // 4 to 396 and y 4 to 196.
    EXPECT_TRUE (image.getBounds().reduced (4).contains (icon)) << icon.toString() << " in " << image.getBounds().toString();
}

TEST_F (LookScreenshots, UserGuideNotFoundBox)
{
    showUserGuideMessage (userGuideNotFoundMessage (installedUserGuideLocations()));
    auto* box = dynamic_cast<juce::AlertWindow*> (waitForModalWindow());
    ASSERT_NE (box, nullptr);
    const auto image = picture (*box, "look_user_guide_not_found.png");

    EXPECT_TRUE (usesPanelLook (*box));
    EXPECT_EQ (box->getName(), "ORVIK user guide");
    EXPECT_EQ (buttonTextsLeftToRight (*box), juce::StringArray { "OK" });
    EXPECT_EQ (dominantColour (image), palette::panel);
}

TEST_F (LookScreenshots, SavePresetDialogWithATypedName)
{
    juce::String typed;
    bool ended = false;
    Panel::launchSavePresetDialog ([&] (int, const juce::String& name) { typed = name; ended = true; });
    auto* dialog = dynamic_cast<juce::AlertWindow*> (waitForModalWindow());
    ASSERT_NE (dialog, nullptr);

    // Sends one key press per character through the native peer, the way keys from the window
    // system enter JUCE, up to the terminating zero.
    for (const auto* c = "Warm Tape"; *c != 0; ++c)
        dialog->getPeer()->handleKeyPress (juce::KeyPress (*c, 0, (juce::juce_wchar) *c));
    pumpMessages (100);
    const auto image = picture (*dialog, "look_save_dialog.png");

    EXPECT_TRUE (usesPanelLook (*dialog));
    EXPECT_TRUE (usesPanelLook (*dialog->getTextEditor ("name")));
    EXPECT_EQ (dialog->getName(), "Save preset");
    EXPECT_EQ (dialog->getAlertType(), juce::MessageBoxIconType::NoIcon);
    // The outer parentheses keep the comma between the two texts from splitting the macro's
    // arguments.
    EXPECT_EQ (buttonTextsLeftToRight (*dialog), (juce::StringArray { "Save", "Cancel" }));
    EXPECT_EQ (dominantColour (image), palette::panel);

    // Escape cancels, yet the callback still receives the typed name, which the last check relies
    // on.
    dialog->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ended; }, 10000));
    EXPECT_EQ (typed, "Warm Tape");
}

TEST_F (LookScreenshots, ImportFileChooserWhereNoNativeOneExists)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "this desktop has a native file chooser";

    const TemporaryHome home;
    const auto documents = home.folder.getChildFile ("Documents");
    documents.getChildFile ("Sessions").createDirectory();
    // Of the four entries in the folder three should be listed, the subfolder and the two presets;
    // notes.txt is there to be filtered out. The contents play no part, as nothing is imported.
    for (const auto* name : { "Bright Keys.kobuorvik", "Dusty Drums.kobuorvik", "notes.txt" })
        documents.getChildFile (name).replaceWithText ("<ORVIK/>");

    panel->openPresetFileChooser (false);
    auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (waitForModalWindow());
    ASSERT_NE (dialog, nullptr);

    // Once the folder is read, a preset file is selected, so the picture shows a chosen row as well.
    auto* list = descendantsOf<juce::FileListComponent> (*dialog).getFirst();
    ASSERT_NE (list, nullptr);
    // JUCE reads the folder on a background thread, so the rows appear only some time after the
    // chooser does.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return list->getModel()->getNumRows() == 3; }, 10000));
    list->selectRow (1);
    pumpMessages (200);
    const auto image = picture (*dialog, "look_file_chooser.png");

    EXPECT_TRUE (usesPanelLook (*dialog));
    EXPECT_EQ (dialog->getName(), "Import ORVIK preset");
    EXPECT_EQ (buttonTextsLeftToRight (*dialog), (juce::StringArray { "Cancel", "Open" }));
    // Probes one pixel near the left edge at half height, for example (6, 200) in a picture 400
    // high, because the file list may well cover more of this window than the panel colour.
    EXPECT_EQ (image.getPixelAt (6, image.getHeight() / 2), palette::panel);
}
