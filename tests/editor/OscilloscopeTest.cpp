/*
 * Tests the oscilloscope from its parts up to the finished picture: the screen's bend, the reading
 * of the sample ring, the clip test, the trace and the grid, and then all of them drawn together.
 * The later tests do the same for the activity icons, from the choice of a frame and its place to
 * the drawing of every strip. Helpers turn paths into points and pictures into pixel counts or
 * single colours, so that results can be compared with numbers. Coordinates are in the scope's own
 * 270 by 46 units, while rendered pictures have twice that size.
 */
#include "Artefacts.h"
#include "editor/Oscilloscope.h"
#include "OrvikFixture.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
// Takes the first coordinate pair of each path element, which is the end point for a move or a
// line. For a curve it would be a control point, so this suits only paths made of straight lines.
std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (path); it.next();)
        points.push_back ({ it.x1, it.y1 });
    return points;
}

// The scope's screen alone, rendered at twice its size as in the editor's 2x pictures.
juce::Image renderScopeScreen (const juce::Image& grid, const ScopeSamples& samples)
{
    juce::Image screen (juce::Image::ARGB, 540, 92, true);
    juce::Graphics g (screen);
    // Moves the scope's corner to the origin first and doubles afterwards: editor point (813, 532)
    // lands on (0, 0) and (1083, 578) on (540, 92).
    g.addTransform (juce::AffineTransform::translation (-813.0f, -532.0f).scaled (2.0f));
    drawOscilloscope (g, grid, samples);
    return screen;
}

// The "CLIP" text is a bright orange that neither the grid nor the trace core reach.
int clipTextPixels (const juce::Image& screen)
{
    int count = 0;
    // The text's box is x 241 to 266 and y 3 to 15 in scope units, doubled for the 2x picture.
    for (int y = 3 * 2; y < 15 * 2; ++y)
        for (int x = 241 * 2; x < 266 * 2; ++x)
        {
            const auto pixel = screen.getPixelAt (x, y);
            count += (pixel.getRed() > 200 && pixel.getGreen() > 100) ? 1 : 0;
        }
    return count;
}

ScopeSamples quietWith (int position, float sample)
{
    // The braces set every sample to zero; without them the array would hold undefined values.
    ScopeSamples samples {};
    samples[(size_t) position] = sample;
    return samples;
}

} // namespace

TEST (ScopeWarp, KeepsTheZeroLineAndCentreAndBendsTheCorners)
{
    // 23 is half the height of 46, and a point on that line must keep its y at any x, so silence
    // is drawn as a straight line.
    for (const float x : { 0.0f, 13.5f, 67.5f, 135.0f, 200.0f, 269.0f, 270.0f })
        EXPECT_FLOAT_EQ (scopeWarp (x, 23.0f).y, 23.0f) << x;

    const auto centre = scopeWarp (135.0f, 23.0f);
    EXPECT_FLOAT_EQ (centre.x, 135.0f);

    // At a corner u = v = 1: x moves by -2.1 and y by -3.8, towards the centre.
    const auto corner = scopeWarp (270.0f, 46.0f);
    // 270 - 2.1 = 267.9, and below 46 - 3.8 = 42.2.
    EXPECT_NEAR (corner.x, 267.9f, 1.0e-4f);
    EXPECT_NEAR (corner.y, 42.2f, 1.0e-4f);
}

// Slot i holds the value i, so each sample read back tells which slot it came from.
TEST (ScopeSamplesFromRing, StartAtTheNextWritePositionOldestFirst)
{
    std::array<std::atomic<float>, scopeSampleCount> ring;
    for (int i = 0; i < scopeSampleCount; ++i)
        ring[(size_t) i].store ((float) i);

    // The oldest sample sits at the write count modulo 256: 300 gives 44, 256 gives 0 again, and
    // the largest 32-bit count gives 255.
    const std::pair<juce::uint32, float> cases[] = { { 0u, 0.0f }, { 300u, 44.0f }, { 256u, 0.0f }, { 0xffffffffu, 255.0f } };
    for (const auto& [count, oldest] : cases)
    {
        const std::atomic<juce::uint32> writeCount { count };
        const auto samples = readScopeSamples (ring, writeCount);
        EXPECT_EQ (samples.front(), oldest) << count;
        // The newest sample is in the slot just before the oldest, going round the end: for 44 it
        // is (44 + 255) mod 256 = 43.
        EXPECT_EQ (samples.back(), std::fmod (oldest + 255.0f, 256.0f)) << count;
        EXPECT_EQ (samples[1], std::fmod (oldest + 1.0f, 256.0f)) << count;
    }
}

