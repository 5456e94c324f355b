#include "editor/Panel.h"

#include <cmath>

#include "editor/EmbeddedPictures.h"
#include "editor/Oscilloscope.h"
#include "editor/PanelLayout.h"
#include "editor/SegmentDisplay.h"

namespace
{
    constexpr int knobHitMargin = 2;

    // Knobs under this radius use the pre-blurred small picture; downscaling the large one that
    // far would alias its fine detail.
    constexpr int smallKnobRadiusLimit = 30;
    constexpr int smallKnobSize = 96;
    constexpr int smallKnobBlurKernelSize = 7;
    constexpr float smallKnobBlurRadius = 1.25f;

    constexpr float dragPixelsForFullRange = 180.0f;
    constexpr float fineDragPixelsForFullRange = 1200.0f;
    constexpr float wheelStep = 0.12f;
    constexpr float fineWheelStep = 0.015f;

    constexpr int monoToggleClickLeft = 479;
    constexpr int monoToggleClickRight = 659;

    // Everything above this line belongs to the top strip: toggle, readout and preset bar.
    constexpr int topStripBottom = 60;

    constexpr int presetBarClickLeft = 660;
    constexpr int presetBarClickRight = 1102;
    constexpr int presetBarClickTop = 17;
    constexpr int presetBarClickBottom = 54;

    // Left edges of the bar's click areas after the "<" arrow; the name area ends at 909.
    constexpr int presetBarNameLeft = 705;
    constexpr int presetBarNameRight = 909;
    constexpr int presetBarImportLeft = 956;
    constexpr int presetBarExportLeft = 1030;

    // The band of the five activity icons: below the module knobs, above the master knobs.
    const juce::Rectangle<int> iconRowArea { 0, 440, Panel::designWidth, 85 };
    const juce::Rectangle<int> selectorEraserSource { 248, 2, 158, 61 };
    constexpr int selectorEraserTop = 451;

    void drawImageSection (juce::Graphics& g, const juce::Image& image,
                           juce::Rectangle<int> source, juce::Rectangle<int> target)
    {
        g.drawImage (image, target.getX(), target.getY(), target.getWidth(), target.getHeight(),
                     source.getX(), source.getY(), source.getWidth(), source.getHeight());
    }

    juce::Image makeSmallKnobImage (const juce::Image& knob)
    {
        if (! knob.isValid())
            return {};

        auto resampled = knob.rescaled (smallKnobSize, smallKnobSize, juce::Graphics::highResamplingQuality)
                             .convertedToFormat (juce::Image::ARGB);
        juce::Image blurred (juce::Image::ARGB, smallKnobSize, smallKnobSize, true);

        juce::ImageConvolutionKernel kernel (smallKnobBlurKernelSize);
        kernel.createGaussianBlur (smallKnobBlurRadius);
        kernel.applyToImage (blurred, resampled, blurred.getBounds());
        return blurred;
    }

    float clampToUnit (float value)
    {
        return juce::jlimit (0.0f, 1.0f, value);
    }
}

const Panel::Selector Panel::selectors[2] {
    { ParameterIndex::texture, { 189, 466, 156, 32 }, 42, 188, noiseTextureNames, &Panel::textureStripImage },
    { ParameterIndex::shaper,  { 680, 463, 152, 36 }, 27, 678, shaperTypeNames,   &Panel::shaperStripImage },
};

