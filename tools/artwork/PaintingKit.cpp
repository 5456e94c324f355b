/*
 * Turns shapes, text and noise into finished pictures. Painting code works in design units through
 * Canvas::draw, while blurring, compositing and copying work on whole pixels of the same image. A
 * shadow is painted on an empty layer of equal size and scale, blurred there and then blended into
 * the picture, so the picture itself stays sharp. Text is turned into a path first, so one outline
 * serves for both shadow and ink. Strips give each frame a new Canvas and join the results as raw
 * rows.
 */
#include "PaintingKit.h"

#include <cmath>
#include <cstring>
#include <vector>

Canvas::Canvas (int width, int height, float pixelsPerUnitX, float pixelsPerUnitY, juce::Image::PixelFormat format)
    : image (format, width, height, true, juce::SoftwareImageType()),
      scaleX (pixelsPerUnitX),
      scaleY (pixelsPerUnitY)
{
}

// Each call makes its own Graphics, so a colour, clip or transform set inside one paint function
// does not carry over to the next call.
void Canvas::draw (const std::function<void (juce::Graphics&)>& paint)
{
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // The scale goes on before paint runs, so any transform added by paint is in design units too.
    // With 1.185 pixels per unit, x = 500 lands at pixel 592.5.
    g.addTransform (juce::AffineTransform::scale (scaleX, scaleY));
    paint (g);
}

Canvas Canvas::emptyLayer() const
{
    // The layer is ARGB even when this picture is RGB, as the installer's is. An RGB layer has no
    // transparency and would cover everything below it when composited.
    return Canvas (image.getWidth(), image.getHeight(), scaleX, scaleY, juce::Image::ARGB);
}

void Canvas::composite (const Canvas& layer, float opacity)
{
    composite (layer, opacity, image.getBounds());
}

void Canvas::composite (const Canvas& layer, float opacity, juce::Rectangle<int> area)
{
    // No design scale is set here: area and the layer are both in pixels, so the layer needs the
    // same pixel size as this picture to line up.
    juce::Graphics g (image);
    g.reduceClipRegion (area);
    g.setOpacity (opacity);
    g.drawImageAt (layer.image, 0, 0);
}

void Canvas::blur (float sigmaUnits)
{
    blur (sigmaUnits, image.getBounds());
}

void Canvas::blur (float sigmaUnits, juce::Rectangle<int> area)
{
    // One sigma serves both directions, even if the scales differ slightly. For the knob's 1.185
    // and 1.192, 14 units become 14 x 1.1885, about 16.6 pixels.
    gaussianBlur (image, pixels (sigmaUnits), area);
}

static std::vector<float> gaussianKernel (float sigma)
{
    // The weights run from -radius to +radius with the centre at index radius; a sigma of 1 gives
    // radius 3 and 7 weights. Sigma must be above zero because it is a divisor below.
    const int radius = gaussianRadius (sigma);
    std::vector<float> weights ((size_t) (2 * radius + 1));
    float sum = 0.0f;

    for (int i = -radius; i <= radius; ++i)
    {
        const float w = std::exp (-0.5f * (float) (i * i) / (sigma * sigma));
        weights[(size_t) (i + radius)] = w;
        sum += w;
    }

    // The sampled, cut-off curve does not add up to 1 by itself. Without this division, flat areas
    // would change brightness.
    for (auto& w : weights)
        w /= sum;

    return weights;
}

int gaussianRadius (float sigmaPixels)
{
    // Beyond three sigmas the curve is close enough to zero to drop. A sigma of 4.5 gives 13.5,
    // rounded up to 14 pixels.
    return juce::jmax (1, (int) std::ceil (sigmaPixels * 3.0f));
}

