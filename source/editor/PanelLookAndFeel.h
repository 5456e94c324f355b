#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look of the editor and of every window it opens (the preset menu, message boxes, the "Save preset"
// dialog and JUCE's own file chooser): the panel's dark surfaces, its light warm lettering and its amber
// accent. Users hold it through juce::SharedResourcePointer<PanelLookAndFeel>, so it lives as long as
// the last window that paints with it.
class PanelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PanelLookAndFeel();

    // JUCE's own file chooser window (opened where the desktop offers no native one) is built with the
    // default look; this gives it the panel's. The dialog must not outlive this object.
    void applyToFileChooserDialog (juce::FileChooserDialogBox& dialog);

    // Where drawAlertBox puts the box's icon: in the column left of the text, wholly inside the box.
    static juce::Rectangle<float> alertIconArea();

    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;

    juce::AttributedString createFileChooserHeaderText (const juce::String& title,
                                                        const juce::String& instructions) override;
    void drawFileBrowserRow (juce::Graphics&, int width, int height,
                             const juce::File& file, const juce::String& filename, juce::Image* icon,
                             const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                             bool isDirectory, bool isItemSelected, int itemIndex,
                             juce::DirectoryContentsDisplayComponent&) override;
    juce::Button* createFileBrowserGoUpButton() override;
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawResizableWindowBorder (juce::Graphics&, int w, int h, const juce::BorderSize<int>& border,
                                    juce::ResizableWindow&) override;
};

// An alert window in the panel's look. It holds the look itself, so the window may stay open after the
// editor that opened it has closed.
class PanelAlertWindow : public juce::AlertWindow,
                         private juce::Timer
{
public:
    PanelAlertWindow (const juce::String& title, const juce::String& message,
                      juce::MessageBoxIconType iconType, juce::Component* componentToCentreAround = nullptr);
    ~PanelAlertWindow() override;

    // Keys the dialog's buttons do not take go into its first text field, also while that field does not
    // have the keyboard focus yet: the window manager activates a new window a moment after it appears, and
    // until then the keys typed reach the window behind the dialog, which passes them to the dialog.
    bool keyPressed (const juce::KeyPress& key) override;

    // A dialog with a text field gives it the keyboard focus as soon as its window is active: the window
    // manager may activate it long after it appeared, and on Linux JUCE then focuses nothing inside it.
    void visibilityChanged() override;

private:
    juce::TextEditor* firstTextField() const;
    void timerCallback() override;

    juce::SharedResourcePointer<PanelLookAndFeel> look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelAlertWindow)
};

// JUCE's asynchronous message box with an OK button, built through the panel's look (without a component to take
// the look from, JUCE would build it with the default one); it returns at once.
void showPanelMessage (const juce::String& title, const juce::String& text, juce::MessageBoxIconType iconType);