Panel::Panel (Orvik& orvik, const juce::File& presetFolderToUse)
    : juce::AudioProcessorEditor (orvik),
      owner (orvik),
      backgroundImage (loadEmbeddedPicture (101)),
      monoToggleImage (loadEmbeddedPicture (104)),
      stereoToggleImage (loadEmbeddedPicture (105)),
      knobImage (loadEmbeddedPicture (102)),
      smallKnobImage (makeSmallKnobImage (knobImage)),
      switchOnImage (loadEmbeddedPicture (106)),
      switchOffImage (loadEmbeddedPicture (103)),
      textureStripImage (loadEmbeddedPicture (107)),
      shaperStripImage (loadEmbeddedPicture (108)),
      duovoxIconStrip (loadEmbeddedPicture (109)),
      blazzerIconStrip (loadEmbeddedPicture (110)),
      drifterIconStrip (loadEmbeddedPicture (111)),
      bitgnawIconStrip (loadEmbeddedPicture (112)),
      foggoIconStrip (loadEmbeddedPicture (113)),
      scopeGrid (renderScopeGrid()),
      presetFolder (presetFolderToUse)
{
    setLookAndFeel (look);
    setSize (editorWidth, editorHeight);
    fillKnobSpots();

    if (backgroundImage.isValid())
    {
        scaledBackground = juce::Image (juce::Image::RGB, editorWidth, editorHeight, true);
        juce::Graphics g (scaledBackground);
        paintBackground (g);
    }

    startTimerHz (30);
}

void Panel::paintBackground (juce::Graphics& g) const
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.addTransform (juce::AffineTransform::scale (static_cast<float> (getWidth()) / static_cast<float> (designWidth),
                                                  static_cast<float> (getHeight()) / static_cast<float> (designHeight)));
    g.drawImageAt (backgroundImage, 0, 0);
}

Panel::~Panel()
{
    stopTimer();

    // The host must never be left with a gesture that was opened and not closed.
    if (dragIndex >= 0)
        parameterAt (dragIndex).endChangeGesture();

    fileChooser.reset();
    setLookAndFeel (nullptr);
}

void Panel::fillKnobSpots()
{
    for (int column = 0; column < moduleCount; ++column)
    {
        knobSpots.add ({ ParameterIndex::mix (column),     layout::mixX[column], layout::mixY, layout::mixRadius });
        knobSpots.add ({ ParameterIndex::knob (column, 0), layout::leftKnobX[column],  layout::upperKnobY, layout::knobRadius });
        knobSpots.add ({ ParameterIndex::knob (column, 1), layout::rightKnobX[column], layout::upperKnobY, layout::knobRadius });
        knobSpots.add ({ ParameterIndex::knob (column, 2), layout::leftKnobX[column],  layout::lowerKnobY, layout::knobRadius });
        knobSpots.add ({ ParameterIndex::knob (column, 3), layout::rightKnobX[column], layout::lowerKnobY, layout::knobRadius });
    }

    const int masterIndices[] = { ParameterIndex::fxAmount, ParameterIndex::tonus, ParameterIndex::output };
    for (int k = 0; k < 3; ++k)
        knobSpots.add ({ masterIndices[k], layout::masterKnobs[k].x, layout::masterKnobY, layout::masterKnobRadius });
}

juce::Point<int> Panel::toDesignPoint (juce::Point<float> position, int componentWidth, int componentHeight)
{
    // nearbyint rounds in the default mode, to nearest with halves to even.
    const float x = position.x * static_cast<float> (designWidth) / static_cast<float> (componentWidth);
    const float y = position.y * static_cast<float> (designHeight) / static_cast<float> (componentHeight);
    return { static_cast<int> (std::nearbyint (x)), static_cast<int> (std::nearbyint (y)) };
}

int Panel::hitTestKnob (juce::Point<int> designPoint) const
{
    for (const auto& spot : knobSpots)
    {
        const int dx = designPoint.x - spot.centreX;
        const int dy = designPoint.y - spot.centreY;
        const auto distance = static_cast<int> (std::sqrt (static_cast<double> (dx) * dx + static_cast<double> (dy) * dy));

        if (distance <= spot.radius + knobHitMargin)
            return spot.parameterIndex;
    }

    return -1;
}

juce::AudioProcessorParameter& Panel::parameterAt (int index) const
{
    return *owner.getParameters()[index];
}

void Panel::makeSingleChange (int parameterIndex, float newValue)
{
    auto& parameter = parameterAt (parameterIndex);
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (newValue);
    parameter.endChangeGesture();
}

void Panel::mouseMove (const juce::MouseEvent& event)
{
    hoverIndex = hitTestKnob (toDesignPoint (event.position, getWidth(), getHeight()));
}

