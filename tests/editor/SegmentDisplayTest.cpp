/*
 * Checks the red segment display from its geometry up to the parameter readout and preset bar
 * drawn with it. Layout and warp are tested as plain numbers, pictures by counting bright red
 * pixels or comparing two renderings pixel by pixel. Two coordinate systems meet here: layout,
 * warp and canvas positions are in display pixels, while rendered pictures have two pixels per
 * display pixel each way. The readout and the preset bar leave their text and picture in variables
 * the caller owns, and the tests read those as well as the canvas.
 */
#include "Artefacts.h"
#include "editor/SegmentDisplay.h"
#include "OrvikFixture.h"

#include <gtest/gtest.h>

namespace
{
// The core stroke of lit segments is full red; nothing else on the screen comes near it.
bool isLit (juce::Colour pixel) { return pixel.getRed() > 200; }

// The area is in picture pixels, so callers double their display coordinates first. It is clipped
// to the picture, and an area wholly outside counts 0.
int litPixelsIn (const juce::Image& picture, juce::Rectangle<int> area)
{
    int count = 0;
    const auto clipped = area.getIntersection (picture.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            count += isLit (picture.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

int litPixels (const juce::Image& picture) { return litPixelsIn (picture, picture.getBounds()); }

// The bounds are compared first, so the loops can use one picture's size to index both.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

} // namespace

TEST (SegmentDisplayLayout, MatchesTheReadoutAndPresetBarExamples)
{
    // One text with the layout expected for it. textWidth is in glyph units before scaling;
    // originX is in display pixels.
    struct Case
    {
        const char* text;
        int width, height;
        bool barMode;
        float textWidth, scale, originX;
        int ghostCellsLeft, ghostCellsRight;
    };
    // Height limits the scale to (height - 10) / 15, here (32 - 10) / 15, and 28 / 15 for the
    // bar's 38. A text too wide at that scale is fitted to 264 pixels in the readout or 208 in the
    // bar: "Init Preset" would take 115 * 28 / 15 = 214.7, so its scale drops to 208 / 115.
    const float heightLimitedReadout = 22.0f / 15.0f;
    // The widths add up from 11 units per letter or digit, 5 per space and 3.5 per full stop or
    // colon: "DUOVOX MIX  50.00" is 13 * 11 + 3 * 5 + 3.5 = 161.5. The text is centred on 139 in
    // the readout and 148 in the bar, then moved right by one scaled unit. The ghost cells left
    // and right need not match.
    const Case cases[] = {
        { "DUOVOX MIX  50.00", 278, 32, false, 161.5f, heightLimitedReadout, 22.03f, 0, 1 },
        { "PUNCHFORGE RELEASE  100.00", 278, 32, false, 260.5f, 264.0f / 260.5f, 7.0f + 264.0f / 260.5f, 0, 0 },
        { "", 278, 32, false, 0.0f, heightLimitedReadout, 139.0f + heightLimitedReadout, 8, 8 },
        { "Init Preset", 443, 38, true, 115.0f, 208.0f / 115.0f, 44.0f + 208.0f / 115.0f, 0, 0 },
        { "Tape", 443, 38, true, 44.0f, 28.0f / 15.0f, 148.0f - 22.0f * 28.0f / 15.0f + 28.0f / 15.0f, 3, 3 },
        { "01: Velvet Double", 443, 38, true, 167.5f, 208.0f / 167.5f, 44.0f + 208.0f / 167.5f, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto layout = segmentLayout (c.width, c.height, c.text, c.barMode);
        EXPECT_FLOAT_EQ (layout.textWidth, c.textWidth);
        EXPECT_NEAR (layout.scale, c.scale, 1.0e-5f);
        // The first case's origin is written to two decimals (139 - 118.43 + 1.47 = 22.03), so the
        // tolerance is wider than for the scale.
        EXPECT_NEAR (layout.originX, c.originX, 0.01f);
        EXPECT_NEAR (layout.originY, (c.height - 14.0f * c.scale) / 2.0f, 1.0e-4f);
        EXPECT_EQ (layout.ghostCellsLeft, c.ghostCellsLeft);
        EXPECT_EQ (layout.ghostCellsRight, c.ghostCellsRight);
    }
}

TEST (SegmentDisplayWarp, KeepsCentreAndEdgeMidpointsAndBendsCorners)
{
    const float w = 443.0f, h = 38.0f;
    // At these points at least one coordinate is central, and neither x nor y may move. A warp
    // that bent x by its own distance from the centre alone would fail at the edge midpoints.
    const juce::Point<float> fixedPoints[] = { { w / 2, h / 2 }, { 0, h / 2 }, { w, h / 2 }, { w / 2, 0 }, { w / 2, h } };
    for (const auto p : fixedPoints)
    {
        const auto warped = segmentWarp (p.x, p.y, w, h);
        EXPECT_NEAR (warped.x, p.x, 1.0e-4f) << p.toString();
        EXPECT_NEAR (warped.y, p.y, 1.0e-4f) << p.toString();
    }

    // At a corner u = v = 1: x moves by -0.008 W, y by -0.08 H, towards the centre.
    const auto corner = segmentWarp (w, h, w, h);
    EXPECT_NEAR (corner.x, w - 0.008f * w, 1.0e-3f);
    EXPECT_NEAR (corner.y, h - 0.08f * h, 1.0e-3f);
    const auto origin = segmentWarp (0, 0, w, h);
    EXPECT_NEAR (origin.x, 0.008f * w, 1.0e-3f);
    EXPECT_NEAR (origin.y, 0.08f * h, 1.0e-3f);
}

TEST (SegmentDisplayPicture, IsTwiceTheDisplaySize)
{
    const auto bar = renderSegmentDisplay (443, 38, "Init Preset", true);
    EXPECT_EQ (bar.getWidth(), 886);
    EXPECT_EQ (bar.getHeight(), 76);
    EXPECT_EQ (bar.getFormat(), juce::Image::ARGB);

    const auto readout = renderSegmentDisplay (278, 32, {}, false);
    EXPECT_EQ (readout.getWidth(), 556);
    EXPECT_EQ (readout.getHeight(), 64);
}

TEST (SegmentDisplayPicture, SharedGlyphsAndLowerCaseLookTheSame)
{
    const std::pair<const char*, const char*> sameLooks[] = {
        { "init preset", "INIT PRESET" },
        { "velvet double", "VELVET DOUBLE" },
        { "0", "O" },
        { "5", "S" },
    };
    for (const auto& [a, b] : sameLooks)
        EXPECT_TRUE (samePixels (renderSegmentDisplay (443, 38, a, true), renderSegmentDisplay (443, 38, b, true)))
            << a << " vs " << b;

    // The counterpart to the pairs above: renderings that ignored the text would pass all of
    // those, but not this.
    EXPECT_FALSE (samePixels (renderSegmentDisplay (443, 38, "0", true), renderSegmentDisplay (443, 38, "8", true)));
}

TEST (SegmentDisplayPicture, LightsGlyphsDotsAndFallbackTextButNotSpaces)
{
    const std::pair<const char*, bool> cases[] = {
        { "", false }, { "   ", false }, { "8", true }, { ".", true }, { ":", true }, { "%", true }, { ",", true }, { "#", true },
    };
    for (const auto& [text, lit] : cases)
        EXPECT_EQ (litPixels (renderSegmentDisplay (278, 32, text, false)) > 0, lit) << '"' << text << '"';
}

TEST (SegmentDisplayPicture, ColonShowsASecondDotAboveTheFullStop)
{
    // The colon's layout serves for the full stop too, as both are 3.5 units wide and so get the
    // same scale and origin.
    const auto layout = segmentLayout (278, 32, ":", false);
    const auto s = layout.scale;
    // Picture pixels of the upper dot (cell y 4) and the lower dot (cell y 12.4), in a margin around them.
    auto dotArea = [&] (float cellY)
    {
        // The cell position is scaled, moved to the origin and then warped, giving display pixels.
        // Only after rounding is the rectangle doubled into picture pixels. With s = 22 / 15 and
        // an originY of 5.73, the upper dot starts near y = 11.6 before the warp and the lower
        // near 23.9.
        const auto corner = segmentWarp (layout.originX, cellY * s + layout.originY, 278, 32);
        return juce::Rectangle<float> (corner.x, corner.y, 1.7f * s, 1.7f * s).expanded (0.5f).toNearestInt() * 2;
    };

    const auto colon = renderSegmentDisplay (278, 32, ":", false);
    const auto fullStop = renderSegmentDisplay (278, 32, ".", false);
    EXPECT_GT (litPixelsIn (colon, dotArea (4.0f)), 0);
    EXPECT_GT (litPixelsIn (colon, dotArea (12.4f)), 0);
    EXPECT_EQ (litPixelsIn (fullStop, dotArea (4.0f)), 0);
    EXPECT_GT (litPixelsIn (fullStop, dotArea (12.4f)), 0);
}

TEST (SegmentDisplayPicture, BarModeAddsArrowsAndIconsInTheirPlaces)
{
    // Both pictures have the same size and no text, so whatever is lit in only one of them comes
    // from bar mode.
    const auto bar = renderSegmentDisplay (443, 38, {}, true);
    const auto plain = renderSegmentDisplay (443, 38, {}, false);

    // Display x of the "<" chevron, the ">" chevron, the import and the export icon.
    for (const int centreX : { 23, 273, 332, 406 })
    {
        const juce::Rectangle<int> area ((centreX - 10) * 2, 0, 40, 76);
        EXPECT_GT (litPixelsIn (bar, area), 0) << centreX;
        EXPECT_EQ (litPixelsIn (plain, area), 0) << centreX;
    }

    // The name zone's ghost margin keeps the area between ">" and the import icon dark.
    EXPECT_EQ (litPixelsIn (bar, { 290 * 2, 0, 24 * 2, 76 }), 0);
}

TEST (SegmentDisplayCache, RendersAgainOnlyWhenTheTextChanges)
{
    juce::Image image;
    juce::String cachedText;

    // The text asked for already equals the empty cachedText, so comparing texts alone would skip
    // this first rendering; the invalid image has to force it.
    updateCachedSegmentDisplay (image, cachedText, {}, 278, 32, false);
    ASSERT_TRUE (image.isValid());
    EXPECT_TRUE (cachedText.isEmpty());

    // Comparing juce::Image objects compares the pixel data they share, not the colours. This copy
    // keeps the first data alive, so a new rendering cannot be mistaken for it.
    const auto first = image;
    updateCachedSegmentDisplay (image, cachedText, {}, 278, 32, false);
    EXPECT_TRUE (image == first);

    updateCachedSegmentDisplay (image, cachedText, "TONUS  0.00", 278, 32, false);
    EXPECT_FALSE (image == first);
    EXPECT_EQ (cachedText, "TONUS  0.00");
}

TEST (ParameterReadout, ShowsTheDraggedOrElseTheHoveredParameter)
{
    // Each row is dragged, hovered, expected, with -1 for none. Index 0 is a real parameter, so a
    // drag on it must still win over a hover on 7.
    const int cases[][3] = { { -1, -1, -1 }, { -1, 7, 7 }, { 0, 7, 0 }, { 12, -1, 12 }, { 12, 7, 12 } };
    for (const auto& c : cases)
        EXPECT_EQ (readoutParameterIndex (c[0], c[1]), c[2]) << c[0] << ", " << c[1];
}

TEST (ParameterReadout, NamesTheParameterAndItsValue)
{
    Orvik processor;
    const auto& parameters = processor.getParameters();
    EXPECT_EQ (readoutTextFor (parameters[1]), "DUOVOX MIX  50.00");
    EXPECT_EQ (readoutTextFor (nullptr), "");

    // The canvas starts transparent, so any pixel that was drawn on can be told from one that was
    // not.
    juce::Image readoutImage (juce::Image::ARGB, 1152, 600, true);
    juce::Graphics g (readoutImage);
    juce::String readoutText;
    juce::Image cached;

    drawParameterReadout (g, parameters, 1, readoutText, cached);
    EXPECT_EQ (readoutText, "DUOVOX MIX  50.00");
    EXPECT_EQ (cached.getWidth(), 556);

    // The picture lands in (178, 19, 278, 32) and nowhere else.
    EXPECT_TRUE (readoutImage.getPixelAt (178 + 139, 19 + 16).isOpaque());
    EXPECT_TRUE (readoutImage.getPixelAt (170, 35).isTransparent());
    EXPECT_TRUE (readoutImage.getPixelAt (460, 35).isTransparent());

    // With no parameter to show, the text is emptied and the cached picture becomes an unlit
    // display, so the previous value does not linger.
    drawParameterReadout (g, parameters, -1, readoutText, cached);
    EXPECT_TRUE (readoutText.isEmpty());
    EXPECT_EQ (litPixels (cached), 0);

    saveArtefact (renderSegmentDisplay (278, 32, readoutTextFor (parameters[1]), false), "readout_duovox_mix.png");
    saveArtefact (renderSegmentDisplay (278, 32, {}, false), "readout_empty.png");
}

TEST (PresetBar, ShowsTheNameInCapitalsBetweenArrowsAndIcons)
{
    juce::Image canvas (juce::Image::ARGB, 1152, 600, true);
    juce::Graphics g (canvas);
    juce::String presetBarText;
    juce::Image presetBarImage;

    drawPresetBar (g, "Init Preset", presetBarText, presetBarImage);
    // The name is kept as it was given; capitals appear only in the picture.
    EXPECT_EQ (presetBarText, "Init Preset");
    EXPECT_EQ (presetBarImage.getWidth(), 886);
    EXPECT_TRUE (samePixels (presetBarImage, renderSegmentDisplay (443, 38, "INIT PRESET", true)));
    // The bar covers 443 by 38 pixels from (660, 17). This is its middle, and x = 655 below lies
    // just left of it.
    EXPECT_TRUE (canvas.getPixelAt (660 + 221, 17 + 19).isOpaque());
    EXPECT_TRUE (canvas.getPixelAt (655, 36).isTransparent());

    // These pictures are saved for looking at; the long name has no expectation of its own here.
    saveArtefact (presetBarImage, "preset_bar_init.png");
    saveArtefact (renderSegmentDisplay (443, 38, "01: Velvet Double", true), "preset_bar_velvet_double.png");
    saveArtefact (renderSegmentDisplay (443, 38, "A very long preset name, 100%", true), "preset_bar_long_name.png");
}