TEST (ScopeClip, OnlyBeyondFullScale)
{
    // Exactly 1 and -1 do not count as clipping. 1.0000001f becomes the next float above 1, the
    // smallest excess there can be.
    const std::pair<float, bool> cases[] = {
        { 0.0f, false }, { 1.0f, false }, { -1.0f, false }, { 1.2f, true }, { -1.0001f, true }, { 1.0000001f, true },
    };
    for (const auto& [peak, clips] : cases)
        for (const int position : { 0, 100, 255 })
            EXPECT_EQ (scopeShowsClip (quietWith (position, peak)), clips) << peak << " at " << position;
}

TEST (ScopeTrace, RunsOldestLeftToNewestRightWithinFullScale)
{
    ScopeSamples ramp;
    // Runs from -1.5 to 1.5, so both ends go beyond full scale and must be limited.
    for (int i = 0; i < scopeSampleCount; ++i)
        ramp[(size_t) i] = -1.5f + 3.0f * (float) i / 255.0f;

    const auto points = pointsOf (scopeTracePath (ramp));
    ASSERT_EQ (points.size(), (size_t) scopeSampleCount);
    // Full scale lies 19 units either side of the zero line: 23 + 19 = 42 for -1 and 23 - 19 = 4
    // for +1.
    EXPECT_EQ (points.front(), scopeWarp (0.0f, 42.0f));  // oldest, limited to -1
    EXPECT_EQ (points.back(), scopeWarp (269.0f, 4.0f));  // newest, limited to +1
    // The bend shifts x as well, so this makes sure it never puts a later sample level with or
    // left of an earlier one.
    for (size_t i = 1; i < points.size(); ++i)
        EXPECT_GT (points[i].x, points[i - 1].x) << i;

    const auto quiet = pointsOf (scopeTracePath (ScopeSamples {}));
    for (const auto& p : quiet)
        EXPECT_FLOAT_EQ (p.y, 23.0f);
}

TEST (ScopeTrace, FreshProcessorShowsAFlatLineWithoutClip)
{
    // No audio has been processed, so the ring must already read as silence.
    Orvik processor;
    const auto samples = readScopeSamples (processor.scopeBuffer, processor.scopeWriteCount);
    EXPECT_FALSE (scopeShowsClip (samples));
    const auto bounds = scopeTracePath (samples).getBounds();
    EXPECT_FLOAT_EQ (bounds.getY(), 23.0f);
    EXPECT_FLOAT_EQ (bounds.getHeight(), 0.0f);
}

TEST (ScopeTrace, PeakAboveFullScaleIsDrawnAtFullScale)
{
    const auto clipped = pointsOf (scopeTracePath (quietWith (100, 1.2f)));
    const auto fullScale = pointsOf (scopeTracePath (quietWith (100, 1.0f)));
    EXPECT_EQ (clipped[100], fullScale[100]);
    // 256 samples spread over 269 units, which puts sample 100 at about x = 105.5 before the bend.
    EXPECT_EQ (clipped[100], scopeWarp (100.0f * 269.0f / 255.0f, 4.0f));
}

TEST (ScopeGrid, IsAnOpaque540By92Picture)
{
    const auto grid = renderScopeGrid();
    EXPECT_EQ (grid.getWidth(), 540);
    EXPECT_EQ (grid.getHeight(), 92);
    EXPECT_EQ (grid.getFormat(), juce::Image::ARGB);
    // Two opposite corners and the middle; the grid fills its whole rectangle, and the rounding of
    // the corners comes only with drawOscilloscope.
    for (const auto p : { juce::Point<int> (0, 0), { 539, 91 }, { 270, 46 } })
        EXPECT_TRUE (grid.getPixelAt (p.x, p.y).isOpaque()) << p.toString();
}