void Panel::mouseExit (const juce::MouseEvent&)
{
    hoverIndex = -1;
}

void Panel::mouseDown (const juce::MouseEvent& event)
{
    const juce::ScopedLock lock (owner.stateLock);
    const auto point = toDesignPoint (event.position, getWidth(), getHeight());

    // Only a plain left press may reach the preset bar's actions.
    const bool onPresetBarStrip = point.x >= presetBarClickLeft && point.x <= presetBarClickRight && point.y < topStripBottom;

    if (onPresetBarStrip && (! event.mods.isLeftButtonDown() || event.mods.isRightButtonDown()))
        return;

    for (const auto& selector : selectors)
        if (clickSelector (selector, point))
            return;

    if (const int knob = hitTestKnob (point); knob >= 0)
    {
        dragIndex = knob;
        dragStartValue = parameterAt (knob).getValue();
        parameterAt (knob).beginChangeGesture();
        return;
    }

    if (clickOnSwitch (point) || point.y >= topStripBottom)
        return;

    if (point.x >= presetBarClickLeft && point.x <= presetBarClickRight
        && point.y >= presetBarClickTop && point.y <= presetBarClickBottom)
    {
        clickPresetBar (point);
        return;
    }

    if (point.x >= monoToggleClickLeft && point.x <= monoToggleClickRight)
        makeSingleChange (ParameterIndex::mono, 1.0f - parameterAt (ParameterIndex::mono).getValue());
}

bool Panel::clickSelector (const Selector& selector, juce::Point<int> designPoint)
{
    const auto& area = selector.area;

    if (! area.contains (designPoint))
        return false;

    int step = 0;

    if (designPoint.x < area.getX() + selector.arrowWidth)
        step = -1;
    else if (designPoint.x >= area.getRight() - selector.arrowWidth)
        step = 1;

    // A click on the name between the arrows is still the selector's click, and changes nothing.
    if (step != 0)
    {
        const int choiceCount = selector.choices.size();
        const int current = juce::roundToInt (parameterAt (selector.parameterIndex).getValue() * static_cast<float> (choiceCount - 1));
        const int next = (current + choiceCount + step) % choiceCount;
        makeSingleChange (selector.parameterIndex, static_cast<float> (next) / static_cast<float> (choiceCount - 1));
        repaint();
    }

    return true;
}

bool Panel::clickOnSwitch (juce::Point<int> designPoint)
{
    for (int column = 0; column < moduleCount; ++column)
    {
        const juce::Rectangle<int> area { layout::switchX[column], layout::switchY, layout::switchWidth, layout::switchHeight };

        if (area.contains (designPoint))
        {
            const int index = ParameterIndex::onSwitch (column);
            makeSingleChange (index, 1.0f - parameterAt (index).getValue());
            repaint();
            return true;
        }
    }

    return false;
}

PresetBarZone Panel::presetBarZoneAt (int designX)
{
    if (designX < presetBarImportLeft)
    {
        if (designX < presetBarNameLeft)
            return PresetBarZone::previous;
        return designX > presetBarNameRight ? PresetBarZone::next : PresetBarZone::name;
    }

    return designX >= presetBarExportLeft ? PresetBarZone::exportIcon : PresetBarZone::importIcon;
}

void Panel::clickPresetBar (juce::Point<int> designPoint)
{
    switch (presetBarZoneAt (designPoint.x))
    {
        case PresetBarZone::previous:   stepPreset (-1); break;
        case PresetBarZone::name:       showPresetMenu(); break;
        case PresetBarZone::next:       stepPreset (1); break;
        case PresetBarZone::importIcon: openPresetFileChooser (false); break;
        case PresetBarZone::exportIcon: openPresetFileChooser (true); break;
    }
}

