#include "EditorHolder.h"

#include <cmath>

EditorHolder::EditorHolder (std::unique_ptr<juce::AudioProcessorEditor> editorToHold, std::function<void()> onSizeChange,
                            std::function<void (int, int)> onSizeAboutToChange)
    : editor (std::move (editorToHold))
{
    setOpaque (true);
    addAndMakeVisible (*editor);
    fitEditor();
    sizeChanged = std::move (onSizeChange);
    sizeAboutToChange = std::move (onSizeAboutToChange);
    editor->addComponentListener (this);
}

EditorHolder::~EditorHolder()
{
    cancelPendingUpdate();
    editor->removeComponentListener (this);
}

void EditorHolder::setScale (float scale)
{
    editor->setScaleFactor (scale);
    cancelPendingUpdate();
    fitEditor();
}

// A scale whose size is not a whole number of pixels leaves a last row or column the editor only partly covers;
// everything else is the editor's to paint.
void EditorHolder::paint (juce::Graphics& g)
{
    if (coveredByEditor == getLocalBounds())
        return;
    g.excludeClipRegion (coveredByEditor);
    g.fillAll (juce::Colours::black);
}

// A new scale or zoom changes the editor's transform, which JUCE reports as neither a move nor a resize.
void EditorHolder::componentMovedOrResized (juce::Component&, bool, bool)
{
    triggerAsyncUpdate();
}

void EditorHolder::handleAsyncUpdate()
{
    fitEditor();
}

void EditorHolder::fitEditor()
{
    const auto scaled = editor->getBoundsInParent();
    const auto exact = editor->getLocalBounds().toFloat().transformedBy (editor->getTransform());
    coveredByEditor = juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (exact.getX()), (int) std::ceil (exact.getY()),
                                                              (int) std::floor (exact.getRight()), (int) std::floor (exact.getBottom()));
    if (scaled.getWidth() == getWidth() && scaled.getHeight() == getHeight())
        return;
    if (sizeAboutToChange != nullptr)
        sizeAboutToChange (scaled.getWidth(), scaled.getHeight());
    setSize (scaled.getWidth(), scaled.getHeight());
    // Painted whole at once: a grown window is asked to paint only the area it gains, and the rest would show the
    // picture at the old scale until JUCE's next frame (which on Windows waits for the display's vertical blank,
    // and never comes under Wine, whose display has none).
    repaint();
    if (auto* peer = getPeer())
        peer->performAnyPendingRepaintsNow();
    if (sizeChanged != nullptr)
        sizeChanged();
}
