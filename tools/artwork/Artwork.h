#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's thirteen pictures, and the background again for denser displays. Each painter returns
// the finished picture at the pixel size the editor expects; strips stack their frames vertically,
// frame 0 at the top.

juce::Image paintKnob();                                    // 102: 1185 x 1192, pointer straight up
juce::Image paintSwitch (bool lit);                         // 103 unlit, 106 lit: 172 x 204
juce::Image paintToggle (bool leverTowardMono);             // 104 mono, 105 stereo: 830 x 532
juce::Image paintTextureStrip();                            // 107: 712 x 1440, ten rows
juce::Image paintShaperStrip();                             // 108: 640 x 760, five rows
juce::Image paintDuovoxIcon();                              // 109: 380 x 2508, eleven frames
juce::Image paintBlazzerIcon();                             // 110: 420 x 3000, ten frames
juce::Image paintDrifterIcon();                             // 111: 360 x 1936, eleven frames
juce::Image paintBitgnawIcon();                             // 112: 330 x 2200, ten frames
juce::Image paintFoggoIcon();                               // 113: 440 x 2200, ten frames

// The pictures the background shows at rest, drawn exactly where and how the editor draws them.
struct ControlPictures
{
    juce::Image knob, smallKnob, switchOff, switchOn, toggleMono, toggleStereo;
    juce::Image textureStrip, shaperStrip;
    juce::Image duovoxIcon, blazzerIcon, drifterIcon, bitgnawIcon, foggoIcon;
};


// The panel, designed in 1152 x 600 units, at 1, 2 or 3 pixels per unit:
// 101: 1152 x 600, 114: 2304 x 1200, 115: 3456 x 1800.
juce::Image paintBackground (const ControlPictures& pictures, int pixelsPerUnit);

// The background regions the editor copies over painted elements to hide them; they must hold
// nothing but panel surface. Returns the first eraser that does not, or an empty string.
juce::String findSpoiledEraser (const juce::Image& background, int pixelsPerUnit);

// An editor-like composite for judging the artwork: knobs at several angles, switches lit and
// unlit, icons and selectors at several frames, the erasers applied as the editor applies them.
juce::Image paintPreviewSheet (const juce::Image& background, const ControlPictures& pictures);

// The Standalone's icon in the desktop's menus, 256 x 256 with transparency; not embedded.
juce::Image paintApplicationIcon();

// The Windows installer's welcome and finish picture, 164 x 314, opaque; written as a BMP, which the
// installer builder takes.
juce::Image paintInstallerPicture();