void Panel::mouseDrag (const juce::MouseEvent& event)
{
    if (dragIndex < 0)
        return;

    // Always measured from the press, so Shift rescales the whole travel and overshoot past an
    // end has to be wound back before the value moves again.
    const float divisor = event.mods.isShiftDown() ? fineDragPixelsForFullRange : dragPixelsForFullRange;
    const auto travel = static_cast<float> (event.getDistanceFromDragStartY());
    parameterAt (dragIndex).setValueNotifyingHost (clampToUnit (dragStartValue - travel / divisor));
}

void Panel::mouseUp (const juce::MouseEvent&)
{
    if (dragIndex >= 0)
        parameterAt (dragIndex).endChangeGesture();

    dragIndex = -1;
}

void Panel::mouseDoubleClick (const juce::MouseEvent& event)
{
    const int knob = hitTestKnob (toDesignPoint (event.position, getWidth(), getHeight()));

    if (knob >= 0)
        makeSingleChange (knob, parameterAt (knob).getDefaultValue());
}

void Panel::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const int knob = hitTestKnob (toDesignPoint (event.position, getWidth(), getHeight()));

    if (knob < 0)
        return;

    const float step = (event.mods.isShiftDown() ? fineWheelStep : wheelStep) * wheel.deltaY;
    makeSingleChange (knob, clampToUnit (parameterAt (knob).getValue() + step));
}

bool Panel::isInterestedInFileDrag (const juce::StringArray& files)
{
    return isSinglePresetFile (files);
}

void Panel::filesDropped (const juce::StringArray& files, int, int)
{
    if (isSinglePresetFile (files))
        importPresetFile (juce::File (files[0]));
}

void Panel::timerCallback()
{
    repaint();
}

void Panel::paint (juce::Graphics& g)
{
    const juce::ScopedLock lock (owner.stateLock);

    if (scaledBackground.isValid() && scaledBackground.getBounds() == getLocalBounds())
        g.drawImageAt (scaledBackground, 0, 0);
    else
    {
        const juce::Graphics::ScopedSaveState unscaled (g);
        paintBackground (g);
    }

    const auto windowScale = juce::AffineTransform::scale (static_cast<float> (getWidth()) / static_cast<float> (designWidth),
                                                           static_cast<float> (getHeight()) / static_cast<float> (designHeight));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    drawKnobs (g, windowScale);

    // The icon row shares no pixel with anything painted between the knobs and the icons, so its
    // kept picture can be copied here, while the painting is still in window pixels.
    const bool iconRowPainted = drawIconRow (g, windowScale);
    g.addTransform (windowScale);
    drawOnSwitches (g);

    // The background shows a preset bar and toggle at rest; plain surface is copied over them first.
    drawImageSection (g, backgroundImage, layout::presetBarEraser, layout::presetBarErased);
    drawPresetBar (g, owner.currentPresetName, presetBarText, presetBarImage);

    drawImageSection (g, backgroundImage, layout::toggleEraser, layout::toggleErased);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    drawMonoToggle (g);

    if (! iconRowPainted)
        drawActivityIcons (g, backgroundImage, iconStrips(), owner.getParameters());

    for (const auto& selector : selectors)
        drawSelector (g, selector);

    drawOscilloscope (g, scopeGrid, readScopeSamples (owner.scopeBuffer, owner.scopeWriteCount));
    drawParameterReadout (g, owner.getParameters(), readoutParameterIndex (dragIndex, hoverIndex), readoutText, readoutImage);
}

ActivityIconStrips Panel::iconStrips() const
{
    return { duovoxIconStrip, drifterIconStrip, foggoIconStrip, bitgnawIconStrip, blazzerIconStrip };
}