// Both passes sum each value's neighbours in kernel order, nearest-first from one side, and repeat
// the edge pixel beyond an edge, so an opaque picture keeps its brightness at the borders. They run
// over whole rows at a time, which is what keeps large pictures quick to blur.
static void blurAlongRows (std::vector<float>& values, int width, int height, int channels,
                           const std::vector<float>& kernel)
{
    // The kernel length is odd, so integer division recovers the radius: 7 / 2 = 3.
    const int radius = (int) kernel.size() / 2;
    const size_t rowLength = (size_t) (width * channels);
    std::vector<float> padded ((size_t) ((width + 2 * radius) * channels));
    std::vector<float> sums (rowLength);

    for (int y = 0; y < height; ++y)
    {
        float* row = values.data() + (size_t) y * rowLength;

        // Clamping the index fills both margins with the edge pixel, so the summing loop needs no
        // bounds test. Width 4 and radius 2 give pixels 0 0 0 1 2 3 3 3.
        for (int i = -radius; i < width + radius; ++i)
            std::memcpy (padded.data() + (size_t) ((i + radius) * channels),
                         row + (size_t) (juce::jlimit (0, width - 1, i) * channels), sizeof (float) * (size_t) channels);

        std::fill (sums.begin(), sums.end(), 0.0f);

        for (size_t k = 0; k < kernel.size(); ++k)
        {
            const float weight = kernel[k];
            // Starting k pixels into the padded row makes shifted[j] the neighbour k - radius
            // pixels away; at k = radius it is the pixel itself.
            const float* shifted = padded.data() + k * (size_t) channels;

            for (size_t j = 0; j < rowLength; ++j)
                sums[j] += weight * shifted[j];
        }

        std::copy (sums.begin(), sums.end(), row);
    }
}

static void blurAlongColumns (std::vector<float>& values, int width, int height, int channels,
                              const std::vector<float>& kernel)
{
    const int radius = (int) kernel.size() / 2;
    const size_t rowLength = (size_t) (width * channels);
    // Results go to a second buffer because later rows still need the unblurred rows above them.
    // It starts at zero since the weights are added up in place.
    std::vector<float> sums (values.size(), 0.0f);

    for (int y = 0; y < height; ++y)
    {
        float* row = sums.data() + (size_t) y * rowLength;

        for (int k = -radius; k <= radius; ++k)
        {
            const float weight = kernel[(size_t) (k + radius)];
            const float* source = values.data() + (size_t) juce::jlimit (0, height - 1, y + k) * rowLength;

            for (size_t j = 0; j < rowLength; ++j)
                row[j] += weight * source[j];
        }
    }

    values.swap (sums);
}

void gaussianBlur (juce::Image& image, float sigmaPixels)
{
    gaussianBlur (image, sigmaPixels, image.getBounds());
}

void gaussianBlur (juce::Image& image, float sigmaPixels, juce::Rectangle<int> area)
{
    // The pixel access below needs an area that lies inside the picture; one wholly outside
    // becomes empty and leaves the picture unchanged.
    area = area.getIntersection (image.getBounds());

    // A sigma this small would change next to nothing, and returning here also keeps zero and
    // negative values out of the kernel's division.
    if (sigmaPixels < 0.05f || area.isEmpty())
        return;

    const juce::Image::BitmapData pixels (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                          juce::Image::BitmapData::readWrite);
    const int width = pixels.width, height = pixels.height, channels = pixels.pixelStride;
    std::vector<float> values ((size_t) (width * height * channels));

    // ARGB pixels are stored premultiplied, so alpha and colours can be averaged alike and empty
    // pixels add no colour to a soft edge.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                values[(size_t) ((y * width + x) * channels + c)] = pixels.getPixelPointer (x, y)[c];

    // A Gaussian splits into a row pass and a column pass. At radius 14 that takes 29 + 29 weights
    // per pixel instead of 29 x 29 = 841.
    const auto kernel = gaussianKernel (sigmaPixels);
    blurAlongRows (values, width, height, channels, kernel);
    blurAlongColumns (values, width, height, channels, kernel);

    // Values stay in float through both passes and are rounded only here, to the nearest: 127.6
    // becomes 128, where truncation would darken the picture.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                pixels.getPixelPointer (x, y)[c] = (juce::uint8) juce::jlimit (0, 255,
                    (int) std::lround (values[(size_t) ((y * width + x) * channels + c)]));
}

