#include "editor/Oscilloscope.h"
#include "editor/PanelLayout.h"
#include "processor/ParameterLayout.h"

#include <cmath>

namespace
{
namespace Colours
{
    const juce::Colour gridCentre { 0xff411b18 };
    const juce::Colour gridEdge { 0xff160b0d };
    const juce::Colour gridMajor { 0x528c5044 };
    const juce::Colour gridMinor { 0x68080408 };
    const juce::Colour traceGlow { 0x4cff351a };
    const juce::Colour traceCore { 0xfffe6638 };
    const juce::Colour clipText { 0xffff8954 };
    const juce::Colour vignette { 0x96040005 };
    const juce::Colour highlightStart { 0x4ff4d6c8 };
    const juce::Colour highlightEnd { 0x00d4a99c };
    const juce::Colour reflection { 0x37e7987e };
}

constexpr float screenWidth = 270.0f;
constexpr float screenHeight = 46.0f;
const juce::Point<float> screenOrigin = layout::scopeScreen.getPosition().toFloat();

// The plain panel strip in the background that is copied over an icon's area before drawing it.
constexpr int eraserSourceX = 248, eraserSourceY = 2, eraserTop = 450, eraserHeight = 63;

void strokeGridLine (juce::Graphics& g, const juce::Path& line, int k)
{
    const auto major = k % 20 == 0;
    g.setColour (major ? Colours::gridMajor : Colours::gridMinor);
    g.strokePath (line, juce::PathStrokeType (major ? 0.65f : 0.45f));
}

template <typename PointAt>
juce::Path warpedLine (PointAt pointAt)
{
    juce::Path line;
    line.startNewSubPath (scopeWarp (pointAt (0).x, pointAt (0).y));
    for (int j = 1; j <= 32; ++j)
        line.lineTo (scopeWarp (pointAt (j).x, pointAt (j).y));
    return line;
}

void drawScopeGlass (juce::Graphics& g, const juce::Path& screen)
{
    juce::ColourGradient vignette (Colours::vignette, 0.0f, 23.0f, Colours::vignette, screenWidth, 23.0f, false);
    vignette.addColour (0.12, juce::Colours::transparentBlack);
    vignette.addColour (0.88, juce::Colours::transparentBlack);
    g.setGradientFill (vignette);
    g.fillPath (screen);

    juce::Path highlight;
    highlight.startNewSubPath (3.0f, 10.0f);
    highlight.cubicTo (28.0f, -2.0f, 224.0f, -5.0f, 265.0f, 7.0f);
    highlight.cubicTo (237.0f, 5.0f, 210.0f, 6.0f, 182.0f, 9.0f);
    highlight.cubicTo (105.0f, 14.0f, 39.0f, 6.0f, 3.0f, 15.0f);
    highlight.closeSubPath();
    g.setGradientFill (juce::ColourGradient (Colours::highlightStart, 80.0f, 0.0f,
                                             Colours::highlightEnd, 84.0f, 16.0f, false));
    g.fillPath (highlight);

    juce::Path reflection;
    reflection.startNewSubPath (11.0f, 40.0f);
    reflection.cubicTo (43.0f, 46.0f, 220.0f, 49.0f, 260.0f, 39.0f);
    g.setColour (Colours::reflection);
    g.strokePath (reflection, juce::PathStrokeType (0.8f));
}

// The epsilon keeps a MIX value that is a whole tenth on its own frame despite rounding.
int tenthsOf (float mixValue)
{
    return juce::jlimit (0, 10, (int) std::floor (10.0 * mixValue + 0.000001));
}

const juce::Image& stripFor (const ActivityIcon& icon, const ActivityIconStrips& strips)
{
    switch (icon.mixIndex)
    {
        case 1: return strips.duovox;
        case 13: return strips.drifter;
        case 19: return strips.foggo;
        case 31: return strips.bitgnaw;
        default: return strips.blazzer;
    }
}
} // namespace

juce::Point<float> scopeWarp (float x, float y)
{
    const auto u = 2.0f * x / screenWidth - 1.0f;
    const auto v = 2.0f * y / screenHeight - 1.0f;
    return { x + 4.8f * u * (1.0f - u * u) - 2.1f * u * v * v,
             y + 1.5f * v * (1.0f - v * v) - 3.8f * v * u * u };
}

juce::Image renderScopeGrid (int pixelsPerUnit)
{
    juce::Image grid (juce::Image::ARGB, (int) screenWidth * pixelsPerUnit, (int) screenHeight * pixelsPerUnit, true);
    juce::Graphics g (grid);
    g.addTransform (juce::AffineTransform::scale ((float) pixelsPerUnit));

    g.setGradientFill (juce::ColourGradient (Colours::gridCentre, 135.0f, 18.0f, Colours::gridEdge, 234.0f, 63.0f, true));
    g.fillRect (0.0f, 0.0f, screenWidth, screenHeight);

    for (int k = -8; k <= 278; k += 2)
        strokeGridLine (g, warpedLine ([k] (int j) { return juce::Point<float> ((float) k, (float) j * 62.0f / 32.0f - 8.0f); }), k);

    for (int k = -8; k <= 54; k += 2)
        strokeGridLine (g, warpedLine ([k] (int j) { return juce::Point<float> ((float) j * 286.0f / 32.0f - 8.0f, (float) k); }), k);

    return grid;
}

ScopeSamples readScopeSamples (const std::array<std::atomic<float>, scopeSampleCount>& scopeBuffer,
                               const std::atomic<juce::uint32>& scopeWriteCount)
{
    // The next write position holds the oldest sample.
    const auto start = scopeWriteCount.load (std::memory_order_relaxed);
    ScopeSamples samples;
    for (juce::uint32 i = 0; i < (juce::uint32) scopeSampleCount; ++i)
        samples[i] = scopeBuffer[(start + i) & 0xffu].load (std::memory_order_relaxed);
    return samples;
}

