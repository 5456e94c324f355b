#pragma once

#include <juce_graphics/juce_graphics.h>

// The panel's colours: the artwork generator paints the editor's pictures with them, and the editor's
// menus and dialogs take their look from the same values.
namespace palette
{
    const juce::Colour panel { 0xff2c2825 };
    const juce::Colour groove { 0xff110f0d };
    const juce::Colour grooveLight { 0x1effeedd };
    const juce::Colour legend { 0xffded2bb };
    const juce::Colour legendDim { 0xff9d927f };
    const juce::Colour amber { 0xffffa64a };
    const juce::Colour amberHot { 0xffffe0a8 };
    const juce::Colour amberDeep { 0xffd8561c };
    const juce::Colour knobBody { 0xff1c1a18 };
    const juce::Colour knobCap { 0xff2b2826 };
    const juce::Colour pointer { 0xfff3ead8 };
    const juce::Colour metalLight { 0xffd9d6d0 };
    const juce::Colour metalDark { 0xff5a5754 };
    const juce::Colour screen { 0xff0d0a0a };
}
