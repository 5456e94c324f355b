/*
 * Draws text as a red segment display with unlit ghost cells, a mesh and glass reflections, and
 * caches the finished picture. The text is upper-cased, measured by summing character advances and
 * fitted into a placement of scale and origin. Ghosts, lit segments and mesh then go through the
 * same warp, so they bend together. The draw functions at the end render again only when the cache
 * helper finds a reason to; the caller owns the cached text and image.
 */
#include "editor/SegmentDisplay.h"
#include "editor/PanelLayout.h"

#include <array>
#include <cmath>

namespace
{
namespace Colours
{
    const juce::Colour screenCentre { 0xff351419 };
    const juce::Colour screenEdge { 0xff10080b };
    const juce::Colour ghostWide { 0x156e5c71 };
    const juce::Colour ghostMiddle { 0x286e626e };
    const juce::Colour ghostNarrow { 0x31675964 };
    const juce::Colour litGlow { 0x66fe172c };
    const juce::Colour litCore { 0xffff4652 };
    const juce::Colour mesh { 0x4b080408 };
    const juce::Colour vignette { 0x75070005 };
    const juce::Colour highlightStart { 0x48f3c8be };
    const juce::Colour highlightEnd { 0x00e2afae };
    const juce::Colour reflection { 0x39cf8c83 };
}

constexpr float glyphAdvance = 11.0f;
constexpr float spaceAdvance = 5.0f;
constexpr float dotAdvance = 3.5f;
constexpr float glyphCellWidth = 8.0f;

// Bar mode centres the name in the zone left of the import and export icons.
constexpr float barZoneWidth = 296.0f;
// The preset bar's arrows reach inward to x = 26 and x = 270. Ghost cells stay between 39 and 257,
// and a long name is scaled down to 208 units, so neither runs into the arrows.
constexpr float barSideMargin = 44.0f;
constexpr float barGhostMargin = 39.0f;
constexpr float plainSideMargin = 7.0f;
constexpr float plainGhostMargin = 6.0f;

const juce::Rectangle<int> readoutArea = layout::readout;
const juce::Rectangle<int> presetBarArea = layout::presetBar;

struct Segment
{
    juce::Point<float> from, to;
};

// Segments A to N of the 8 x 14 glyph cell, x to the right and y downward.
const std::array<Segment, 14> segments { {
    { { 1.0f, 0.0f }, { 7.0f, 0.0f } },   // A top
    { { 8.0f, 1.0f }, { 8.0f, 6.0f } },   // B upper right
    { { 8.0f, 8.0f }, { 8.0f, 13.0f } },  // C lower right
    { { 1.0f, 14.0f }, { 7.0f, 14.0f } }, // D bottom
    { { 0.0f, 8.0f }, { 0.0f, 13.0f } },  // E lower left
    { { 0.0f, 1.0f }, { 0.0f, 6.0f } },   // F upper left
    { { 1.0f, 7.0f }, { 3.6f, 7.0f } },   // G middle, left half
    { { 4.4f, 7.0f }, { 7.0f, 7.0f } },   // H middle, right half
    { { 1.0f, 1.0f }, { 3.5f, 6.0f } },   // I upper left diagonal
    { { 4.0f, 1.0f }, { 4.0f, 6.0f } },   // J upper centre
    { { 7.0f, 1.0f }, { 4.5f, 6.0f } },   // K upper right diagonal
    { { 4.5f, 8.0f }, { 7.0f, 13.0f } },  // L lower right diagonal
    { { 4.0f, 8.0f }, { 4.0f, 13.0f } },  // M lower centre
    { { 3.5f, 8.0f }, { 1.0f, 13.0f } },  // N lower left diagonal
} };

constexpr const char* ghostSegments = "ABCDEFGH";

// Lit segments per character; null for a character without a glyph.
const char* glyphSegments (juce::juce_wchar c)
{
    // Only capitals are listed, so the text must be upper-cased first; a lower-case letter gives
    // null. The strings may hold only A to N, because addSegments uses each letter unchecked as an
    // index into segments. Their order does not matter, as each segment is a stroke of its own.
    switch (c)
    {
        case '+': return "GHJM";
        case '-': return "GH";
        case '/': return "KN";
        case '0': case 'O': return "ABCDEF";
        case '1': return "BC";
        case '2': return "ABGHED";
        case '3': return "ABCDGH";
        case '4': return "FBGHC";
        case '5': case 'S': return "AFGHCD";
        case '6': return "AFGEDCH";
        case '7': return "ABC";
        case '8': return "ABCDEFGH";
        case '9': return "ABCFGHD";
        case 'A': return "ABCEFGH";
        case 'B': return "ABCDHJM";
        case 'C': return "AFED";
        case 'D': return "ABCDJM";
        case 'E': return "AFGED";
        case 'F': return "AFGE";
        case 'G': return "AFEDCH";
        case 'H': return "FBGHCE";
        case 'I': return "ADJM";
        case 'J': return "BCDE";
        case 'K': return "EFGKL";
        case 'L': return "FED";
        case 'M': return "FEIBCK";
        case 'N': return "FEIBCL";
        case 'P': return "ABFEGH";
        case 'Q': return "ABCDEFL";
        case 'R': return "ABFEGHL";
        case 'T': return "AJM";
        case 'U': return "FEBCD";
        case 'V': return "FENK";
        case 'W': return "FEBCLN";
        case 'X': return "IKLN";
        case 'Y': return "IKM";
        case 'Z': return "AKND";
        case '_': return "D";
        default: return nullptr;
    }
}

bool isDot (juce::juce_wchar c) { return c == '.' || c == ':'; }

// Spaces and dots take no glyph cell, so they get no ghost cell either.
bool occupiesCell (juce::juce_wchar c) { return c != ' ' && ! isDot (c); }

// "A 1.5" measures 11 + 5 + 11 + 3.5 + 11 = 41.5 units. Measuring, the ghost pass and the lit pass
// all step by this function, which keeps each lit character on top of its ghost.
float advanceOf (juce::juce_wchar c)
{
    if (c == ' ')
        return spaceAdvance;
    return isDot (c) ? dotAdvance : glyphAdvance;
}

float textWidthOf (const juce::String& upperText)
{
    float width = 0.0f;
    for (auto p = upperText.getCharPointer(); ! p.isEmpty();)
        width += advanceOf (p.getAndAdvance());
    return width;
}

// Everything the renderer needs to place cells: display size, zone and layout.
struct Placement
{
    float width, height, zoneWidth, ghostMargin;
    SegmentLayout layout;