bool scopeShowsClip (const ScopeSamples& samples)
{
    for (const auto sample : samples)
        if (std::abs (sample) > 1.0f)
            return true;
    return false;
}

juce::Path scopeTracePath (const ScopeSamples& samples)
{
    juce::Path trace;
    for (int i = 0; i < scopeSampleCount; ++i)
    {
        const auto e = juce::jlimit (-1.0f, 1.0f, samples[(size_t) i]);
        const auto point = scopeWarp ((float) i * 269.0f / 255.0f, 23.0f - 19.0f * e);
        if (i == 0)
            trace.startNewSubPath (point);
        else
            trace.lineTo (point);
    }
    return trace;
}

void drawOscilloscope (juce::Graphics& g, const juce::Image& scopeGrid, const ScopeSamples& samples)
{
    juce::Graphics::ScopedSaveState savedState (g);
    g.addTransform (juce::AffineTransform::translation (screenOrigin));

    juce::Path screen;
    screen.addRoundedRectangle (0.0f, 0.0f, screenWidth, screenHeight, 7.5f);
    g.reduceClipRegion (screen);

    g.drawImage (scopeGrid, { 0.0f, 0.0f, screenWidth, screenHeight });

    const auto trace = scopeTracePath (samples);
    g.setColour (Colours::traceGlow);
    g.strokePath (trace, juce::PathStrokeType (3.8f));
    g.setColour (Colours::traceCore);
    g.strokePath (trace, juce::PathStrokeType (1.35f));

    if (scopeShowsClip (samples))
    {
        g.setColour (Colours::clipText);
        g.setFont (juce::Font (10.0f, juce::Font::bold));
        g.drawText ("CLIP", juce::Rectangle<float> (241.0f, 3.0f, 25.0f, 12.0f), juce::Justification::centred, true);
    }

    drawScopeGlass (g, screen);
}

int activityIconFrame (IconFrameRule rule, float mixValue)
{
    switch (rule)
    {
        case IconFrameRule::roundedUp:
            return juce::jlimit (0, 9, (int) std::ceil (10.0 * mixValue) - 1);
        case IconFrameRule::tenthsFromOne:
            return tenthsOf (mixValue) - 1;
        case IconFrameRule::tenths:
            return tenthsOf (mixValue);
        case IconFrameRule::percentTenths:
        {
            const float percent = mixValue * 100.0f;
            const float tenths = percent * 0.1f + 0.000001f;
            return juce::jlimit (0, 10, (int) std::floor (tenths));
        }
    }
    return -1;
}

const std::array<ActivityIcon, 5> activityIcons { {
    { ParameterIndex::mix (foggo),   10, 517, 150, IconFrameRule::roundedUp,     layout::foggoIcon },
    { ParameterIndex::mix (bitgnaw), 10, 838, 148, IconFrameRule::tenthsFromOne, layout::bitgnawIcon },
    { ParameterIndex::mix (drifter), 11, 355, 151, IconFrameRule::tenths,        layout::drifterIcon },
    { ParameterIndex::mix (blazzer), 10, 995, 143, IconFrameRule::tenthsFromOne, { 0, layout::blazzerIconY, 0, layout::blazzerIconHeight } },
    { ParameterIndex::mix (duovox),  11, 20,  159, IconFrameRule::percentTenths, layout::duovoxIcon },
} };

juce::Rectangle<int> activityIconTarget (const ActivityIcon& icon, const juce::Image& strip)
{
    if (icon.target.getWidth() > 0)
        return icon.target;

    // Centred on x = 1070 with the width that keeps the frame's proportions.
    const auto frameHeight = strip.getHeight() / icon.frameCount;
    const auto width = frameHeight > 0 ? juce::roundToInt (strip.getWidth() * (double) icon.target.getHeight() / frameHeight) : 0;
    return { 1070 - width / 2, icon.target.getY(), width, icon.target.getHeight() };
}

void drawActivityIcon (juce::Graphics& g, const juce::Image& background, const juce::Image& strip,
                       const ActivityIcon& icon, float mixValue, int backgroundPixelsPerUnit)
{
    const auto k = backgroundPixelsPerUnit;
    g.drawImage (background, icon.eraserLeft, eraserTop, icon.eraserWidth, eraserHeight,
                 eraserSourceX * k, eraserSourceY * k, icon.eraserWidth * k, eraserHeight * k);

    const auto frame = activityIconFrame (icon.rule, mixValue);
    const auto frameHeight = strip.getHeight() / icon.frameCount;
    if (frame < 0 || frameHeight <= 0)
        return;

    const auto target = activityIconTarget (icon, strip);
    g.drawImage (strip, target.getX(), target.getY(), target.getWidth(), target.getHeight(),
                 0, frame * frameHeight, strip.getWidth(), frameHeight);
}

void drawActivityIcons (juce::Graphics& g, const juce::Image& background, const ActivityIconStrips& strips,
                        const std::array<float, ParameterIndex::count>& values, int backgroundPixelsPerUnit)
{
    for (const auto& icon : activityIcons)
        drawActivityIcon (g, background, stripFor (icon, strips), icon, values[(size_t) icon.mixIndex], backgroundPixelsPerUnit);
}

void drawActivityIcons (juce::Graphics& g, const juce::Image& background, const ActivityIconStrips& strips,
                        const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    std::array<float, ParameterIndex::count> values {};
    for (int index = 0; index < ParameterIndex::count && index < parameters.size(); ++index)
        values[(size_t) index] = parameters[index]->getValue();
    drawActivityIcons (g, background, strips, values);
}
