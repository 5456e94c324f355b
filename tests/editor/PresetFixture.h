/*
 * Gives preset tests a common setup: a fresh processor, a randomly named temporary root and a
 * Panel that uses the Presets folder below it as its library. The Panel's message and window hooks
 * are replaced by lambdas that store what they receive, so a test plays the user by calling a
 * stored completion with the result it wants. Helpers write preset files, read or set parameters
 * in real units, and take a snapshot of the state that a failed action must match afterwards.
 */
#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

#include "editor/Panel.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetDocument.h"
#include "processor/Orvik.h"

namespace juce
{
    // Readable failure output for lists of preset names.
    inline void PrintTo (const StringArray& strings, std::ostream* out)
    {
        *out << "{ \"" << strings.joinIntoString ("\", \"") << "\" }";
    }
}

namespace preset_test
{
    // An editor on a fresh processor whose library is an empty temporary folder (not yet created)
    // and whose preset messages are recorded instead of shown.
    class PresetFixture : public ::testing::Test
    {
    protected:
        // The random 64-bit suffix gives each instance its own root, so tests running side by side
        // do not share files.
        PresetFixture()
            : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getChildFile ("orvik-preset-test-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()))),
              folder (root.getChildFile ("Presets")),
              outside (root.getChildFile ("Desktop"))
        {
            // Only this folder is created; the library stays absent so that tests can cover a
            // missing library and its creation by the first write.
            outside.createDirectory();
            panel = std::make_unique<Panel> (processor, folder);
            // Has to follow the creation of the panel, because the hooks are members of it.
            recordWindows();
        }

        // Messages and the windows that preset actions open are recorded, never put on screen.
        void recordWindows()
        {
            panel->presetMessageBox = [this] (const juce::String& text) { messages.add (text); };
            panel->presetMenuLauncher = [this] (juce::PopupMenu menu, std::function<void (int)> completion)
            {
                // The completion is stored, not run: nothing happens until the test calls it,
                // possibly after the panel is gone.
                openedMenus.push_back ({ std::move (menu), std::move (completion) });
            };
            panel->savePresetDialogLauncher = [this] (std::function<void (int, const juce::String&)> completion)
            {
                openedDialogs.push_back (std::move (completion));
            };
            panel->fileChooserLauncher = [this] (juce::FileChooser& chooser, int flags, std::function<void (const juce::File&)> completion)
            {
                openedChoosers.push_back ({ &chooser, flags, std::move (completion) });
            };
        }

        ~PresetFixture() override
        {
            // The panel goes first, while the processor and the files it works with still exist. A
            // test that has already reset it loses nothing, since resetting an empty pointer does
            // nothing.
            panel.reset();
            root.deleteRecursively();
        }

        float real (const juce::String& id) const
        {
            // The id must belong to an existing parameter, as the pointer is used unchecked.
            auto* parameter = processor.parameters.getParameter (id);
            // getValue() is normalised to 0..1, so it is mapped back to the parameter's own range,
            // such as 77 for a mix of 77.
            return parameter->convertFrom0to1 (parameter->getValue());
        }

        void setReal (const juce::String& id, float value)
        {
            auto* parameter = processor.parameters.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        // Normalised values in the processor's parameter order, so two snapshots compare element
        // by element.
        std::vector<float> parameterValues() const
        {
            std::vector<float> values;
            for (auto* parameter : processor.getParameters())
                values.push_back (parameter->getValue());
            return values;
        }

        // Compares exactly, without tolerance: a reset has to restore the very default value, not
        // one close to it.
        bool allParametersAtDefault() const
        {
            for (auto* parameter : processor.getParameters())
                if (parameter->getValue() != parameter->getDefaultValue())
                    return false;
            return true;
        }

        // A complete preset of the current settings except for its "DUOVOX MIX".
        juce::File writePreset (const juce::File& file, float duovoxMix)
        {
            auto preset = createPresetTree (processor);
            // A ValueTree is a handle to shared data, so setting the property through the
            // temporary child changes the preset itself.
            preset.getChildWithProperty ("id", "DUOVOX MIX").setProperty ("value", duovoxMix, nullptr);
            // Lets a test write into a library or subfolder that does not exist yet.
            file.getParentDirectory().createDirectory();
            EXPECT_TRUE (writePresetFile (file, preset));
            return file;
        }

        juce::File userFile (const juce::String& name, const juce::String& extension = ".kobuorvik") const
        {
            return folder.getChildFile (name + extension);
        }

        juce::File addUserPreset (const juce::String& name, float duovoxMix = 50.0f)
        {
            return writePreset (userFile (name), duovoxMix);
        }

        static juce::File writeText (const juce::File& file, const juce::String& text)
        {
            file.getParentDirectory().createDirectory();
            EXPECT_TRUE (file.replaceWithText (text));
            return file;
        }

        juce::StringArray libraryFileNames() const
        {
            // Directories are listed too, so a stray folder also counts as a change. Sorting
            // removes the dependence on the order in which the file system returns entries.
            juce::StringArray names;
            for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
                names.add (file.getFileName());
            names.sort (false);
            return names;
        }

        // Init Preset comes first, then the factory table in its own order. The tests count on 16
        // names here, which puts the first user preset at index 16.
        static juce::StringArray factoryNames()
        {
            juce::StringArray names { "Init Preset" };
            for (const auto& preset : factoryPresets)
                names.add (preset.name);
            return names;
        }

        // Snapshot of everything a failed preset action must leave alone.
        struct Unchanged
        {
            std::vector<float> values;
            juce::String name;
            // Names only; a test that cares about file contents has to read them itself.
            juce::StringArray files;
        };

        Unchanged unchanged() const { return { parameterValues(), processor.currentPresetName, libraryFileNames() }; }

        // Expects exactly one message, so clear any earlier ones before the action under test.
        void expectFailure (const Unchanged& before, const juce::String& message)
        {
            EXPECT_EQ (messages, juce::StringArray { message });
            EXPECT_EQ (parameterValues(), before.values);
            EXPECT_EQ (processor.currentPresetName, before.name);
            EXPECT_EQ (libraryFileNames(), before.files);
        }

        Orvik processor;
        // Members are initialised in this order: folder and outside are built from root, so root
        // must stay above them.
        juce::File root;
        juce::File folder;
        juce::File outside;
        std::unique_ptr<Panel> panel;
        juce::StringArray messages;

        struct OpenedMenu
        {
            juce::PopupMenu menu;
            std::function<void (int)> completion;
        };

        struct OpenedChooser
        {
            // Not owned; the record does not keep the chooser alive.
            juce::FileChooser* chooser;
            int flags;
            std::function<void (const juce::File&)> completion;
        };

        std::vector<OpenedMenu> openedMenus;
        // Each completion takes the dialog's result number and the typed name.
        std::vector<std::function<void (int, const juce::String&)>> openedDialogs;
        std::vector<OpenedChooser> openedChoosers;
    };
}
