#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

#include "editor/PanelPalette.h"

// The shared materials of ORVIK's artwork: palette, fonts, seeded noise, soft shadows and glows.
// Every picture is designed in the units it is shown at on the panel and rendered at a fixed
// number of pixels per unit, so line widths and text sizes read the same in every picture.

// A picture being drawn: the pixels and how many of them make one design unit.
struct Canvas
{
    Canvas (int width, int height, float pixelsPerUnitX, float pixelsPerUnitY,
            juce::Image::PixelFormat format = juce::Image::ARGB);

    // Runs paint with a Graphics whose coordinates are design units.
    void draw (const std::function<void (juce::Graphics&)>& paint);

    // An empty transparent picture of the same size and scale, for shadows and glows.
    Canvas emptyLayer() const;

    // Draws a layer's pixels over this picture, one to one (all of them, or those in area).
    void composite (const Canvas& layer, float opacity = 1.0f);
    void composite (const Canvas& layer, float opacity, juce::Rectangle<int> area);

    // Blurs the whole picture, or only the pixels in area; sigma is in design units.
    void blur (float sigmaUnits);
    void blur (float sigmaUnits, juce::Rectangle<int> area);

    // A length in design units as pixels (the mean of both scales).
    float pixels (float units) const { return units * 0.5f * (scaleX + scaleY); }

    float unitsWide() const { return (float) image.getWidth() / scaleX; }
    float unitsHigh() const { return (float) image.getHeight() / scaleY; }

    juce::Image image;
    float scaleX, scaleY;
};

// Gaussian blur of every channel of a picture, sigma in pixels. Used both for soft effects and to
// band-limit pictures that the editor shrinks by large factors with plain bilinear sampling.
void gaussianBlur (juce::Image& image, float sigmaPixels);

// The same for the pixels in area only, as if the area were the whole picture. Blurring a layer
// only where its content can spread gives the same pixels as blurring all of it, if the area
// extends gaussianRadius pixels beyond the content (or to the picture's edge) and has empty pixels
// at each edge that is not the picture's edge.
void gaussianBlur (juce::Image& image, float sigmaPixels, juce::Rectangle<int> area);

// How many pixels a blur of sigmaPixels reaches beyond its source.
int gaussianRadius (float sigmaPixels);

// Makes nearly invisible pixels fully transparent (pictures with an alpha channel only).
void clearFaintPixels (juce::Image& image);

// A soft shadow of shape cast by offset, blurred by sigmaUnits.
void drawShadow (Canvas& canvas, const juce::Path& shape, juce::Colour colour, float sigmaUnits,
                 juce::Point<float> offset = {});

// A light bloom around shape (filled), blurred by sigmaUnits.
void drawGlow (Canvas& canvas, const juce::Path& shape, juce::Colour colour, float sigmaUnits);

// The outline of a stroke, as a shape that can be filled, shadowed or glowed.
juce::Path strokeOutline (const juce::Path& centreLine, float width,
                          juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved,
                          juce::PathStrokeType::EndCapStyle cap = juce::PathStrokeType::rounded);

enum class Lettering { regular, bold, condensedBold };

juce::Font letteringFont (Lettering style, float height, float tracking = 0.0f);

// The outline of a line of text with the centre of its bounds at centre.
juce::Path textOutline (const juce::String& text, const juce::Font& font, juce::Point<float> centre);

// Silk-screened legend: the text in colour with a faint dark cast below it, as ink on a panel.
void printLegend (Canvas& canvas, const juce::String& text, const juce::Font& font,
                  juce::Point<float> centre, juce::Colour colour);

// Deterministic noise, -1 to 1: per-cell hash and its smooth interpolation.
float cellNoise (int x, int y, juce::uint32 seed);
float smoothNoise (float x, float y, juce::uint32 seed);

// Evenly spaced positions t = 0 ... 1 for frame k of a strip of frameCount frames.
inline float frameProgress (int frame, int frameCount)
{
    return frameCount > 1 ? (float) frame / (float) (frameCount - 1) : 0.0f;
}

// A strip of equal frames stacked vertically, frame 0 at the top; each frame is designed in
// frameUnitsWide x frameUnitsHigh units (the size it is shown at on the panel).
juce::Image paintStrip (int pixelWidth, int frameCount, int framePixelHeight,
                        float frameUnitsWide, float frameUnitsHigh,
                        const std::function<void (Canvas&, int frame)>& paintFrame);
