/*
 * Paints JUCE's alert boxes, menus, buttons, text fields and file browser in the panel's own
 * colours. The constants below feed both the colour scheme set up in the constructor and the
 * drawing methods, so a control gets its colour either through findColour or straight from a
 * constant. A message travels from showPanelMessage through createAlertWindow to a
 * PanelAlertWindow, which attaches the look to itself; JUCE then calls back into drawAlertBox and
 * the button methods to paint it. PanelAlertWindow also sees that typing reaches its text field,
 * when it has one, even before that field has the keyboard focus.
 */
#include "editor/PanelLookAndFeel.h"

#include "editor/PanelPalette.h"

namespace
{
    const juce::Colour surface = palette::panel;
    // Fields, lists and buttons sit a step darker than the panel, as its displays sit in their bezels.
    const juce::Colour well = palette::knobBody;
    // Three tenths of the way from the panel colour to the dim legend colour, so outlines follow
    // if either palette entry changes.
    const juce::Colour edge = palette::panel.interpolatedWith (palette::legendDim, 0.3f);
    const juce::Colour ink = palette::legend;
    const juce::Colour inkDim = palette::legendDim;
    const juce::Colour accent = palette::amber;
    const juce::Colour onAccent = palette::groove;

    constexpr float cornerSize = 3.0f;

    // AlertWindow lays its text out to the right of this column when the box has an icon, and from this
    // distance below the top edge.
    constexpr int alertIconColumnWidth = 80;
    // Shared by alertIconArea and drawAlertBox, so the icon and the first line of text start at
    // the same height.
    constexpr float alertTextTop = 30.0f;

    // The button Return presses is the one to take: it is drawn in the accent colour.
    bool isDefaultButton (const juce::Button& button)
    {
        // The shortcuts given in createAlertWindow decide this: the single button of a one-button
        // box and the first of two have Return, while a three-button box gives Return to none and
        // so shows no accented button.
        return button.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    }

    // Expects an icon type other than NoIcon: whatever is neither a warning nor an info icon falls
    // through to the question mark, so drawAlertBox tests for NoIcon before calling.
    void drawAlertIcon (juce::Graphics& g, juce::MessageBoxIconType iconType, juce::Rectangle<float> area)
    {
        g.setColour (accent);

        if (iconType == juce::MessageBoxIconType::WarningIcon)
        {
            juce::Path triangle;
            triangle.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(),
                                  area.getX(), area.getBottom());
            g.fillPath (triangle.createPathWithRoundedCorners (4.0f));

            // The exclamation mark, drawn as shapes so it sits in the triangle whatever the fonts.
            const auto barWidth = area.getWidth() * 0.11f;
            g.setColour (onAccent);
            // In the 46 by 40 area of alertIconArea the bar is about 5 wide and 14.4 high, centred
            // 22 below the top, so it ends near 29. The dot below is centred at 34 and starts near
            // 31.5, which leaves a gap of roughly 2.
            g.fillRoundedRectangle (juce::Rectangle<float> (barWidth, area.getHeight() * 0.36f)
                                        .withCentre ({ area.getCentreX(), area.getY() + area.getHeight() * 0.55f }),
                                    barWidth * 0.5f);
            g.fillEllipse (juce::Rectangle<float> (barWidth, barWidth)
                               .withCentre ({ area.getCentreX(), area.getY() + area.getHeight() * 0.85f }));
            return;
        }

