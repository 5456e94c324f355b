#include "Artwork.h"

#include <juce_events/juce_events.h>

#include <iostream>

// orvik-artwork [output folder] [--preview preview.png]
// Draws the editor's thirteen pictures as "<identifier>_<role>.png" into the output folder
// (by default the repository's resources/, which the plug-in embeds). The drawing is
// deterministic: the same sources always give the same pictures.

namespace
{
    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;
        return stream.openedOk() && png.writeImageToStream (image, stream) && (stream.flush(), stream.getStatus().wasOk());
    }

    ControlPictures paintControlPictures()
    {
        ControlPictures pictures;
        pictures.knob = paintKnob();
        pictures.smallKnob = deriveSmallKnob (pictures.knob);
        pictures.switchOff = paintSwitch (false);
        pictures.switchOn = paintSwitch (true);
        pictures.toggleMono = paintToggle (true);
        pictures.toggleStereo = paintToggle (false);
        pictures.textureStrip = paintTextureStrip();
        pictures.shaperStrip = paintShaperStrip();
        pictures.duovoxIcon = paintDuovoxIcon();
        pictures.blazzerIcon = paintBlazzerIcon();
        pictures.drifterIcon = paintDrifterIcon();
        pictures.bitgnawIcon = paintBitgnawIcon();
        pictures.foggoIcon = paintFoggoIcon();
        return pictures;
    }
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::File outputFolder (ORVIK_RESOURCES_DIR);
    juce::File previewFile;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);

        if (argument == "--preview" && i + 1 < argc)
            previewFile = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else
            outputFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argument);
    }

    const auto pictures = paintControlPictures();
    const auto background = paintBackground (pictures);

    if (const auto spoiled = findSpoiledEraser (background); spoiled.isNotEmpty())
    {
        std::cerr << "The background's " << spoiled << " is not plain panel surface.\n";
        return 1;
    }

    const std::pair<const char*, const juce::Image*> files[] = {
        { "101_background.png", &background },
        { "102_knob.png", &pictures.knob },
        { "103_switch_off.png", &pictures.switchOff },
        { "104_toggle_mono.png", &pictures.toggleMono },
        { "105_toggle_stereo.png", &pictures.toggleStereo },
        { "106_switch_on.png", &pictures.switchOn },
        { "107_texture_strip.png", &pictures.textureStrip },
        { "108_shaper_strip.png", &pictures.shaperStrip },
        { "109_duovox_icon.png", &pictures.duovoxIcon },
        { "110_blazzer_icon.png", &pictures.blazzerIcon },
        { "111_drifter_icon.png", &pictures.drifterIcon },
        { "112_bitgnaw_icon.png", &pictures.bitgnawIcon },
        { "113_foggo_icon.png", &pictures.foggoIcon } };

    if (! outputFolder.createDirectory())
    {
        std::cerr << "Cannot create " << outputFolder.getFullPathName() << "\n";
        return 1;
    }

    for (auto& [name, image] : files)
    {
        if (! writePng (*image, outputFolder.getChildFile (name)))
        {
            std::cerr << "Cannot write " << name << " into " << outputFolder.getFullPathName() << "\n";
            return 1;
        }
    }

    if (previewFile != juce::File() && ! writePng (paintPreviewSheet (background, pictures), previewFile))
    {
        std::cerr << "Cannot write the preview " << previewFile.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
