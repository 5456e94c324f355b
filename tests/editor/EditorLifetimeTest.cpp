#include <malloc.h>

#include "MessagePump.h"
#include "OrvikFixture.h"
#include "editor/Panel.h"

using namespace orvik_test;

namespace
{
    // Every byte the C library has handed out and not taken back, from small blocks to mapped
    // picture buffers, whoever asked for it.
    long long heapBytesInUse()
    {
        const auto info = mallinfo2();
        return (long long) info.uordblks + (long long) info.hblkhd;
    }

    // The heap once JUCE's timer and event threads have delivered what they queued meanwhile: on a
    // busy machine a few of their messages are still waiting when the last editor closes.
    long long settledHeapBytesInUse()
    {
        pumpMessages (200);
        return heapBytesInUse();
    }

    void openPaintAndClose (Orvik& processor)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        juce::Image frame (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (frame);
        editor->paintEntireComponent (g, true);
        processor.editorBeingDeleted (editor.get());
        editor.reset();

        // Let the message loop deliver whatever the editor posted, as a host's loop does.
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }
}

TEST (EditorLifetime, OpeningAndClosingAHundredTimesLeaksNothing)
{
    Orvik processor;
    switchOnAllModules (processor);

    // The first editors fill JUCE's shared caches (fonts, glyphs) once; after that, every byte an
    // editor allocates must be given back when it closes, so a second run of fifty editors holds
    // no more memory than the first left behind.
    for (int i = 0; i < 5; ++i)
        openPaintAndClose (processor);

    const auto start = settledHeapBytesInUse();
    for (int i = 0; i < 50; ++i)
        openPaintAndClose (processor);
    const auto afterFirstFifty = settledHeapBytesInUse();
    for (int i = 0; i < 50; ++i)
        openPaintAndClose (processor);
    const auto afterSecondFifty = settledHeapBytesInUse();

    EXPECT_LE (afterSecondFifty - afterFirstFifty, 2048)
        << "first fifty: " << (afterFirstFifty - start) << " bytes, second fifty: " << (afterSecondFifty - afterFirstFifty) << " bytes";
}

TEST (EditorLifetime, ClosingAndReopeningShowsTheSameStateWithNothingHovered)
{
    Orvik processor;
    setReal (processor, "FOGGO MIX", 80.0f);
    processor.currentPresetName = "05: Glass Halo";

    auto first = std::make_unique<Panel> (processor, juce::File());
    const juce::Point<float> overFoggoMix { 599.0f * 1.125f, 197.0f * 1.08f };
    const juce::MouseEvent hover (juce::Desktop::getInstance().getMainMouseSource(), overFoggoMix, juce::ModifierKeys(),
                                  juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, first.get(), first.get(),
                                  juce::Time::getCurrentTime(), overFoggoMix, juce::Time::getCurrentTime(), 0, false);
    first->mouseMove (hover);
    EXPECT_GE (first->hoverIndex, 0);
    first.reset();

    Panel second (processor, juce::File());
    EXPECT_EQ (second.hoverIndex, -1);
    EXPECT_EQ (second.dragIndex, -1);
    EXPECT_EQ (processor.currentPresetName, "05: Glass Halo");
    EXPECT_FLOAT_EQ (processor.parameters.getParameter ("FOGGO MIX")->convertFrom0to1 (processor.parameters.getParameter ("FOGGO MIX")->getValue()), 80.0f);
}
