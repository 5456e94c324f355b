#include "Artwork.h"
#include "editor/SmallKnob.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <vector>

// orvik-artwork [output folder] [--preview preview.png]
//     Draws the editor's pictures as "<identifier>_<role>.png" into the output folder
//     (by default the repository's resources/, which the plug-in embeds), and the application
//     icon as desktop/kobu-orvik.png below it (a subfolder, so the build does not embed it), with the
//     Windows installer's picture as desktop/installer.bmp.
// orvik-artwork --check [folder]
//     Exits with 1 unless the folder holds every picture at its required size, exactly as this
//     program draws it now, so committed pictures cannot drift from their generator.
// The drawing is deterministic: the same sources always give the same pictures.

namespace
{
    struct Picture
    {
        const char* fileName;
        int width, height;   // the size the editor's layout (or the desktop) is built on
        juce::Image image;
        int backgroundPixelsPerUnit = 0;   // for the backgrounds, whose erasers must stay plain
        bool windowsBitmap = false;        // written as an uncompressed BMP instead of a PNG
    };

    struct Artwork
    {
        ControlPictures controls;
        std::vector<Picture> files;
    };

    Artwork paintArtwork()
    {
        ControlPictures p;
        p.knob = paintKnob();
        p.smallKnob = smallKnob::make (p.knob);
        p.switchOff = paintSwitch (false);
        p.switchOn = paintSwitch (true);
        p.toggleMono = paintToggle (true);
        p.toggleStereo = paintToggle (false);
        p.textureStrip = paintTextureStrip();
        p.shaperStrip = paintShaperStrip();
        p.duovoxIcon = paintDuovoxIcon();
        p.blazzerIcon = paintBlazzerIcon();
        p.drifterIcon = paintDrifterIcon();
        p.bitgnawIcon = paintBitgnawIcon();
        p.foggoIcon = paintFoggoIcon();

        return { p, { { "101_background.png", 1152, 600, paintBackground (p, 1), 1 },
                      { "102_knob.png", 1185, 1192, p.knob },
                      { "103_switch_off.png", 172, 204, p.switchOff },
                      { "104_toggle_mono.png", 830, 532, p.toggleMono },
                      { "105_toggle_stereo.png", 830, 532, p.toggleStereo },
                      { "106_switch_on.png", 172, 204, p.switchOn },
                      { "107_texture_strip.png", 712, 1440, p.textureStrip },
                      { "108_shaper_strip.png", 640, 760, p.shaperStrip },
                      { "109_duovox_icon.png", 380, 2508, p.duovoxIcon },
                      { "110_blazzer_icon.png", 420, 3000, p.blazzerIcon },
                      { "111_drifter_icon.png", 360, 1936, p.drifterIcon },
                      { "112_bitgnaw_icon.png", 330, 2200, p.bitgnawIcon },
                      { "113_foggo_icon.png", 440, 2200, p.foggoIcon },
                      { "114_background_2x.png", 2304, 1200, paintBackground (p, 2), 2 },
                      { "115_background_3x.png", 3456, 1800, paintBackground (p, 3), 3 },
                      { "desktop/kobu-orvik.png", 256, 256, paintApplicationIcon() },
                      { "desktop/installer.bmp", 164, 314, paintInstallerPicture(), 0, true } } };
    }

    juce::MemoryBlock encodePng (const juce::Image& image)
    {
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream (image, stream);
        return stream.getMemoryBlock();
    }

    // A 24-bit BMP with rows stored bottom-up, each padded to four bytes, as Windows' own tools write them.
    juce::MemoryBlock encodeBmp (const juce::Image& image)
    {
        const int width = image.getWidth(), height = image.getHeight();
        const int rowBytes = (width * 3 + 3) & ~3;
        const int headerBytes = 14 + 40;
        juce::MemoryOutputStream stream;
        stream.write ("BM", 2);
        stream.writeInt (headerBytes + rowBytes * height);
        stream.writeInt (0);
        stream.writeInt (headerBytes);
        stream.writeInt (40);
        stream.writeInt (width);
        stream.writeInt (height);
        stream.writeShort (1);
        stream.writeShort (24);
        stream.writeInt (0);
        stream.writeInt (rowBytes * height);
        stream.writeInt (2835);   // 72 dpi, in pixels per metre
        stream.writeInt (2835);
        stream.writeInt (0);
        stream.writeInt (0);
        for (int y = height - 1; y >= 0; --y)
        {
            for (int x = 0; x < width; ++x)
            {
                const auto colour = image.getPixelAt (x, y);
                stream.writeByte ((char) colour.getBlue());
                stream.writeByte ((char) colour.getGreen());
                stream.writeByte ((char) colour.getRed());
            }
            for (int padding = width * 3; padding < rowBytes; ++padding)
                stream.writeByte (0);
        }
        return stream.getMemoryBlock();
    }