        // The disc takes its diameter from the height alone, so the 46 by 40 area gives a circle
        // of 40 with 3 units free on each side.
        const auto disc = area.withSizeKeepingCentre (area.getHeight(), area.getHeight());
        g.fillEllipse (disc);
        g.setColour (onAccent);
        g.setFont (juce::Font (disc.getHeight() * 0.7f, juce::Font::bold));
        g.drawText (iconType == juce::MessageBoxIconType::InfoIcon ? "i" : "?", disc, juce::Justification::centred, false);
    }

    void drawFolderIcon (juce::Graphics& g, juce::Rectangle<float> area)
    {
        // Both dimensions come from the height of the area: a height of 16 gives a folder 19.2
        // wide and 14.4 high. The step in its top edge, from 40 to 50 percent of the width, forms
        // the tab.
        const auto box = area.withSizeKeepingCentre (area.getHeight() * 1.2f, area.getHeight() * 0.9f);
        juce::Path folder;
        folder.startNewSubPath (box.getX(), box.getBottom());
        folder.lineTo (box.getX(), box.getY());
        folder.lineTo (box.getX() + box.getWidth() * 0.4f, box.getY());
        folder.lineTo (box.getX() + box.getWidth() * 0.5f, box.getY() + box.getHeight() * 0.18f);
        folder.lineTo (box.getRight(), box.getY() + box.getHeight() * 0.18f);
        folder.lineTo (box.getRight(), box.getBottom());
        folder.closeSubPath();
        g.fillPath (folder.createPathWithRoundedCorners (1.5f));
    }

    void drawDocumentIcon (juce::Graphics& g, juce::Rectangle<float> area)
    {
        // The half-unit inset makes room for most of the outer half of the 1.2 wide stroke, which
        // is centred on the path.
        const auto page = area.withSizeKeepingCentre (area.getHeight() * 0.72f, area.getHeight()).reduced (0.5f);
        const auto fold = page.getWidth() * 0.35f;
        juce::Path outline;
        outline.startNewSubPath (page.getX(), page.getY());
        outline.lineTo (page.getRight() - fold, page.getY());
        outline.lineTo (page.getRight(), page.getY() + fold);
        outline.lineTo (page.getRight(), page.getBottom());
        outline.lineTo (page.getX(), page.getBottom());
        outline.closeSubPath();
        // A second, open sub-path draws the turned-down corner. It has to follow closeSubPath, or
        // its lines would join the page outline.
        outline.startNewSubPath (page.getRight() - fold, page.getY());
        outline.lineTo (page.getRight() - fold, page.getY() + fold);
        outline.lineTo (page.getRight(), page.getY() + fold);
        g.strokePath (outline, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved));
    }
}

// The scheme's colours are positional, so their order must stay as it is. The base constructor
// applies the scheme to JUCE's colour ids first, and the calls in the body then replace single
// entries; a later setColourScheme would overwrite them.
PanelLookAndFeel::PanelLookAndFeel()
    : juce::LookAndFeel_V4 (juce::LookAndFeel_V4::ColourScheme (surface,    // window background
                                                                well,       // widget background
                                                                surface,    // menu background
                                                                edge,       // outline
                                                                ink,        // default text
                                                                accent,     // default fill
                                                                onAccent,   // highlighted text
                                                                accent,     // highlighted fill
                                                                ink))       // menu text
{
    setColour (juce::AlertWindow::backgroundColourId, surface);
    setColour (juce::AlertWindow::textColourId, ink);
    setColour (juce::AlertWindow::outlineColourId, edge);
    setColour (juce::TextEditor::focusedOutlineColourId, accent);
    // The selection is translucent, so selected text can keep the normal ink colour instead of the
    // one meant for a solid accent fill.
    setColour (juce::TextEditor::highlightColourId, accent.withAlpha (0.35f));
    setColour (juce::TextEditor::highlightedTextColourId, ink);
    setColour (juce::ComboBox::focusedOutlineColourId, accent);
    setColour (juce::ScrollBar::thumbColourId, inkDim.withAlpha (0.6f));
    setColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId, well);
    setColour (juce::FileBrowserComponent::filenameBoxBackgroundColourId, well);
    setColour (juce::FileChooserDialogBox::titleTextColourId, ink);
}

// Restyles a file dialog that has already been built. The dialog does not own the look, so this
// object must outlive it or be detached from it first.
void PanelLookAndFeel::applyToFileChooserDialog (juce::FileChooserDialogBox& dialog)
{
    dialog.setLookAndFeel (this);
    // A dialog window keeps the background colour it was constructed with, so changing the look
    // alone would leave the old one in place.
    dialog.setBackgroundColour (findColour (juce::AlertWindow::backgroundColourId));

    // The header text is laid out, with its colours, when the content is resized.
    if (auto* content = dialog.getContentComponent())
        content->resized();

    dialog.repaint();
}

// With 17 on the left and a width of 46 the icon ends at 63, which leaves another 17 before the
// text column begins at 80. Changing one of these numbers or alertIconColumnWidth alone puts the
// icon off centre in its column.
juce::Rectangle<float> PanelLookAndFeel::alertIconArea()
{
    return { 17.0f, alertTextTop, 46.0f, 40.0f };
}