TEST (ScopeDrawing, ShowsClipOnlyWhenASampleExceedsFullScale)
{
    const auto grid = renderScopeGrid();
    EXPECT_EQ (clipTextPixels (renderScopeScreen (grid, ScopeSamples {})), 0);
    // A peak of exactly full scale must not bring up the text.
    EXPECT_EQ (clipTextPixels (renderScopeScreen (grid, quietWith (100, 1.0f))), 0);

    const auto clipping = renderScopeScreen (grid, quietWith (100, 1.2f));
    EXPECT_GT (clipTextPixels (clipping), 0);

    // The screen's rounded corner stays outside the clip region.
    EXPECT_TRUE (clipping.getPixelAt (0, 0).isTransparent());

    ScopeSamples wave;
    // The first peak, near sample 14, reaches about 1.11 and clips; by the third, near sample 71,
    // the decay has brought it down to about 0.96. The picture so shows limited and unlimited
    // peaks side by side.
    for (int i = 0; i < scopeSampleCount; ++i)
        wave[(size_t) i] = 1.15f * std::sin ((float) i * 0.11f) * std::exp (-(float) i / 400.0f);
    saveArtefact (renderScopeScreen (grid, wave), "scope_clipping_wave.png");
    saveArtefact (renderScopeScreen (grid, ScopeSamples {}), "scope_quiet.png");
}

TEST (ActivityIconFrame, FollowsEachRuleAtItsEdges)
{
    struct Case
    {
        IconFrameRule rule;
        float mixPercent;
        // -1 means that no frame is drawn and the background shows.
        int frame;
    };
    const Case cases[] = {
        { IconFrameRule::roundedUp, 0.0f, 0 },
        { IconFrameRule::roundedUp, 10.5f, 1 },
        { IconFrameRule::roundedUp, 100.0f, 9 },
        { IconFrameRule::tenthsFromOne, 0.0f, -1 },
        { IconFrameRule::tenthsFromOne, 9.99f, -1 },
        { IconFrameRule::tenthsFromOne, 10.0f, 0 },
        { IconFrameRule::tenthsFromOne, 55.0f, 4 },
        { IconFrameRule::tenthsFromOne, 100.0f, 9 },
        { IconFrameRule::tenths, 0.0f, 0 },
        { IconFrameRule::tenths, 9.99f, 0 },
        { IconFrameRule::tenths, 10.0f, 1 },
        { IconFrameRule::tenths, 55.0f, 5 },
        { IconFrameRule::tenths, 100.0f, 10 },
        { IconFrameRule::percentTenths, 0.0f, 0 },
        { IconFrameRule::percentTenths, 10.0f, 1 },
        { IconFrameRule::percentTenths, 55.0f, 5 },
        { IconFrameRule::percentTenths, 70.0f, 7 },
        { IconFrameRule::percentTenths, 100.0f, 10 },
    };
    // The table is in percent, but the function takes the parameter's 0 to 1 value. At 70 that
    // value is a float slightly below 0.7, so plain truncation in double precision would give 6
    // where percentTenths must give 7.
    for (const auto& c : cases)
        EXPECT_EQ (activityIconFrame (c.rule, c.mixPercent / 100.0f), c.frame)
            << "rule " << (int) c.rule << " at MIX " << c.mixPercent;
}

TEST (ActivityIconTarget, BlazzerWidthFollowsItsFrames)
{
    const auto& blazzer = activityIcons[3];
    // Ten frames of 300 pixels each: 420 / 300 * 60 = 84 wide. The next strip has frames of 150,
    // which gives 168; both are centred on x = 1070.
    EXPECT_EQ (activityIconTarget (blazzer, juce::Image (juce::Image::ARGB, 420, 3000, true)),
               juce::Rectangle<int> (1028, 451, 84, 60));
    EXPECT_EQ (activityIconTarget (blazzer, juce::Image (juce::Image::ARGB, 420, 1500, true)),
               juce::Rectangle<int> (1070 - 84, 451, 168, 60));

    const auto& foggo = activityIcons[0];
    // This icon has a fixed size: the frame's proportions, 440 by 220, would give a width of 122
    // at height 61, not 120.
    EXPECT_EQ (activityIconTarget (foggo, juce::Image (juce::Image::ARGB, 440, 2200, true)),
               juce::Rectangle<int> (532, 451, 120, 61));
}

