#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the editor places each element on the 1152 x 600 panel, in design units. The editor lays out
// and hit-tests with these numbers, and the artwork generator paints the background around them.
namespace layout
{
    constexpr int columnCount = 7;
    constexpr int switchX[columnCount] = { 37, 206, 366, 536, 691, 850, 1007 };
    constexpr int switchY = 86, switchWidth = 43, switchHeight = 51;
    constexpr int mixX[columnCount] = { 105, 271, 436, 599, 756, 915, 1071 };
    constexpr int mixY = 197, mixRadius = 54;
    constexpr int leftKnobX[columnCount] = { 65, 235, 398, 564, 720, 878, 1034 };
    constexpr int rightKnobX[columnCount] = { 142, 308, 470, 635, 792, 949, 1100 };
    constexpr int upperKnobY = 310, lowerKnobY = 388, knobRadius = 23;
    constexpr float knobSweep = 4.7f;   // radians from minimum to maximum, centred on straight up

    struct MasterKnob { const char* label; int x; };
    constexpr MasterKnob masterKnobs[] = { { "FX AMOUNT", 76 }, { "TONUS", 205 }, { "OUTPUT", 318 } };
    constexpr int masterKnobY = 554, masterKnobRadius = 20;

    const juce::Rectangle<float> toggleArea { 534.0f, 11.0f, 68.0f, 44.0f };
    const juce::Rectangle<int> readout { 178, 19, 278, 32 };
    const juce::Rectangle<int> presetBar { 660, 17, 443, 38 };
    const juce::Rectangle<int> textureSelector { 189, 466, 156, 32 };
    const juce::Rectangle<int> shaperSelector { 680, 463, 152, 36 };
    constexpr int textureArrowWidth = 42, shaperArrowWidth = 27;
    const juce::Rectangle<int> scopeScreen { 813, 532, 270, 46 };

    const juce::Rectangle<int> duovoxIcon { 52, 451, 102, 61 };
    const juce::Rectangle<int> drifterIcon { 361, 451, 140, 61 };
    const juce::Rectangle<int> foggoIcon { 532, 451, 120, 61 };
    const juce::Rectangle<int> bitgnawIcon { 851, 451, 122, 61 };
    constexpr int blazzerIconCentreX = 1070, blazzerIconY = 451, blazzerIconHeight = 60;

    // Plain panel surface that the editor copies over painted elements ((left, top)-(right, bottom)).
    const juce::Rectangle<int> presetBarEraser = juce::Rectangle<int>::leftTopRightBottom (220, 13, 440, 60);
    const juce::Rectangle<int> toggleEraser = juce::Rectangle<int>::leftTopRightBottom (230, 8, 292, 59);
    const juce::Rectangle<int> iconEraser = juce::Rectangle<int>::leftTopRightBottom (248, 2, 407, 65);

    // Where copies of that surface land, so nothing lasting may be painted there either.
    const juce::Rectangle<int> presetBarErased { 655, 13, 448, 47 };
    const juce::Rectangle<int> toggleErased { 538, 9, 62, 51 };
}