// Returns a new window that the caller must delete or hand to JUCE to delete. Escape gives 0 in
// each of the three layouts, so callers can treat 0 as cancel or dismissed. Return gives 0 with
// one button and 1 with two.
juce::AlertWindow* PanelLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                        const juce::String& button1, const juce::String& button2,
                                                        const juce::String& button3, juce::MessageBoxIconType iconType,
                                                        int numButtons, juce::Component* associatedComponent)
{
    auto* window = new PanelAlertWindow (title, message, iconType, associatedComponent);

    // The same buttons, results and keys as JUCE's own message boxes.
    if (numButtons == 1)
    {
        window->addButton (button1, 0, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));
        return window;
    }

    // The first letter of a label, in lower case and without modifiers, also presses that button.
    const juce::KeyPress button1Shortcut ((int) juce::CharacterFunctions::toLowerCase (button1[0]), 0, 0);
    juce::KeyPress button2Shortcut ((int) juce::CharacterFunctions::toLowerCase (button2[0]), 0, 0);
    // When both labels begin with the same letter, as "Save" and "Skip" do, the letter goes to the
    // first button. The default KeyPress is not valid, so the second button gets no letter.
    if (button1Shortcut == button2Shortcut)
        button2Shortcut = juce::KeyPress();

    if (numButtons == 2)
    {
        window->addButton (button1, 1, juce::KeyPress (juce::KeyPress::returnKey), button1Shortcut);
        window->addButton (button2, 0, juce::KeyPress (juce::KeyPress::escapeKey), button2Shortcut);
    }
    else if (numButtons == 3)
    {
        // No button takes Return here, so isDefaultButton finds none to accent. The third has
        // Escape but no letter, which is why only the first two labels are compared above.
        window->addButton (button1, 1, button1Shortcut);
        window->addButton (button2, 2, button2Shortcut);
        window->addButton (button3, 0, juce::KeyPress (juce::KeyPress::escapeKey));
    }

    // A count other than 1, 2 or 3 arrives here with no buttons added, leaving the caller to add
    // its own.
    return window;
}

// The text rectangle JUCE passes in is ignored, because the text has to line up with this look's
// icon. In a box 400 wide the text gets the full width without an icon, and x 80 to 400 with one.
void PanelLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                     juce::TextLayout& textLayout)
{
    const auto bounds = alert.getLocalBounds().toFloat();
    g.fillAll (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (bounds, 1.0f);

    // The layout places itself in this area by its own justification: centred without an icon, to the
    // right of the icon with one.
    auto textArea = bounds.withTrimmedTop (alertTextTop);

    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        drawAlertIcon (g, alert.getAlertType(), alertIconArea());
        textArea.removeFromLeft ((float) alertIconColumnWidth);
    }

    textLayout.draw (g, textArea);
}

int PanelLookAndFeel::getAlertWindowButtonHeight()
{
    return 30;
}

// JUCE builds and measures the alert's text with this font and the message font, so changing
// either also changes the size of the box.
juce::Font PanelLookAndFeel::getAlertWindowTitleFont()
{
    return { 17.0f, juce::Font::bold };
}

juce::Font PanelLookAndFeel::getAlertWindowMessageFont()
{
    return { 15.0f };
}

// The default button ignores the background colour it is given and uses the accent. Pressed wins
// over hovered, and disabling fades whichever fill was chosen.
void PanelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Moving the edge in by half a pixel centres the one-pixel outline on the pixel row, so it
    // stays sharp and is not cut off at the component's border.
    const auto bounds = button.getLocalBounds().toFloat().reduced (0.5f);
    const bool isDefault = isDefaultButton (button);

    auto fill = isDefault ? accent : backgroundColour;
    if (shouldDrawButtonAsDown)
        fill = fill.darker (0.25f);
    else if (shouldDrawButtonAsHighlighted)
        fill = isDefault ? fill.brighter (0.12f) : fill.brighter (0.4f);

    if (! button.isEnabled())
        fill = fill.withMultipliedAlpha (0.45f);

    g.setColour (fill);
    g.fillRoundedRectangle (bounds, cornerSize);

    const bool focused = button.hasKeyboardFocus (true) && ! isDefault;
    // The default button is outlined in its own fill, so it shows no separate border. Other
    // buttons turn to the accent outline only while they have the keyboard focus.
    g.setColour (focused ? accent : (isDefault ? fill : button.findColour (juce::ComboBox::outlineColourId)));
    g.drawRoundedRectangle (bounds, cornerSize, 1.0f);
}

// Must agree with drawButtonBackground about which button is the default, since onAccent is meant
// to be read on the accent fill; both ask isDefaultButton.
void PanelLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    auto colour = isDefaultButton (button) ? onAccent
                                           : button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                                        : juce::TextButton::textColourOffId);
    g.setColour (colour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.6f));
    g.setFont (getTextButtonFont (button, button.getHeight()).boldened());
    g.drawFittedText (button.getButtonText(), button.getLocalBounds().reduced (4, 2), juce::Justification::centred, 1);
}

void PanelLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (juce::Rectangle<int> (width, height).toFloat(), cornerSize);
}

void PanelLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (! editor.isEnabled())
        return;

    // A read-only field can hold the focus, for copying, but keeps the plain outline because
    // nothing can be typed into it.
    const bool focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle (juce::Rectangle<int> (width, height).toFloat().reduced (0.5f), cornerSize, focused ? 1.5f : 1.0f);
}

void PanelLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (edge);
    g.drawRect (0, 0, width, height);
}

void PanelLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                          bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                          const juce::String& text, const juce::String& shortcutKeyText,
                                          const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        g.setColour (edge);
        // A one-pixel line at mid-height, 8 in from each side: a separator at y 40 with height 10
        // gets its line at y 45.
        g.fillRect (area.reduced (8, 0).withHeight (1).withY (area.getCentreY()));
        return;
    }

    // An item's own colour replaces the menu's text colour, but the highlight below replaces both
    // so that the text stays readable on the highlight fill. Inactive items are never highlighted.
    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);

    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRoundedRectangle (area.reduced (3, 1).toFloat(), cornerSize);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    // The text, tick and arrows laid out as JUCE lays them out, in the colour chosen here.
    juce::LookAndFeel_V4::drawPopupMenuItem (g, area, false, isActive, false, isTicked, hasSubMenu,
                                             text, shortcutKeyText, icon, &colour);
}

juce::Font PanelLookAndFeel::getPopupMenuFont()
{
    return { 16.0f };
}

juce::AttributedString PanelLookAndFeel::createFileChooserHeaderText (const juce::String& title, const juce::String& instructions)
{
    juce::AttributedString header;
    header.setJustification (juce::Justification::centred);
    header.append (title + "\n\n", juce::Font (17.0f, juce::Font::bold), findColour (juce::FileChooserDialogBox::titleTextColourId));
    header.append (instructions, juce::Font (14.0f), inkDim);
    return header;
}

void PanelLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height,
                                           const juce::File&, const juce::String& filename, juce::Image* icon,
                                           const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                                           bool isDirectory, bool isItemSelected, int,
                                           juce::DirectoryContentsDisplayComponent& list)
{
    // The display interface is not itself a Component, so the cast finds the list behind it.
    // Colours set on that list then take effect, with this look's colours as the fallback.
    auto* listComponent = dynamic_cast<juce::Component*> (&list);
    const auto colourOf = [&] (int colourId) { return listComponent != nullptr ? listComponent->findColour (colourId) : findColour (colourId); };

    if (isItemSelected)
    {
        g.setColour (colourOf (juce::DirectoryContentsDisplayComponent::highlightColourId));
        g.fillRoundedRectangle (juce::Rectangle<int> (width, height).reduced (2, 1).toFloat(), cornerSize);
    }

    const auto textColour = colourOf (isItemSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                                     : juce::DirectoryContentsDisplayComponent::textColourId);
    constexpr int textLeft = 32;
    // The icon column runs from x 8 to 28, leaving 4 before the text at 32, and is inset by 3 at
    // the top and bottom of the row.
    const auto iconArea = juce::Rectangle<int> (8, 0, textLeft - 12, height).reduced (0, 3).toFloat();

    if (icon != nullptr && icon->isValid())
    {
        // A supplied icon is shrunk to fit but never enlarged, so a small one stays sharp in the
        // middle of the column.
        g.drawImageWithin (*icon, (int) iconArea.getX(), (int) iconArea.getY(), (int) iconArea.getWidth(), (int) iconArea.getHeight(),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, false);
    }
    else if (isDirectory)
    {
        // The scheme's highlight fill is the accent colour as well, so an accented folder could
        // vanish in a selected row; it takes the row's text colour there.
        g.setColour (isItemSelected ? textColour : accent);
        drawFolderIcon (g, iconArea);
    }
    else
    {
        g.setColour (isItemSelected ? textColour : inkDim);
        drawDocumentIcon (g, iconArea);
    }

    g.setColour (textColour);
    g.setFont ((float) height * 0.62f);

    // Folders and narrow rows show the name alone, across the full width.
    if (width <= 450 || isDirectory)
    {
        g.drawFittedText (filename, textLeft, 0, width - textLeft - 4, height, juce::Justification::centredLeft, 1);
        return;
    }

    // In a row 600 wide the name runs from 32 to 420, the size from 420 to 472 and the date from
    // 480 to 592, so gaps of 8 follow the size and the date.
    const auto sizeX = juce::roundToInt ((float) width * 0.7f);
    const auto dateX = juce::roundToInt ((float) width * 0.8f);
    g.drawFittedText (filename, textLeft, 0, sizeX - textLeft, height, juce::Justification::centredLeft, 1);

    g.setFont ((float) height * 0.5f);
    g.setColour (isItemSelected ? textColour : inkDim);
    g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height, juce::Justification::centredRight, 1);
    g.drawFittedText (fileTimeDescription, dateX, 0, width - 8 - dateX, height, juce::Justification::centredRight, 1);
}