namespace
{
// A strip whose frame k is filled with the grey level 20 k + 20, so a drawn frame names itself.
juce::Image numberedStrip (int width, int frameHeight, int frameCount, juce::Colour tint)
{
    juce::Image strip (juce::Image::ARGB, width, frameHeight * frameCount, true);
    juce::Graphics g (strip);
    for (int k = 0; k < frameCount; ++k)
    {
        // Brightness runs from 20 for frame 0 to 220 for frame 10, so even eleven frames stay
        // below 255, and the tint tells the strips apart.
        g.setColour (tint.withBrightness ((float) (20 * k + 20) / 255.0f));
        g.fillRect (0, k * frameHeight, width, frameHeight);
    }
    return strip;
}

juce::Image plainBackground()
{
    // One colour throughout, so any of its pixels can stand for erased background.
    juce::Image background (juce::Image::ARGB, 1152, 600, true);
    background.clear (background.getBounds(), juce::Colour (0xff204020));
    return background;
}

juce::Colour centreOf (const juce::Image& canvas, juce::Rectangle<int> area)
{
    return canvas.getPixelAt (area.getCentreX(), area.getCentreY());
}
} // namespace

TEST (ActivityIcons, DrawTheChosenFrameOfEachModulesStripOverErasedBackground)
{
    Orvik processor;
    const auto& parameters = processor.getParameters();
    const auto background = plainBackground();
    const ActivityIconStrips strips {
        numberedStrip (380, 228, 11, juce::Colours::red),
        numberedStrip (360, 176, 11, juce::Colours::blue),
        numberedStrip (440, 220, 10, juce::Colours::yellow),
        numberedStrip (330, 220, 10, juce::Colours::cyan),
        numberedStrip (420, 300, 10, juce::Colours::magenta),
    };
    // Pairs the index of each module's MIX parameter with its strip. Every entry of activityIcons
    // needs its mixIndex here, because the search below uses what it finds without a check.
    const std::pair<int, const juce::Image*> mixAndStrip[] = {
        { 1, &strips.duovox }, { 13, &strips.drifter }, { 19, &strips.foggo }, { 31, &strips.bitgnaw }, { 37, &strips.blazzer },
    };

    // 0 and 100 reach the first and last frames, and 0 also the case where a rule draws none; 55
    // lies between.
    for (const float mixPercent : { 0.0f, 55.0f, 100.0f })
    {
        for (const auto& [mixIndex, strip] : mixAndStrip)
            orvik_test::setReal (processor, mixIndex, mixPercent);

        // A new transparent canvas each round, so an icon from the previous setting cannot pass
        // for this one.
        juce::Image canvas (juce::Image::ARGB, 1152, 600, true);
        juce::Graphics g (canvas);
        drawActivityIcons (g, background, strips, parameters);

        for (const auto& icon : activityIcons)
        {
            const auto* strip = std::find_if (std::begin (mixAndStrip), std::end (mixAndStrip),
                                              [&] (auto& entry) { return entry.first == icon.mixIndex; })->second;
            const auto target = activityIconTarget (icon, *strip);
            const auto frame = activityIconFrame (icon.rule, parameters[icon.mixIndex]->getValue());
            const auto frameHeight = strip->getHeight() / icon.frameCount;
            // Ten pixels into the frame, which is filled evenly, so scaling cannot change the
            // colour found at the icon's centre.
            const auto expected = frame < 0 ? background.getPixelAt (0, 0) : strip->getPixelAt (10, frame * frameHeight + 10);

            SCOPED_TRACE ("MIX " + juce::String (mixPercent) + " of parameter " + juce::String (icon.mixIndex));
            EXPECT_EQ (centreOf (canvas, target).toString(), expected.toString());
            // The erased band around the icon shows plain background.
            EXPECT_EQ (canvas.getPixelAt (icon.eraserLeft + 1, 450).toString(), background.getPixelAt (0, 0).toString());
        }
    }
}
