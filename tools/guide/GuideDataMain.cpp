// Writes what the user guide takes from the plug-in itself, so that the guide never drifts from it:
//   orvik-guide-data <folder>
// <folder>/parameters.json   every parameter in the processor's order: id, name, module, kind, range, default
//                            and, for a choice, its choices
// <folder>/presets.json      "Init Preset" and the factory presets, in the preset menu's order
// <folder>/pictures/*.png    the panel as the editor paints it, and each of its areas: the header, the seven
//                            module columns and the master knobs in the footer
// The output is the same bytes on every run.

#include "editor/Panel.h"
#include "editor/PanelLayout.h"
#include "presets/FactoryPresets.h"
#include "processor/Orvik.h"
#include "processor/ParameterLayout.h"

#include <cstdio>

namespace
{
    // The panel's pictures are painted at twice the editor's size, so they stay sharp on high-density screens.
    constexpr float pictureScale = 2.0f;

    // Design-unit rows of the panel's engraved grooves below the header and above the footer.
    constexpr int headerBottom = 70, footerTop = 500;

    // The footer's master knobs end here; the oscilloscope beside them is no control.
    constexpr int masterRight = 380;

    juce::String moduleOf (int index)
    {
        if (index < ParameterIndex::fxAmount)
            return moduleNames[index / ParameterIndex::parametersPerModule];
        if (index == ParameterIndex::texture)
            return moduleNames[noise];
        if (index == ParameterIndex::shaper)
            return moduleNames[punchforge];
        return "MASTER";
    }

    juce::var describe (const juce::RangedAudioParameter& parameter, int index)
    {
        auto* entry = new juce::DynamicObject();
        const auto& range = parameter.getNormalisableRange();
        entry->setProperty ("id", parameter.getParameterID());
        entry->setProperty ("name", parameter.getName (256));
        entry->setProperty ("module", moduleOf (index));
        entry->setProperty ("minimum", range.start);
        entry->setProperty ("maximum", range.end);
        entry->setProperty ("default", range.convertFrom0to1 (parameter.getDefaultValue()));

        if (auto* choice = dynamic_cast<const ChoiceParameter*> (&parameter))
        {
            juce::Array<juce::var> names;
            for (const auto& name : choice->choices)
                names.add (name);
            entry->setProperty ("kind", "choice");
            entry->setProperty ("choices", names);
        }
        else
        {
            entry->setProperty ("kind", dynamic_cast<const SwitchParameter*> (&parameter) != nullptr ? "switch" : "knob");
        }
        return entry;
    }

    bool writeText (const juce::File& file, const juce::String& text)
    {
        return file.replaceWithText (text, false, false, "\n");
    }

    bool writePicture (const juce::File& file, const juce::Image& image)
    {
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;
        return stream.openedOk() && png.writeImageToStream (image, stream);
    }

    // A design-unit area of the panel as a rectangle of the painted picture.
    juce::Rectangle<int> pictureArea (juce::Rectangle<int> designArea)
    {
        const float scale = pictureScale * (float) Panel::editorWidth / (float) Panel::designWidth;
        return designArea.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer();
    }

    // Column k reaches halfway to its neighbours' MIX knobs, where the panel's engraved dividers run; the area
    // stops short of the dividers and the grooves.
    juce::Rectangle<int> moduleArea (int column)
    {
        const auto boundary = [] (int left) { return (layout::mixX[left] + layout::mixX[left + 1]) / 2; };
        const int left = column == 0 ? 4 : boundary (column - 1) + 1;
        const int right = column + 1 == moduleCount ? Panel::designWidth - 4 : boundary (column) - 1;
        return juce::Rectangle<int>::leftTopRightBottom (left, headerBottom + 2, right, footerTop - 2);
    }

    juce::Image paintPanel()
    {
        Orvik processor;
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        Panel panel (processor, juce::File());
        juce::Image image (juce::Image::ARGB, juce::roundToInt (pictureScale * (float) panel.getWidth()),
                           juce::roundToInt (pictureScale * (float) panel.getHeight()), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (pictureScale));
        panel.paintEntireComponent (g, true);
        return image;
    }

    bool writePictures (const juce::File& folder)
    {
        if (! folder.createDirectory())
            return false;

        const auto panel = paintPanel();
        bool written = writePicture (folder.getChildFile ("panel.png"), panel);
        written = written && writePicture (folder.getChildFile ("area-header.png"),
                                           panel.getClippedImage (pictureArea ({ 0, 0, Panel::designWidth, headerBottom })));
        for (int column = 0; column < moduleCount && written; ++column)
        {
            const auto name = "area-" + juce::String (moduleNames[column]).toLowerCase() + ".png";
            written = writePicture (folder.getChildFile (name), panel.getClippedImage (pictureArea (moduleArea (column))));
        }
        return written && writePicture (folder.getChildFile ("area-master.png"),
                                        panel.getClippedImage (pictureArea (juce::Rectangle<int>::leftTopRightBottom (
                                            0, footerTop + 2, masterRight, Panel::designHeight))));
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: orvik-guide-data <folder>\n");
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "orvik-guide-data: could not create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    Orvik processor;
    juce::Array<juce::var> parameters;
    const auto& list = processor.getParameters();
    for (int index = 0; index < list.size(); ++index)
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (list[index]))
            parameters.add (describe (*parameter, index));

    juce::Array<juce::var> presets;
    for (const auto& name : builtInPresetNames())
        presets.add (name);

    auto* version = new juce::DynamicObject();
    version->setProperty ("version", JucePlugin_VersionString);

    const bool written = writeText (folder.getChildFile ("parameters.json"), juce::JSON::toString (parameters))
                         && writeText (folder.getChildFile ("presets.json"), juce::JSON::toString (presets))
                         && writeText (folder.getChildFile ("version.json"), juce::JSON::toString (juce::var (version)))
                         && writePictures (folder.getChildFile ("pictures"));
    if (! written)
    {
        std::fprintf (stderr, "orvik-guide-data: could not write into %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }
    return 0;
}