// The caller takes ownership of the button.
juce::Button* PanelLookAndFeel::createFileBrowserGoUpButton()
{
    auto* button = new juce::DrawableButton ("up", juce::DrawableButton::ImageOnButtonBackground);

    juce::Path arrow;
    // The line runs from y 100 to y 0, so the arrow points up; its head takes the upper half of a
    // 100 by 100 box that the button scales to its own size.
    arrow.addArrow ({ 50.0f, 100.0f, 50.0f, 0.0f }, 40.0f, 100.0f, 50.0f);

    juce::DrawablePath image;
    image.setFill (ink);
    image.setPath (arrow);
    // setImages keeps its own copy of the drawable, so the local image may go out of scope.
    button->setImages (&image);
    return button;
}

void PanelLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    g.setColour ((isMouseOver || isMouseDragging) ? accent : inkDim.withAlpha (0.6f));
    const auto size = (float) juce::jmin (w, h);

    // Three diagonals, at steps 0.35, 0.65 and 0.95. With a size of 20 they start 7, 13 and 19 in
    // from the right edge.
    for (float step = 0.35f; step < 1.0f; step += 0.3f)
        g.drawLine ((float) w - size * step, (float) h - 2.0f, (float) w - 2.0f, (float) h - size * step, 1.2f);
}

// Draws one pixel whatever border thickness the window reports.
void PanelLookAndFeel::drawResizableWindowBorder (juce::Graphics& g, int w, int h, const juce::BorderSize<int>&,
                                                  juce::ResizableWindow&)
{
    g.setColour (edge);
    g.drawRect (0, 0, w, h);
}

PanelAlertWindow::PanelAlertWindow (const juce::String& title, const juce::String& message,
                                    juce::MessageBoxIconType iconType, juce::Component* componentToCentreAround)
    : juce::AlertWindow (title, message, iconType, componentToCentreAround)
{
    // The base constructor has already laid the box out under the look in force at that time;
    // setting this one makes the window lay itself out again with the fonts and button height
    // above.
    setLookAndFeel (look);
}

PanelAlertWindow::~PanelAlertWindow()
{
    // A JUCE look must not be destroyed while a component still uses it, so it is detached before
    // the base class is torn down.
    setLookAndFeel (nullptr);
}

// Searches direct children only and returns null for a plain message box; the key, visibility and
// timer handling below all depend on that null.
juce::TextEditor* PanelAlertWindow::firstTextField() const
{
    for (auto* child : getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            return field;
    return nullptr;
}

// The window's own keys, such as Return and Escape, are tried first. What is left goes to the text
// field, but only while the field lacks the focus: a focused field has already been offered the
// key, and passing it again could enter it twice.
bool PanelAlertWindow::keyPressed (const juce::KeyPress& key)
{
    if (juce::AlertWindow::keyPressed (key))
        return true;

    auto* field = firstTextField();
    return field != nullptr && ! field->hasKeyboardFocus (false) && field->keyPressed (key);
}

// Polls every 50 ms only while the window is visible and has a text field; hiding it stops the
// timer.
void PanelAlertWindow::visibilityChanged()
{
    juce::AlertWindow::visibilityChanged();
    if (isVisible() && firstTextField() != nullptr)
        startTimer (50);
    else
        stopTimer();
}

// Waits until the native window has the system's focus before asking for the field's. The timer is
// not stopped on asking: the next tick stops it if the field got the focus and tries again if it
// did not.
void PanelAlertWindow::timerCallback()
{
    auto* field = firstTextField();
    if (field == nullptr || field->hasKeyboardFocus (false))
        stopTimer();
    else if (auto* peer = getPeer(); peer != nullptr && peer->isFocused())
        field->grabKeyboardFocus();
}

// Returns at once, without waiting for an answer. The last argument of enterModalState has JUCE
// delete the box when it is dismissed, so the pointer must not be kept, and with no callback the
// result is dropped.
void showPanelMessage (const juce::String& title, const juce::String& text, juce::MessageBoxIconType iconType)
{
    const juce::SharedResourcePointer<PanelLookAndFeel> look;
    auto* box = look->createAlertWindow (title, text, TRANS ("OK"), {}, {}, iconType, 1, nullptr);
    box->enterModalState (true, nullptr, true);
}