    juce::Point<float> warp (float x, float y) const { return segmentWarp (x, y, width, height); }

    juce::Point<float> cellPoint (float pen, juce::Point<float> cell) const
    {
        return warp ((pen + cell.x) * layout.scale + layout.originX, cell.y * layout.scale + layout.originY);
    }

    void addSegments (juce::Path& path, float pen, const char* letters) const
    {
        for (auto* letter = letters; *letter != 0; ++letter)
        {
            const auto& segment = segments[(size_t) (*letter - 'A')];
            path.startNewSubPath (cellPoint (pen, segment.from));
            path.lineTo (cellPoint (pen, segment.to));
        }
    }

    bool ghostFitsLeft (float pen) const { return pen * layout.scale + layout.originX >= ghostMargin; }

    bool ghostFitsRight (float pen) const
    {
        return (pen + glyphCellWidth) * layout.scale + layout.originX <= zoneWidth - ghostMargin;
    }
};

// Needs upper-cased text and a height above 10, since only a positive scale makes the ghost loops
// reach the margins and end. In bar mode, height 40 and "INIT" (44 units) give scale min (208 /
// 44, 30 / 15) = 2, originX (296 - 88) / 2 + 2 = 106 and originY (40 - 28) / 2 = 6.
Placement placementFor (int width, int height, const juce::String& upperText, bool barMode)
{
    Placement placement;
    placement.width = (float) width;
    placement.height = (float) height;
    placement.zoneWidth = barMode ? barZoneWidth : (float) width;
    placement.ghostMargin = barMode ? barGhostMargin : plainGhostMargin;

    const auto sideMargin = barMode ? barSideMargin : plainSideMargin;
    auto& layout = placement.layout;
    layout.textWidth = textWidthOf (upperText);
    // The smaller limit wins: a long text shrinks to the zone's width, a short one stops at the
    // height. Empty text has width 0, and the floor of 1 avoids dividing by it.
    layout.scale = juce::jmin ((placement.zoneWidth - 2.0f * sideMargin) / juce::jmax (layout.textWidth, 1.0f),
                               (placement.height - 10.0f) / 15.0f);
    // textWidth includes the 3-unit gap after a final glyph, which would leave the visible text
    // left of centre; the extra unit moves it back towards the middle.
    layout.originX = (placement.zoneWidth - layout.scale * layout.textWidth) / 2.0f + layout.scale;
    layout.originY = (placement.height - 14.0f * layout.scale) / 2.0f;

    // Counts outward in whole glyph steps. For "INIT" above, pens -11, -22 and -33 put the cells'
    // left edges at 84, 62 and 40; -44 would give 18, below the margin of 39, so three fit.
    // ghostPath repeats these loops and must stay in step with them.
    for (auto pen = -glyphAdvance; placement.ghostFitsLeft (pen); pen -= glyphAdvance)
        ++layout.ghostCellsLeft;
    for (auto pen = layout.textWidth; placement.ghostFitsRight (pen); pen += glyphAdvance)
        ++layout.ghostCellsRight;

    return placement;
}

juce::Path meshPath (const Placement& placement)
{
    const auto w = placement.width, h = placement.height;
    juce::Path mesh;

    // The mesh overhangs the display by 8 units because the warp pulls the corners inward and
    // would otherwise leave them bare; the renderer's clip cuts off the rest. Each wire is 20
    // short straight pieces so that it can follow the curve.
    for (auto x = -8.0f; x <= w + 8.0f; x += 4.0f)
    {
        mesh.startNewSubPath (placement.warp (x, -8.0f));
        for (int j = 1; j <= 20; ++j)
            mesh.lineTo (placement.warp (x, (h + 16.0f) * (float) j / 20.0f - 8.0f));
    }

    for (auto y = -8.0f; y <= h + 8.0f; y += 4.0f)
    {
        mesh.startNewSubPath (placement.warp (-8.0f, y));
        for (int j = 1; j <= 20; ++j)
            mesh.lineTo (placement.warp ((w + 16.0f) * (float) j / 20.0f - 8.0f, y));
    }

    return mesh;
}

juce::Path ghostPath (const Placement& placement, const juce::String& upperText)
{
    juce::Path ghost;
    float pen = 0.0f;

    for (auto p = upperText.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (occupiesCell (c))
            placement.addSegments (ghost, pen, ghostSegments);
        pen += advanceOf (c);
    }

    for (auto cellPen = -glyphAdvance; placement.ghostFitsLeft (cellPen); cellPen -= glyphAdvance)
        placement.addSegments (ghost, cellPen, ghostSegments);
    for (auto cellPen = placement.layout.textWidth; placement.ghostFitsRight (cellPen); cellPen += glyphAdvance)
        placement.addSegments (ghost, cellPen, ghostSegments);

    return ghost;
}

// Only the dot's corner is warped, so the dot itself stays round. cellY is its top: 12.4 plus the
// diameter of 1.7 ends at 14.1, about level with the bottom segment at 14.
void addDot (juce::Path& dots, const Placement& placement, float pen, float cellY)
{
    const auto s = placement.layout.scale;
    const auto corner = placement.warp (pen * s + placement.layout.originX, cellY * s + placement.layout.originY);
    dots.addEllipse (corner.x, corner.y, 1.7f * s, 1.7f * s);
}

// A character without a glyph still shows, as bold text in its cell.
void drawFallbackCharacter (juce::Graphics& g, const Placement& placement, float pen, juce::juce_wchar c)
{
    // The box is 9 units wide, still inside the 11-unit advance, and runs from one unit above the
    // 14-unit cell to two below it. Only its left edge follows the warp.
    const auto s = placement.layout.scale;
    const auto y0 = placement.layout.originY;
    const auto left = placement.warp (pen * s + placement.layout.originX, y0 - s).x;

    // A wide character is squeezed into its cell rather than dropped, which single-character
    // ellipsis shortening would do; beyond half width it is shortened with an ellipsis.
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (juce::Font (16.0f * s, juce::Font::bold), juce::String::charToString (c),
                          left, y0 - s, 9.0f * s, 17.0f * s, juce::Justification::centred, 1, 0.5f);
    g.setColour (Colours::litCore);
    glyphs.draw (g);
}

// The preset bar's "<" and ">" arrows and its import and export icons, in display units.
void addBarSymbols (juce::Path& lit, const Placement& placement)
{
    // These points do not scale with the text, but their stroke width does, since the renderer
    // strokes them in one path with the letters: a long name also thins the arrows and icons.
    const auto hc = placement.height / 2.0f;
    auto stroke = [&] (std::initializer_list<juce::Point<float>> points)
    {
        auto point = points.begin();
        lit.startNewSubPath (placement.warp (point->x, point->y));
        for (++point; point != points.end(); ++point)
            lit.lineTo (placement.warp (point->x, point->y));
    };

    // d mirrors the arrow about 148, the middle of the zone: -1 gives "<" with its tip at x = 20,
    // +1 gives ">" with its tip at 276. The strokes stop 0.8 units above and below the centre
    // line, so the tip stays open.
    for (const auto d : { -1.0f, 1.0f })
    {
        const auto cx = 148.0f + 125.0f * d;
        stroke ({ { cx - 3.0f * d, hc - 7.0f }, { cx + 3.0f * d, hc - 0.8f } });
        stroke ({ { cx + 3.0f * d, hc + 0.8f }, { cx - 3.0f * d, hc + 7.0f } });
    }

    // e = +1 points down into an open tray (import), e = -1 points up to a bar (export).
    for (const auto& [bx, e] : { std::pair { 332.0f, 1.0f }, std::pair { 406.0f, -1.0f } })
    {
        stroke ({ { bx, hc - 8.0f * e }, { bx, hc + 3.0f * e } });
        stroke ({ { bx - 5.0f, hc - e }, { bx, hc + 4.0f * e }, { bx + 5.0f, hc - e } });
        stroke ({ { bx - 8.0f, hc + 5.0f * e }, { bx - 8.0f, hc + 8.0f * e },
                  { bx + 8.0f, hc + 8.0f * e }, { bx + 8.0f, hc + 5.0f * e } });
    }
}

void drawGlass (juce::Graphics& g, const juce::Path& screen, float w, float h)
{
    // The ends are dark and the stops at 13 % and 87 % clear, so at a width of 400 only the outer
    // 52 units on each side are shaded.
    juce::ColourGradient vignette (Colours::vignette, 0.0f, h / 2.0f, Colours::vignette, w, h / 2.0f, false);
    vignette.addColour (0.13, juce::Colours::transparentBlack);
    vignette.addColour (0.87, juce::Colours::transparentBlack);
    g.setGradientFill (vignette);
    g.fillPath (screen);

    juce::Path highlight;
    highlight.startNewSubPath (3.0f, 0.32f * h);
    highlight.cubicTo (0.17f * w, -2.0f, 0.83f * w, -2.0f, w - 4.0f, 0.2f * h);
    highlight.cubicTo (0.69f * w, 0.11f * h, 0.37f * w, 0.36f * h, 3.0f, 0.43f * h);
    highlight.closeSubPath();
    g.setGradientFill (juce::ColourGradient (Colours::highlightStart, 0.34f * w, 0.0f,
                                             Colours::highlightEnd, 0.35f * w, 0.44f * h, false));
    g.fillPath (highlight);

    juce::Path reflection;
    reflection.startNewSubPath (9.0f, h - 3.0f);
    reflection.cubicTo (0.25f * w, h + 1.0f, 0.75f * w, h + 1.0f, w - 9.0f, h - 3.0f);
    g.setColour (Colours::reflection);
    g.strokePath (reflection, juce::PathStrokeType (0.7f));
}
} // namespace

