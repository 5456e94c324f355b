#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_graphics/juce_graphics.h>

// The glowing 14-segment text displays of the editor: the preset bar and the parameter readout.

// Where a text sits on a display: glyph-unit width, scale s, origin (x0, y0), and how many unlit
// ghost cells fill the zone to the left of the text and to the right of it.
struct SegmentLayout
{
    float textWidth = 0.0f;
    float scale = 0.0f;
    float originX = 0.0f;
    float originY = 0.0f;
    int ghostCellsLeft = 0;
    int ghostCellsRight = 0;
};

// The layout renderSegmentDisplay uses for this text on a width x height display (text upper-cased first).
SegmentLayout segmentLayout (int width, int height, const juce::String& text, bool barMode);

// The slight barrel curvature of a width x height display; the centre stays put.
juce::Point<float> segmentWarp (float x, float y, float width, float height);

// Renders the text on a display of width x height design units into a new ARGB picture of pixelsPerUnit
// pixels per unit (2 width x 2 height by default), to be drawn stretched into a width x height rectangle.
// barMode adds the preset bar's arrows and import/export icons and centres the text in their zone.
juce::Image renderSegmentDisplay (int width, int height, const juce::String& text, bool barMode, int pixelsPerUnit = 2);

// Re-renders image only when it is empty, text differs from cachedText or the picture has another number of
// pixels per unit, then remembers text.
void updateCachedSegmentDisplay (juce::Image& image, juce::String& cachedText, const juce::String& text,
                                 int width, int height, bool barMode, int pixelsPerUnit = 2);

// The parameter the readout shows: the one being dragged, otherwise the one hovered, or -1.
int readoutParameterIndex (int dragIndex, int hoverIndex);

// The readout's text: name (at most 28 characters), two spaces, current value text, as in
// "DUOVOX MIX  50.00"; empty for a null parameter.
juce::String readoutTextFor (const juce::AudioProcessorParameter* parameter);

// Brings the cached readout picture up to date for text and draws it into (178, 19, 278, 32) design units.
void drawReadout (juce::Graphics& g, const juce::String& text, juce::String& readoutText, juce::Image& readoutImage,
                  int pixelsPerUnit = 2);

// Paint's last step: brings the cached readout picture up to date for the parameter at
// index (-1 for none) and draws it into (178, 19, 278, 32) design units.
void drawParameterReadout (juce::Graphics& g, const juce::Array<juce::AudioProcessorParameter*>& parameters,
                           int index, juce::String& readoutText, juce::Image& readoutImage);

// Brings the cached preset bar picture up to date for presetName and draws it into
// (660, 17, 443, 38) design units; erasing the painted bar underneath stays with the caller.
void drawPresetBar (juce::Graphics& g, const juce::String& presetName,
                    juce::String& presetBarText, juce::Image& presetBarImage, int pixelsPerUnit = 2);
