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
    // onSizeChange is called once the holder has its new size (a CLAP host then reads it back); a host that sizes
    // the embedding window itself on hearing the new size (LV2) is told first instead, through onSizeAboutToChange.
    EditorHolder (std::unique_ptr<juce::AudioProcessorEditor> editorToHold, std::function<void()> onSizeChange,
                  std::function<void (int width, int height)> onSizeAboutToChange = nullptr);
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
    std::function<void (int, int)> sizeAboutToChange;
    juce::Rectangle<int> coveredByEditor;
};
