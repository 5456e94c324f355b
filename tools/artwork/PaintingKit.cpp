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

void Canvas::draw (const std::function<void (juce::Graphics&)>& paint)
{
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.addTransform (juce::AffineTransform::scale (scaleX, scaleY));
    paint (g);
}

Canvas Canvas::emptyLayer() const
{
    return Canvas (image.getWidth(), image.getHeight(), scaleX, scaleY, juce::Image::ARGB);
}

void Canvas::composite (const Canvas& layer, float opacity)
{
    juce::Graphics g (image);
    g.setOpacity (opacity);
    g.drawImageAt (layer.image, 0, 0);
}

void Canvas::blur (float sigmaUnits)
{
    gaussianBlur (image, sigmaUnits * 0.5f * (scaleX + scaleY));
}

static std::vector<float> gaussianKernel (float sigma)
{
    const int radius = juce::jmax (1, (int) std::ceil (sigma * 3.0f));
    std::vector<float> weights ((size_t) (2 * radius + 1));
    float sum = 0.0f;

    for (int i = -radius; i <= radius; ++i)
    {
        const float w = std::exp (-0.5f * (float) (i * i) / (sigma * sigma));
        weights[(size_t) (i + radius)] = w;
        sum += w;
    }

    for (auto& w : weights)
        w /= sum;

    return weights;
}

// One pass along rows (step 1) or columns; samples beyond an edge repeat the edge pixel, so an
// opaque picture keeps its brightness at the borders.
static void blurPass (std::vector<float>& values, int width, int height, int channels,
                      const std::vector<float>& kernel, bool alongRows)
{
    const int radius = (int) kernel.size() / 2;
    const int length = alongRows ? width : height;
    const int lines = alongRows ? height : width;
    std::vector<float> line ((size_t) length);

    for (int lineIndex = 0; lineIndex < lines; ++lineIndex)
    {
        for (int channel = 0; channel < channels; ++channel)
        {
            auto at = [&] (int i) -> float&
            {
                const int x = alongRows ? i : lineIndex;
                const int y = alongRows ? lineIndex : i;
                return values[(size_t) ((y * width + x) * channels + channel)];
            };

            for (int i = 0; i < length; ++i)
                line[(size_t) i] = at (i);

            for (int i = 0; i < length; ++i)
            {
                float sum = 0.0f;

                for (int k = -radius; k <= radius; ++k)
                    sum += kernel[(size_t) (k + radius)] * line[(size_t) juce::jlimit (0, length - 1, i + k)];

                at (i) = sum;
            }
        }
    }
}

void gaussianBlur (juce::Image& image, float sigmaPixels)
{
    if (sigmaPixels < 0.05f || ! image.isValid())
        return;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    const int width = pixels.width, height = pixels.height, channels = pixels.pixelStride;
    std::vector<float> values ((size_t) (width * height * channels));

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                values[(size_t) ((y * width + x) * channels + c)] = pixels.getPixelPointer (x, y)[c];

    const auto kernel = gaussianKernel (sigmaPixels);
    blurPass (values, width, height, channels, kernel, true);
    blurPass (values, width, height, channels, kernel, false);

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
    layer.blur (sigmaUnits);
    canvas.composite (layer);
}

void drawGlow (Canvas& canvas, const juce::Path& shape, juce::Colour colour, float sigmaUnits)
{
    drawShadow (canvas, shape, colour, sigmaUnits);
}

juce::Path strokeOutline (const juce::Path& centreLine, float width,
                          juce::PathStrokeType::JointStyle joint, juce::PathStrokeType::EndCapStyle cap)
{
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

    return {};
}

juce::Font letteringFont (Lettering style, float height, float tracking)
{
    static const auto regular = loadTypeface ("DejaVuSans.ttf");
    static const auto bold = loadTypeface ("DejaVuSans-Bold.ttf");
    static const auto condensedBold = loadTypeface ("DejaVuSansCondensed-Bold.ttf");

    const auto& typeface = style == Lettering::regular ? regular
                         : style == Lettering::bold ? bold : condensedBold;

    juce::Font font = typeface != nullptr
                    ? juce::Font (typeface)
                    : juce::Font ("DejaVu Sans", height, style == Lettering::regular ? juce::Font::plain : juce::Font::bold);

    return font.withHeight (height).withExtraKerningFactor (tracking);
}

juce::Path textOutline (const juce::String& text, const juce::Font& font, juce::Point<float> centre)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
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
    juce::uint64 h = (juce::uint64) (juce::uint32) x * 0x9E3779B97F4A7C15ull
                   ^ (juce::uint64) (juce::uint32) y * 0xC2B2AE3D27D4EB4Full
                   ^ (juce::uint64) seed * 0x165667B19E3779F9ull;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 31;
    return (float) (h >> 40) / (float) (1 << 23) - 1.0f;
}

float smoothNoise (float x, float y, juce::uint32 seed)
{
    const float fx = std::floor (x), fy = std::floor (y);
    const int ix = (int) fx, iy = (int) fy;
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
        Canvas canvas (pixelWidth, framePixelHeight,
                       (float) pixelWidth / frameUnitsWide, (float) framePixelHeight / frameUnitsHigh);
        paintFrame (canvas, frame);
        clearFaintPixels (canvas.image);
        copyPixels (canvas.image, strip, frame * framePixelHeight);
    }

    return strip;
}