bool Panel::drawIconRow (juce::Graphics& g, const juce::AffineTransform& windowScale)
{
    // Only the background lies under the icon row, so the row is kept as a picture over the scaled
    // background; without that background the icons are drawn in the usual place instead.
    if (! scaledBackground.isValid() || scaledBackground.getBounds() != getLocalBounds())
        return false;

    std::array<int, 5> frames {};
    for (size_t i = 0; i < activityIcons.size(); ++i)
        frames[i] = activityIconFrame (activityIcons[i].rule, parameterAt (activityIcons[i].mixIndex).getValue());

    if (frames != paintedIconRow.frames || ! paintedIconRow.image.isValid())
    {
        const auto area = iconRowArea.toFloat().transformedBy (windowScale).getSmallestIntegerContainer();
        paintedIconRow = { frames, scaledBackground.getClippedImage (area).createCopy(), area.getPosition() };
        juce::Graphics rowGraphics (paintedIconRow.image);
        rowGraphics.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        rowGraphics.addTransform (windowScale.translated (static_cast<float> (-area.getX()), static_cast<float> (-area.getY())));
        drawActivityIcons (rowGraphics, backgroundImage, iconStrips(), owner.getParameters());
    }

    g.drawImageAt (paintedIconRow.image, paintedIconRow.origin.x, paintedIconRow.origin.y);
    return true;
}

void Panel::drawKnobs (juce::Graphics& g, const juce::AffineTransform& windowScale)
{
    for (int k = 0; k < knobSpots.size(); ++k)
    {
        const auto& spot = knobSpots.getReference (k);
        const auto& picture = spot.radius < smallKnobRadiusLimit ? smallKnobImage : knobImage;

        if (! picture.isValid())
            continue;

        const float value = parameterAt (spot.parameterIndex).getValue();
        auto& painted = paintedKnobs[(size_t) k];
        if (painted.value != value || painted.windowScale != windowScale || ! painted.image.isValid())
        {
            const auto side = static_cast<float> (2 * spot.radius + 1);
            const float angle = (value - 0.5f) * layout::knobSweep;
            const auto transform = juce::AffineTransform::scale (side / static_cast<float> (picture.getWidth()),
                                                                 side / static_cast<float> (picture.getHeight()))
                                       .translated (-side / 2.0f, -side / 2.0f)
                                       .rotated (angle)
                                       .translated (static_cast<float> (spot.centreX), static_cast<float> (spot.centreY))
                                       .followedBy (windowScale);

            const auto bounds = picture.getBounds().toFloat().transformedBy (transform).getSmallestIntegerContainer().expanded (1);
            painted = { value, windowScale, juce::Image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true), bounds.getPosition() };
            juce::Graphics knobGraphics (painted.image);
            knobGraphics.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            knobGraphics.drawImageTransformed (picture, transform.translated (static_cast<float> (-bounds.getX()), static_cast<float> (-bounds.getY())));
        }
        g.drawImageAt (painted.image, painted.origin.x, painted.origin.y);
    }
}

void Panel::drawOnSwitches (juce::Graphics& g) const
{
    for (int column = 0; column < moduleCount; ++column)
    {
        const bool on = parameterAt (ParameterIndex::onSwitch (column)).getValue() > 0.5f;
        const juce::Rectangle<float> area { static_cast<float> (layout::switchX[column]), static_cast<float> (layout::switchY),
                                            static_cast<float> (layout::switchWidth), static_cast<float> (layout::switchHeight) };
        g.drawImage (on ? switchOnImage : switchOffImage, area, juce::RectanglePlacement::stretchToFit);
    }
}

void Panel::drawMonoToggle (juce::Graphics& g) const
{
    const bool mono = parameterAt (ParameterIndex::mono).getValue() > 0.5f;
    g.drawImage (mono ? monoToggleImage : stereoToggleImage, layout::toggleArea, juce::RectanglePlacement::centred);
}

void Panel::drawSelector (juce::Graphics& g, const Selector& selector) const
{
    const auto& strip = this->*(selector.strip);
    const int choiceCount = selector.choices.size();
    const int rowHeight = strip.getHeight() / choiceCount;
    const int row = juce::roundToInt (parameterAt (selector.parameterIndex).getValue() * static_cast<float> (choiceCount - 1));

    drawImageSection (g, backgroundImage, selectorEraserSource,
                      selectorEraserSource.withPosition (selector.eraserLeft, selectorEraserTop));
    drawImageSection (g, strip, { 0, row * rowHeight, strip.getWidth(), rowHeight }, selector.area);
}
