#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_graphics/juce_graphics.h>
#include <array>
#include <atomic>

#include "processor/ParameterLayout.h"

// The output oscilloscope and the activity icons of the editor's icon row.

constexpr int scopeSampleCount = 256;
using ScopeSamples = std::array<float, scopeSampleCount>;

// The curved-tube distortion of the 270 x 46 scope screen, in screen units.
juce::Point<float> scopeWarp (float x, float y);

// The scope's background and warped grid for the 270 x 46 screen, drawn at pixelsPerUnit pixels per screen
// unit (540 x 92 at 2). Made when the editor is built, and again when the screen's pixels need more.
juce::Image renderScopeGrid (int pixelsPerUnit = 2);

// Reads the processor's ring once, oldest sample first; the count is read a single time so
// a concurrent write only disturbs one frame of the trace.
ScopeSamples readScopeSamples (const std::array<std::atomic<float>, scopeSampleCount>& scopeBuffer,
                               const std::atomic<juce::uint32>& scopeWriteCount);

// True when any sample lies beyond full scale (|s| > 1); exactly 1 is not clipping.
bool scopeShowsClip (const ScopeSamples& samples);

// The trace in screen units: one point per sample, oldest at the left, limited to full scale.
juce::Path scopeTracePath (const ScopeSamples& samples);

// Draws the screen at design point (813, 532): grid picture, trace, "CLIP" flag and glass.
void drawOscilloscope (juce::Graphics& g, const juce::Image& scopeGrid, const ScopeSamples& samples);

// How an icon's frame follows its MIX value v (0 to 1).
enum class IconFrameRule
{
    roundedUp,          // ceil(10 v) - 1 in 0..9, always drawn (FOGGO)
    tenthsFromOne,      // floor(10 v) in 0..10; 0 draws nothing, else frame m - 1 (BITGNAW, BLAZZER)
    tenths,             // floor(10 v) in 0..10 (DRIFTER)
    percentTenths       // floor(v x 100 x 0.1) in 0..10, formed in single precision (DUOVOX)
};

// The frame to draw for a MIX value, or -1 for no icon.
int activityIconFrame (IconFrameRule rule, float mixValue);

struct ActivityIcon
{
    int mixIndex;                 // parameter index of the module's MIX knob
    int frameCount;
    int eraserLeft, eraserWidth;  // where the plain background is copied over the icon's area
    IconFrameRule rule;
    juce::Rectangle<int> target;  // a zero width means the width follows the picture (BLAZZER)
};

// The five icons in paint order: FOGGO, BITGNAW, DRIFTER, BLAZZER, DUOVOX.
extern const std::array<ActivityIcon, 5> activityIcons;

// The rectangle an icon's frame is stretched into; BLAZZER's width keeps its frames' aspect ratio at height 60.
juce::Rectangle<int> activityIconTarget (const ActivityIcon& icon, const juce::Image& strip);

// Erases the icon's area with plain background, then draws the frame its MIX value selects. The background
// picture has backgroundPixelsPerUnit pixels per design unit.
void drawActivityIcon (juce::Graphics& g, const juce::Image& background, const juce::Image& strip,
                       const ActivityIcon& icon, float mixValue, int backgroundPixelsPerUnit = 1);

struct ActivityIconStrips
{
    const juce::Image& duovox;
    const juce::Image& drifter;
    const juce::Image& foggo;
    const juce::Image& bitgnaw;
    const juce::Image& blazzer;
};

// Paint's icon step: all five icons in paint order, each following its MIX parameter's value
// (normalised, indexed like the parameter list).
void drawActivityIcons (juce::Graphics& g, const juce::Image& background, const ActivityIconStrips& strips,
                        const std::array<float, ParameterIndex::count>& values, int backgroundPixelsPerUnit = 1);

// The same, with each MIX value read from the parameter's getValue.
void drawActivityIcons (juce::Graphics& g, const juce::Image& background, const ActivityIconStrips& strips,
                        const juce::Array<juce::AudioProcessorParameter*>& parameters);