    juce::MemoryBlock encode (const Picture& picture)
    {
        return picture.windowsBitmap ? encodeBmp (picture.image) : encodePng (picture.image);
    }

    bool writeFile (const juce::MemoryBlock& bytes, const juce::File& file)
    {
        return file.replaceWithData (bytes.getData(), bytes.getSize());
    }

    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                    return false;

        return true;
    }

    // Problems that must stop the pictures from being written or accepted; empty if none.
    juce::StringArray problemsOfPainting (const std::vector<Picture>& pictures)
    {
        juce::StringArray problems;

        for (auto& picture : pictures)
            if (picture.image.getWidth() != picture.width || picture.image.getHeight() != picture.height)
                problems.add (juce::String (picture.fileName) + " is drawn at " + juce::String (picture.image.getWidth())
                              + " x " + juce::String (picture.image.getHeight()) + " instead of "
                              + juce::String (picture.width) + " x " + juce::String (picture.height));

        for (auto& picture : pictures)
            if (picture.backgroundPixelsPerUnit > 0)
                if (const auto spoiled = findSpoiledEraser (picture.image, picture.backgroundPixelsPerUnit); spoiled.isNotEmpty())
                    problems.add (juce::String (picture.fileName) + ": the " + spoiled + " is not plain panel surface");

        return problems;
    }

    juce::StringArray differencesFromFolder (const std::vector<Picture>& pictures, const juce::File& folder)
    {
        juce::StringArray differences;

        for (auto& picture : pictures)
        {
            const auto file = folder.getChildFile (picture.fileName);
            if (picture.windowsBitmap)
            {
                // Nothing here decodes a BMP, and its encoding is exact: the bytes must be the same.
                juce::MemoryBlock stored;
                if (! file.loadFileAsData (stored))
                    differences.add (file.getFullPathName() + " is missing or unreadable");
                else if (stored != encodeBmp (picture.image))
                    differences.add (file.getFullPathName() + " differs from what the generator draws");
                continue;
            }

            const auto stored = juce::ImageFileFormat::loadFrom (file);
            const auto bytes = encodePng (picture.image);
            const auto fresh = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());

            if (! stored.isValid())
                differences.add (file.getFullPathName() + " is missing or unreadable");
            else if (! samePixels (stored, fresh))
                differences.add (file.getFullPathName() + " differs from what the generator draws");
        }

        return differences;
    }

    int report (const juce::StringArray& problems)
    {
        for (auto& problem : problems)
            std::cerr << problem << "\n";

        return problems.isEmpty() ? 0 : 1;
    }
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::File folder (ORVIK_RESOURCES_DIR);
    juce::File previewFile;
    bool checkOnly = false;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);

        if (argument == "--preview" && i + 1 < argc)
            previewFile = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (argument == "--check")
            checkOnly = true;
        else
            folder = juce::File::getCurrentWorkingDirectory().getChildFile (argument);
    }

    const auto artwork = paintArtwork();
    const auto& pictures = artwork.files;

    if (const auto problems = problemsOfPainting (pictures); ! problems.isEmpty())
        return report (problems);

    if (checkOnly)
        return report (differencesFromFolder (pictures, folder));

    if (! folder.createDirectory())
        return report ({ "cannot create " + folder.getFullPathName() });

    for (auto& picture : pictures)
    {
        const auto file = folder.getChildFile (picture.fileName);

        if (! file.getParentDirectory().createDirectory() || ! writeFile (encode (picture), file))
            return report ({ "cannot write " + file.getFullPathName() });
    }

    if (previewFile != juce::File()
        && ! writeFile (encodePng (paintPreviewSheet (pictures.front().image, artwork.controls)), previewFile))
        return report ({ "cannot write the preview " + previewFile.getFullPathName() });

    return 0;
}