void drawShadow (Canvas& canvas, const juce::Path& shape, juce::Colour colour, float sigmaUnits,
                 juce::Point<float> offset)
{
    auto layer = canvas.emptyLayer();
    layer.draw ([&] (juce::Graphics& g)
    {
        g.setColour (colour);
        g.fillPath (shape, juce::AffineTransform::translation (offset));
    });

    // Only the pixels the blurred shape can reach are blurred and blended. Around them lies a border
    // of empty pixels (or the picture's edge), so the result is the same as for the whole layer.
    const auto reach = shape.getBoundsTransformed (juce::AffineTransform::translation (offset)
                                                       .scaled (canvas.scaleX, canvas.scaleY))
                            .getSmallestIntegerContainer()
                            .expanded (gaussianRadius (canvas.pixels (sigmaUnits)) + 2)
                            .getIntersection (canvas.image.getBounds());
    // Blur and blend share the same area, already clipped to the picture. A sigma of 0.8 at one
    // pixel per unit has radius 3, so the area extends 5 pixels past the shape's bounds.
    layer.blur (sigmaUnits, reach);
    canvas.composite (layer, 1.0f, reach);
}

void drawGlow (Canvas& canvas, const juce::Path& shape, juce::Colour colour, float sigmaUnits)
{
    // The bloom is blended like a shadow without offset, not added as light, so it covers what is
    // already drawn there. Draw the shape itself afterwards.
    drawShadow (canvas, shape, colour, sigmaUnits);
}

juce::Path strokeOutline (const juce::Path& centreLine, float width,
                          juce::PathStrokeType::JointStyle joint, juce::PathStrokeType::EndCapStyle cap)
{
    // The width is centred on the line, and a rounded cap adds half of it at each end: the knob
    // pointer's 92-unit shadow stroke from y = 380 to 60 spans 426 to 14.
    juce::Path outline;
    juce::PathStrokeType (width, joint, cap).createStrokedPath (outline, centreLine);
    return outline;
}

static juce::Typeface::Ptr loadTypeface (const char* fileName)
{
    const juce::File file (juce::String ("/usr/share/fonts/truetype/dejavu/") + fileName);
    juce::MemoryBlock data;

    if (file.loadFileAsData (data))
        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());

    // A null typeface tells letteringFont that the file could not be read.
    return {};
}

juce::Font letteringFont (Lettering style, float height, float tracking)
{
    // All three files are read once, at the first call, whatever style is asked for. A failed load
    // is kept as well and not tried again.
    static const auto regular = loadTypeface ("DejaVuSans.ttf");
    static const auto bold = loadTypeface ("DejaVuSans-Bold.ttf");
    static const auto condensedBold = loadTypeface ("DejaVuSansCondensed-Bold.ttf");

    const auto& typeface = style == Lettering::regular ? regular
                         : style == Lettering::bold ? bold : condensedBold;

    juce::Font font = typeface != nullptr
                    ? juce::Font (typeface)
                    : juce::Font ("DejaVu Sans", height, style == Lettering::regular ? juce::Font::plain : juce::Font::bold);

    // Height is set here for both cases, as a font made from a typeface does not have it yet.
    // Tracking is a share of the height: 0.28 at height 25 adds 7 units per letter.
    return font.withHeight (height).withExtraKerningFactor (tracking);
}

juce::Path textOutline (const juce::String& text, const juce::Font& font, juce::Point<float> centre)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    // Centring uses the bounds of the drawn outlines, not the font's line height, so a letter with
    // a descender shifts the line upwards.
    const auto bounds = outline.getBounds();
    outline.applyTransform (juce::AffineTransform::translation (centre - bounds.getCentre()));
    return outline;
}