SegmentLayout segmentLayout (int width, int height, const juce::String& text, bool barMode)
{
    return placementFor (width, height, text.toUpperCase(), barMode).layout;
}

// Bends a flat point as on a bulging screen; u and v run from -1 to 1 across the display. The
// centre and the middles of the edges stay put, while the corners move inward: on 200 x 50 the
// corner (200, 50) has u = v = 1 and goes to (200 - 1.6, 50 - 4) = (198.4, 46).
juce::Point<float> segmentWarp (float x, float y, float width, float height)
{
    const auto u = 2.0f * x / width - 1.0f;
    const auto v = 2.0f * y / height - 1.0f;
    return { x + width * (0.018f * u * (1.0f - u * u) - 0.008f * u * v * v),
             y + height * (0.032f * v * (1.0f - v * v) - 0.08f * v * u * u) };
}

juce::Image renderSegmentDisplay (int width, int height, const juce::String& text, bool barMode, int pixelsPerUnit)
{
    juce::Image image (juce::Image::ARGB, pixelsPerUnit * width, pixelsPerUnit * height, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) pixelsPerUnit));

    const auto w = (float) width, h = (float) height;
    juce::Path screen;
    screen.addRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);
    g.reduceClipRegion (screen);

    g.setGradientFill (juce::ColourGradient (Colours::screenCentre, 0.49f * w, 0.35f * h,
                                             Colours::screenEdge, 0.91f * w, h, true));
    g.fillPath (screen);

    const auto upperText = text.toUpperCase();
    const auto placement = placementFor (width, height, upperText, barMode);
    const auto mesh = meshPath (placement);
    const auto s = placement.layout.scale;

    // The ghosts must be painted before the character loop, which draws fallback characters
    // straight into the image; stroked later, they would cover those characters.
    const auto ghost = ghostPath (placement, upperText);
    g.setColour (Colours::ghostWide);
    g.strokePath (ghost, juce::PathStrokeType (2.7f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (Colours::ghostMiddle);
    g.strokePath (ghost, juce::PathStrokeType (1.55f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (Colours::ghostNarrow);
    g.strokePath (ghost, juce::PathStrokeType (0.85f * s));

    // Lit segments are collected over the whole text and stroked together, so the translucent glow
    // does not add up where segments overlap and no glow falls on a neighbour's core.
    juce::Path lit, dots;
    float pen = 0.0f;
    for (auto p = upperText.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (const auto* letters = glyphSegments (c))
            placement.addSegments (lit, pen, letters);
        else if (isDot (c))
        {
            addDot (dots, placement, pen, 12.4f);
            if (c == ':')
                addDot (dots, placement, pen, 4.0f);
        }
        else if (c != ' ')
            drawFallbackCharacter (g, placement, pen, c);
        pen += advanceOf (c);
    }

    if (barMode)
        addBarSymbols (lit, placement);

    g.setColour (Colours::litGlow);
    g.strokePath (lit, juce::PathStrokeType (2.4f * s));
    g.setColour (Colours::litCore);
    g.strokePath (lit, juce::PathStrokeType (1.18f * s));
    g.fillPath (dots);

    g.setColour (Colours::mesh);
    g.strokePath (mesh, juce::PathStrokeType (0.85f));

    drawGlass (g, screen, w, h);
    return image;
}

void updateCachedSegmentDisplay (juce::Image& image, juce::String& cachedText, const juce::String& text,
                                 int width, int height, bool barMode, int pixelsPerUnit)
{
    // Height and barMode are not compared, so each image and text pair must serve one display of
    // fixed height and mode. A new pixelsPerUnit shows in the image width: for 200 units, going
    // from 2 to 3 turns 400 pixels into 600. An invalid image forces a first rendering even for
    // empty text.
    if (image.isValid() && text == cachedText && image.getWidth() == pixelsPerUnit * width)
        return;

    image = renderSegmentDisplay (width, height, text, barMode, pixelsPerUnit);
    cachedText = text;
}

int readoutParameterIndex (int dragIndex, int hoverIndex)
{
    // A drag wins over hovering, so the readout stays on the dragged parameter while the pointer
    // crosses others. With no drag, the hover index passes through even when it is negative.
    return dragIndex >= 0 ? dragIndex : hoverIndex;
}

juce::String readoutTextFor (const juce::AudioProcessorParameter* parameter)
{
    if (parameter == nullptr)
        return {};
    return parameter->getName (28) + "  " + parameter->getCurrentValueAsText();
}

void drawParameterReadout (juce::Graphics& g, const juce::Array<juce::AudioProcessorParameter*>& parameters,
                           int index, juce::String& readoutText, juce::Image& readoutImage)
{
    // An index outside the array, negative or too large, becomes a null parameter and so an empty
    // text, which leaves only ghost cells on the readout.
    drawReadout (g, readoutTextFor (juce::isPositiveAndBelow (index, parameters.size()) ? parameters[index] : nullptr),
                 readoutText, readoutImage);
}

void drawReadout (juce::Graphics& g, const juce::String& text, juce::String& readoutText, juce::Image& readoutImage,
                  int pixelsPerUnit)
{
    updateCachedSegmentDisplay (readoutImage, readoutText, text, readoutArea.getWidth(), readoutArea.getHeight(), false,
                                pixelsPerUnit);
    g.drawImage (readoutImage, readoutArea.toFloat());
}

void drawPresetBar (juce::Graphics& g, const juce::String& presetName,
                    juce::String& presetBarText, juce::Image& presetBarImage, int pixelsPerUnit)
{
    // The preset bar needs a text and image of its own: sharing the readout's would make the two
    // displays overwrite each other's cache and render again at each paint.
    updateCachedSegmentDisplay (presetBarImage, presetBarText, presetName,
                                presetBarArea.getWidth(), presetBarArea.getHeight(), true, pixelsPerUnit);
    g.drawImage (presetBarImage, presetBarArea.toFloat());
}
