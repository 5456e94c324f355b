#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// What a host's window embeds (CLAP, LV2): a plain component holding the editor. The editor's scale (the host's
// scale times the editor's own zoom) is a transform, and JUCE ignores the transform of a component placed on
// the desktop itself, so the editor sits inside this one, which takes the editor's scaled size and tells the
// host when that size changes. The editor may pass through sizes on its way to a new one (a zoom steps its
// height and back for the formats that only follow a resize), so the host hears of the size it settles at.
class EditorHolder final : public juce::Component,
                               private juce::ComponentListener,
                               private juce::AsyncUpdater
{
public:
    EditorHolder (std::unique_ptr<juce::AudioProcessorEditor> editorToHold, std::function<void()> onSizeChange);
    ~EditorHolder() override;

    // Takes the new size at once: the host reads it back with get_size.
    void setScale (float scale);
    void paint (juce::Graphics&) override;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void handleAsyncUpdate() override;
    void fitEditor();

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::function<void()> sizeChanged;
    juce::Rectangle<int> coveredByEditor;
};