void printLegend (Canvas& canvas, const juce::String& text, const juce::Font& font,
                  juce::Point<float> centre, juce::Colour colour)
{
    const auto outline = textOutline (text, font, centre);
    drawShadow (canvas, outline, juce::Colours::black.withAlpha (0.7f), 0.6f, { 0.0f, 0.8f });
    canvas.draw ([&] (juce::Graphics& g)
    {
        g.setColour (colour);
        g.fillPath (outline);
    });
}

float cellNoise (int x, int y, juce::uint32 seed)
{
    // Casting to unsigned first gives negative cells a defined value, and the products are meant
    // to wrap at 64 bits.
    juce::uint64 h = (juce::uint64) (juce::uint32) x * 0x9E3779B97F4A7C15ull
                   ^ (juce::uint64) (juce::uint32) y * 0xC2B2AE3D27D4EB4Full
                   ^ (juce::uint64) seed * 0x165667B19E3779F9ull;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 31;
    // The top 24 bits fit a float exactly. Dividing 0 ... 16777215 by 2^23 and subtracting 1 gives
    // -1 up to just below 1.
    return (float) (h >> 40) / (float) (1 << 23) - 1.0f;
}

float smoothNoise (float x, float y, juce::uint32 seed)
{
    // Rounding down, not towards zero, keeps the fraction in 0 ... 1 for negative positions: -0.25
    // lies in cell -1 at 0.75.
    const float fx = std::floor (x), fy = std::floor (y);
    const int ix = (int) fx, iy = (int) fy;
    // The curve is flat at 0 and 1, so no crease shows where cells meet; 0.25 becomes 0.15625.
    auto ease = [] (float t) { return t * t * (3.0f - 2.0f * t); };
    const float tx = ease (x - fx), ty = ease (y - fy);
    const float top = juce::jmap (tx, cellNoise (ix, iy, seed), cellNoise (ix + 1, iy, seed));
    const float bottom = juce::jmap (tx, cellNoise (ix, iy + 1, seed), cellNoise (ix + 1, iy + 1, seed));
    return juce::jmap (ty, top, bottom);
}

// Pixels too faint to see carry only rounding noise once un-premultiplied in the PNG file;
// clearing them keeps the files small.
void clearFaintPixels (juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (auto* p = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y)); p->getAlpha() < 4)
                p->setARGB (0, 0, 0, 0);
}

// Exact copy of source's pixels into destination starting at row top (no blending).
static void copyPixels (const juce::Image& source, juce::Image& destination, int top)
{
    // Rows are copied as bytes, so both pictures need the same pixel format, and the destination
    // must have room for all of source from top down.
    const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (destination, 0, top, source.getWidth(), source.getHeight(),
                                      juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < from.height; ++y)
        std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) (from.width * from.pixelStride));
}

juce::Image paintStrip (int pixelWidth, int frameCount, int framePixelHeight,
                        float frameUnitsWide, float frameUnitsHigh,
                        const std::function<void (Canvas&, int frame)>& paintFrame)
{
    juce::Image strip (juce::Image::ARGB, pixelWidth, frameCount * framePixelHeight, true, juce::SoftwareImageType());

    for (int frame = 0; frame < frameCount; ++frame)
    {
        // A new Canvas per frame starts transparent, so nothing of the previous frame shows
        // through.
        Canvas canvas (pixelWidth, framePixelHeight,
                       (float) pixelWidth / frameUnitsWide, (float) framePixelHeight / frameUnitsHigh);
        paintFrame (canvas, frame);
        clearFaintPixels (canvas.image);
        // With frames 64 pixels high, frame 3 starts at row 192.
        copyPixels (canvas.image, strip, frame * framePixelHeight);
    }

    return strip;
}
