#include "editor/Panel.h"
#include "editor/PanelLookAndFeel.h"
#include "presets/FactoryPresets.h"

namespace
{
    // Menu item IDs: the three commands, then one ID per list position from firstPresetItemId.
    constexpr int saveItemId = 1;
    constexpr int saveAsItemId = 2;
    constexpr int deleteItemId = 3;
    constexpr int firstPresetItemId = 100;

    constexpr int saveDialogSaveResult = 1;
    constexpr int saveDialogCancelResult = 0;
    constexpr const char* saveDialogNameField = "name";
}

bool Panel::isUserPreset() const
{
    return owner.currentPresetName != initPresetName && findFactoryPreset (owner.currentPresetName) == nullptr;
}

void Panel::stepPreset (int step)
{
    const juce::ScopedLock lock (owner.stateLock);

    // A current name missing from the list counts as position -1, so next goes to the first entry.
    const auto names = getAllPresetNames();
    const int count = names.size();
    const int current = names.indexOf (owner.currentPresetName);
    loadPreset (names[(count + current + step) % count]);
}

juce::PopupMenu Panel::createPresetMenu (const juce::StringArray& names) const
{
    juce::PopupMenu menu;
    for (int position = 0; position < names.size(); ++position)
        menu.addItem (firstPresetItemId + position, names[position]);

    menu.addSeparator();
    const bool userPreset = isUserPreset();
    menu.addItem (saveItemId, "Save", userPreset);
    menu.addItem (saveAsItemId, "Save As...", true);
    menu.addItem (deleteItemId, "Delete user preset", userPreset);

    // A menu window takes the look given here, not its target component's.
    menu.setLookAndFeel (look);
    return menu;
}

void Panel::showPresetMenu()
{
    const juce::ScopedLock lock (owner.stateLock);
    const auto names = getAllPresetNames();
    presetMenuLauncher (createPresetMenu (names), presetMenuCallback (names));
}

std::function<void (int)> Panel::presetMenuCallback (const juce::StringArray& namesWhenOpened)
{
    // The list is kept as it was when the menu opened: a chosen entry means that position then.
    // The menu window may outlive the editor by a moment: the callback keeps the look it paints with alive
    // until JUCE has deleted the window.
    return [editor = juce::Component::SafePointer<Panel> (this), namesWhenOpened, look = look] (int result)
    {
        if (editor != nullptr)
            editor->presetMenuChosen (result, namesWhenOpened);
    };
}

void Panel::presetMenuChosen (int result, const juce::StringArray& namesWhenOpened)
{
    if (result == 0)
        return;

    const juce::ScopedLock lock (owner.stateLock);

    if (result == saveItemId)
        savePreset (owner.currentPresetName);
    else if (result == saveAsItemId)
        showSavePresetDialog();
    else if (result == deleteItemId)
        deleteCurrentPreset();
    else if (juce::isPositiveAndBelow (result - firstPresetItemId, namesWhenOpened.size()))
        loadPreset (namesWhenOpened[result - firstPresetItemId]);
}

void Panel::showSavePresetDialog()
{
    savePresetDialogLauncher (savePresetDialogCallback());
}

std::function<void (int, const juce::String&)> Panel::savePresetDialogCallback()
{
    return [editor = juce::Component::SafePointer<Panel> (this)] (int result, const juce::String& typedName)
    {
        if (editor != nullptr)
            editor->savePresetDialogEnded (result, typedName);
    };
}

void Panel::launchSavePresetDialog (std::function<void (int, const juce::String&)> completion)
{
    auto* dialog = new PanelAlertWindow ("Save preset", juce::String(), juce::MessageBoxIconType::NoIcon, nullptr);
    dialog->addTextEditor (saveDialogNameField, juce::String(), "Name", false);
    dialog->addButton ("Save", saveDialogSaveResult, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", saveDialogCancelResult, juce::KeyPress (juce::KeyPress::escapeKey));

    // The modal manager runs this before it deletes the dismissed dialog, so the field is still there.
    const juce::Component::SafePointer<juce::AlertWindow> window (dialog);
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([window, completion] (int result)
    {
        completion (result, window != nullptr ? window->getTextEditorContents (saveDialogNameField) : juce::String());
    }), true);

    // Typing goes straight into the name, also before the window manager has activated the dialog (the
    // dialog passes the keys on); Enter saves and Escape cancels. The field keeps what was typed when the
    // focus reaches it late, rather than selecting it for the next key to replace.
    auto* nameField = dialog->getTextEditor (saveDialogNameField);
    nameField->setSelectAllWhenFocused (false);
    nameField->setExplicitFocusOrder (1);
    nameField->grabKeyboardFocus();
}

void Panel::savePresetDialogEnded (int result, const juce::String& typedName)
{
    if (result != saveDialogCancelResult)
        savePreset (typedName);
}
