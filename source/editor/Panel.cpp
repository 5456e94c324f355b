/*
 * Draws the plug-in's editor window and turns mouse input into parameter changes. The layout is
 * held in fixed design units; paint maps it to screen pixels, and toDesignPoint maps mouse
 * positions back. Mouse handlers change the processor's parameters, then refreshFrame, run by the
 * timer or straight after some clicks, takes a new PanelFrame, compares it with the one in shown
 * and repaints only the regions that differ. Paint draws from shown and not from the parameters,
 * mostly by copying pictures kept in screen pixels. Those pictures are valid for one pixel scale
 * only, so usePixelScale has to run before any of them is used.
 */
#include "editor/Panel.h"

#include <cmath>

#include "editor/EditorSettings.h"
#include "editor/EmbeddedPictures.h"
#include "editor/Oscilloscope.h"
#include "editor/PanelLayout.h"
#include "editor/PanelMenu.h"
#include "editor/SegmentDisplay.h"
#include "editor/SmallKnob.h"

namespace
{
    // Added to a knob's radius in design units. hitTestKnob cuts the distance down to a whole
    // number first, so the reach is really just under radius + 3.
    constexpr int knobHitMargin = 2;

    // A scale within this of a whole number counts as that number when choosing a picture's density.
    constexpr float densityTolerance = 0.001f;

    // Vertical travel, in the window's own units and not design units, that takes a knob from 0 to
    // 1.
    constexpr float dragPixelsForFullRange = 180.0f;
    constexpr float fineDragPixelsForFullRange = 1200.0f;
    // Multiplied by the wheel's deltaY: a deltaY of 0.5 moves the value by 0.06, or by 0.0075 with
    // Shift.
    constexpr float wheelStep = 0.12f;
    constexpr float fineWheelStep = 0.015f;

    // Both ends belong to the toggle. 659 is one short of the preset bar's 660, so no press can
    // count for both.
    constexpr int monoToggleClickLeft = 479;
    constexpr int monoToggleClickRight = 659;

    // Everything above this line belongs to the top strip: toggle, readout and preset bar.
    constexpr int topStripBottom = 60;

    constexpr int presetBarClickLeft = 660;
    constexpr int presetBarClickRight = 1102;
    // Narrower than the top strip: the bar's actions answer only to y from 17 to 54, both
    // included.
    constexpr int presetBarClickTop = 17;
    constexpr int presetBarClickBottom = 54;

    // Left edges of the bar's click areas after the "<" arrow; the name area ends at 909.
    constexpr int presetBarNameLeft = 705;
    // 909 is still part of the name; the ">" arrow runs from 910 to 955.
    constexpr int presetBarNameRight = 909;
    constexpr int presetBarImportLeft = 956;
    constexpr int presetBarExportLeft = 1030;

    // The band of the five activity icons: below the module knobs, above the master knobs.
    const juce::Rectangle<int> iconRowArea { 0, 440, Panel::designWidth, 85 };
    // A plain patch of the background, copied over both selectors. Placed at x 188 it covers 188
    // to 345 and so hides the texture selector's 189 to 344; at 678 it covers 678 to 835, past the
    // shaper's 680 to 831.
    const juce::Rectangle<int> selectorEraserSource { 248, 2, 158, 61 };
    constexpr int selectorEraserTop = 451;

    // Takes the source first and the target second, the reverse of juce::Graphics::drawImage,
    // which wants the destination before the source.
    void drawImageSection (juce::Graphics& g, const juce::Image& image,
                           juce::Rectangle<int> source, juce::Rectangle<int> target)
    {
        g.drawImage (image, target.getX(), target.getY(), target.getWidth(), target.getHeight(),
                     source.getX(), source.getY(), source.getWidth(), source.getHeight());
    }

    float clampToUnit (float value)
    {
        return juce::jlimit (0.0f, 1.0f, value);
    }
}

// The table is shared by all panels while the strips belong to each one, so it holds pointers to
// members that drawSelector resolves against its own panel.
const Panel::Selector Panel::selectors[2] {
    { ParameterIndex::texture, { 189, 466, 156, 32 }, 42, 188, noiseTextureNames, &Panel::textureStripImage },
    { ParameterIndex::shaper,  { 680, 463, 152, 36 }, 27, 678, shaperTypeNames,   &Panel::shaperStripImage },
};

// The small knob picture is made from knobImage and the zoom is read through settingsFile. Members
// are initialised in the order the class declares them, so both sources must stay declared before
// what is built from them.
Panel::Panel (Orvik& orvik, const juce::File& presetFolderToUse)
    : juce::AudioProcessorEditor (orvik),
      owner (orvik),
      backgroundImage (sharedEmbeddedPicture (101)),
      monoToggleImage (sharedEmbeddedPicture (104)),
      stereoToggleImage (sharedEmbeddedPicture (105)),
      knobImage (sharedEmbeddedPicture (102)),
      smallKnobImage (smallKnob::make (knobImage)),
      switchOnImage (sharedEmbeddedPicture (106)),
      switchOffImage (sharedEmbeddedPicture (103)),
      textureStripImage (sharedEmbeddedPicture (107)),
      shaperStripImage (sharedEmbeddedPicture (108)),
      duovoxIconStrip (sharedEmbeddedPicture (109)),
      blazzerIconStrip (sharedEmbeddedPicture (110)),
      drifterIconStrip (sharedEmbeddedPicture (111)),
      bitgnawIconStrip (sharedEmbeddedPicture (112)),
      foggoIconStrip (sharedEmbeddedPicture (113)),
      scopeGrid (renderScopeGrid()),
      presetFolder (presetFolderToUse),
      settingsFile (editorSettings::fileBeside (presetFolderToUse)),
      zoomPercent (editorSettings::readZoomPercent (settingsFile))
{
    setLookAndFeel (look);
    // The size must be set before the background is scaled below, because windowScale divides the
    // current width and height by the design's.
    setSize (editorWidth, editorHeight);
    fillKnobSpots();
    // Gives a paint that comes before the first timer tick real values to draw, and gives that
    // tick something to compare with.
    shown = captureFrame();

    if (backgroundImage.isValid())
    {
        // The screen's scale is known only inside paint, so this first picture has one pixel per
        // window unit. usePixelScale makes another when the scale turns out different.
        scaledBackground = juce::Image (juce::Image::RGB, editorWidth, editorHeight, true);
        juce::Graphics g (scaledBackground);
        paintBackground (g, windowScale(), 1);
    }

    if (zoomPercent != 100)
        applyScale();

    // Started last, so that refreshFrame finds the knob spots and the first frame in place.
    startTimerHz (30);
}

// Keeps the host's scale apart from the user's zoom, so that either can change without losing the
// other; applyScale multiplies them.
void Panel::setScaleFactor (float newScale)
{
    // Written as a negated range test so that NaN is refused too, along with zero, negative and
    // too large scales. The earlier scale then stays in force.
    if (! (newScale > 0.0f && newScale <= maximumHostScale))
        return;
    hostScale = newScale;
    applyScale();
}

void Panel::applyScale()
{
    // A host scale of 1.5 at a zoom of 80 percent gives 1.2. The base class is named on purpose:
    // the panel's own setScaleFactor would store the product as the host's scale and call back
    // into here.
    juce::AudioProcessorEditor::setScaleFactor (hostScale * static_cast<float> (zoomPercent) / 100.0f);
}

juce::PopupMenu Panel::createBackgroundMenu() const
{
    return panelMenu::create (zoomPercent, owner.getQuality());
}

void Panel::showBackgroundMenu()
{
    // The result can arrive after the editor has been closed, so the callback holds a pointer that
    // turns null when the panel is deleted.
    juce::Component::SafePointer<Panel> safeThis (this);
    backgroundMenuLauncher (createBackgroundMenu(), [safeThis] (int result)
    {
        if (safeThis != nullptr)
            safeThis->backgroundMenuChosen (result);
    });
}

// The parts of a choice are looked at independently, and a result that carries none of them
// changes nothing.
void Panel::backgroundMenuChosen (int result)
{
    const auto choice = panelMenu::chosen (result);
    if (choice.zoomPercent)
        applyZoom (*choice.zoomPercent);

    // Picking the quality already in use is skipped, so the host is not told of a change that did
    // not happen.
    if (choice.quality && *choice.quality != owner.getQuality())
    {
        owner.setQuality (*choice.quality);
        // The setting lives in the project's state, which the host saves only when it knows that changed.
        owner.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
    }

    if (choice.userGuide)
        showUserGuide();
}

void Panel::showUserGuide()
{
    // The same list is searched and, when no guide is found, handed to the message, so the user is
    // told exactly where the search looked.
    const auto locations = userGuideLocations();
    const auto guide = findUserGuide (locations);
    if (guide.existsAsFile())
        userGuideOpener (guide);
    else
        userGuideMessageBox (userGuideNotFoundMessage (locations));
}

void Panel::applyZoom (int percent)
{
    zoomPercent = percent;
    applyScale();

    // A plug-in format's window takes the editor's new size from a resize of the editor: a new scale alone reaches
    // JUCE's VST3 wrapper, which watches its child's bounds, but not JUCE's LV2 client, which asks the host for a new
    // size only when the editor is resized. A step of the height and back tells both.
    setSize (editorWidth, editorHeight + 1);
    // Back to the real size. One call with the size the editor already has would send no resize,
    // since JUCE ignores unchanged bounds.
    setSize (editorWidth, editorHeight);
    // A zoom that cannot be remembered still applies to this editor.
    editorSettings::writeZoomPercent (settingsFile, zoomPercent);
}

// Sources are given in the picture's pixels and targets in design units. At 2 pixels per unit the
// selector patch 248, 2, 158 x 61 is read from 496, 4, 316 x 122 and still drawn 158 x 61 units
// large.
void Panel::paintBackground (juce::Graphics& g, const juce::AffineTransform& designToPixels, int pixelsPerUnit) const
{
    const auto& picture = backgroundPicture (pixelsPerUnit);
    const auto inPicture = [pixelsPerUnit] (juce::Rectangle<int> designArea) { return designArea * pixelsPerUnit; };

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // The transform and the resampling quality stay set on g afterwards, so a caller that goes on
    // drawing must save and restore the state around this call.
    g.addTransform (designToPixels);
    if (pixelsPerUnit == 1)
        g.drawImageAt (picture, 0, 0);
    else
        g.drawImageTransformed (picture, juce::AffineTransform::scale (1.0f / static_cast<float> (pixelsPerUnit)));

    // The picture shows a preset bar, a toggle and selectors at rest; plain surface is copied over them.
    drawImageSection (g, picture, inPicture (layout::presetBarEraser), layout::presetBarErased);
    drawImageSection (g, picture, inPicture (layout::toggleEraser), layout::toggleErased);
    for (const auto& selector : selectors)
        drawImageSection (g, picture, inPicture (selectorEraserSource),
                          selectorEraserSource.withPosition (selector.eraserLeft, selectorEraserTop));
}

// Adopts the scale of the screen being painted. When it has changed, drops the kept pictures and
// remakes the sources that need another density; otherwise it costs one comparison.
void Panel::usePixelScale (float newScreenScale)
{
    // Zero, negative, infinite and NaN scales all count as 1. The uncapped value is kept as well,
    // because drawKept must know whether the pictures are stretched.
    screenScale = newScreenScale > 0.0f && std::isfinite (newScreenScale) ? newScreenScale : 1.0f;
    const auto scale = juce::jmin (screenScale, largestPictureScale);

    // This early return is what lets the kept pictures survive from one paint to the next.
    if (scale == pixelScale)
        return;

    // Must be set before the steps below, since the density and transform helpers they call read
    // it.
    pixelScale = scale;

    // Everything kept was made for the old scale.
    paintedKnobs = {};
    // Emptied pictures are invalid, which makes the drawing methods build them again when next
    // needed.
    paintedIconRow = {};
    switchLayers = {};
    selectorLayers = {};
    iconsLayer = presetBarLayer = monoToggleLayer = scopeLayer = readoutLayer = {};

    // Loaded when first wanted and kept from then on: density 2 goes to slot 0 from picture 114,
    // density 3 to slot 1 from picture 115.
    if (const int density = wantedBackgroundDensity(); density > 1 && ! denserBackgrounds[(size_t) density - 2].isValid())
        denserBackgrounds[(size_t) density - 2] = sharedEmbeddedPicture (112 + density);

    // Widest knob drawn from the small picture, as a diameter of 2 x radius + 1 design units. It
    // stays 0 if no knob is that small, and the multiple below then falls back to 1.
    int largestSmallKnob = 0;
    for (const auto& spot : knobSpots)
        if (spot.radius < smallKnob::radiusLimit)
            largestSmallKnob = juce::jmax (largestSmallKnob, 2 * spot.radius + 1);
    const auto smallKnobPixels = static_cast<float> (largestSmallKnob) * pixelsPerDesignUnit();
    // The smallest whole multiple of the picture's size that needs no enlarging: a need of 1.3
    // sizes gives 2.
    const int multiple = juce::jmax (1, static_cast<int> (std::ceil (smallKnobPixels / static_cast<float> (smallKnob::size))));
    if (smallKnobImage.getWidth() != smallKnob::size * multiple)
        smallKnobImage = smallKnob::make (knobImage, multiple);

    // The grid's width is the screen's width times its density, so comparing widths tells whether
    // it was made for the density now wanted.
    if (scopeGrid.getWidth() != layout::scopeScreen.getWidth() * displayPixelsPerUnit())
        scopeGrid = renderScopeGrid (displayPixelsPerUnit());

    if (backgroundImage.isValid())
    {
        // Done after the denser picture is loaded, because backgroundPixelsPerUnit falls back to 1
        // while that picture is invalid. The size must come from pixelBoundsOfWindow, which paint
        // and drawIconRow compare against before they use the result.
        const auto pixels = pixelBoundsOfWindow();
        scaledBackground = juce::Image (juce::Image::RGB, pixels.getWidth(), pixels.getHeight(), true);
        juce::Graphics g (scaledBackground);
        paintBackground (g, pixelTransform(), backgroundPixelsPerUnit());
    }
}

// Copies a kept picture to the window; origin is its top left corner in screen pixels. At a scale
// of 2 an origin of 300 becomes 150 window units, which the window's own scale turns back into
// pixel 300.
void Panel::drawKept (juce::Graphics& g, const juce::Image& picture, juce::Point<int> origin) const
{
    if (screenScale == 1.0f)
    {
        g.drawImageAt (picture, origin.x, origin.y);
        return;
    }

    // Undoing the window's scale puts each pixel of the picture on one of the screen's. At low quality the
    // renderer copies it to the nearest whole pixel instead of resampling for the rounding error of 1/s times s;
    // a picture capped below the screen's scale is stretched, and then smoothly.
    const juce::Graphics::ScopedSaveState savedState (g);
    g.setImageResamplingQuality (screenScale == pixelScale ? juce::Graphics::lowResamplingQuality
                                                           : juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (picture, juce::AffineTransform::translation (static_cast<float> (origin.x), static_cast<float> (origin.y))
                                         .scaled (1.0f / pixelScale));
}

// A scale of 1.0005 counts as 1 thanks to the tolerance, 1.25 gives 2, and anything from 3 up
// gives 3.
int Panel::wantedBackgroundDensity() const
{
    // The least dense picture that is not stretched at this scale, or the densest there is.
    return juce::jlimit (1, 3, static_cast<int> (std::ceil (pixelScale - densityTolerance)));
}

int Panel::backgroundPixelsPerUnit() const
{
    // A module without the denser picture draws from the 1x one.
    const int density = wantedBackgroundDensity();
    return backgroundPicture (density).isValid() ? density : 1;
}

// 1 or less is the plain picture, 2 is slot 0, and 3 or more is slot 1. The result may be an
// invalid image, so backgroundPixelsPerUnit checks it before choosing a density.
const juce::Image& Panel::backgroundPicture (int pixelsPerUnit) const
{
    return pixelsPerUnit <= 1 ? backgroundImage : denserBackgrounds[(size_t) juce::jmin (pixelsPerUnit, 3) - 2];
}

// Counts the window's stretch as well as the screen's scale: 1.25 pixels per unit still gives 2,
// and 2.5 gives 3.
int Panel::displayPixelsPerUnit() const
{
    // The glowing displays and the scope are drawn at 2 pixels per design unit, more where the screen has more.
    return juce::jmax (2, static_cast<int> (std::ceil (pixelsPerDesignUnit() - densityTolerance)));
}

Panel::~Panel()
{
    // Stopped first, so that no tick refreshes a panel that is being taken apart.
    stopTimer();

    // The host must never be left with a gesture that was opened and not closed.
    if (dragIndex >= 0)
        parameterAt (dragIndex).endChangeGesture();

    // Destroyed here, while the panel's other members still exist.
    fileChooser.reset();
    // JUCE requires that no component still refers to a look-and-feel when it is deleted.
    setLookAndFeel (nullptr);
}

// Adds five spots per module column, then the three master knobs. paintedKnobs is indexed by
// position in this list, so the list must not be reordered while kept knob pictures exist, and the
// array needs room for each spot.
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

// In a window twice the design's width, x 101 is 50.5 and becomes 50, while 103 is 51.5 and
// becomes 52. Both component sizes must be above zero.
juce::Point<int> Panel::toDesignPoint (juce::Point<float> position, int componentWidth, int componentHeight)
{
    // nearbyint rounds in the default mode, to nearest with halves to even.
    const float x = position.x * static_cast<float> (designWidth) / static_cast<float> (componentWidth);
    const float y = position.y * static_cast<float> (designHeight) / static_cast<float> (componentHeight);
    return { static_cast<int> (std::nearbyint (x)), static_cast<int> (std::nearbyint (y)) };
}

// Returns the parameter index of the first spot in list order that is close enough, or -1. The
// distance is truncated, so for a radius of 20 a point 22.9 units away still hits and one 23 away
// does not.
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

// The index must be valid: for one out of range JUCE's array gives a null pointer, which is
// dereferenced here. Callers therefore test for -1 first.
juce::AudioProcessorParameter& Panel::parameterAt (int index) const
{
    return *owner.getParameters()[index];
}

// Wraps one value change in its own gesture, so the host sees a click or wheel step as a complete
// edit. Knob drags don't use it, as their gesture spans many changes.
void Panel::makeSingleChange (int parameterIndex, float newValue)
{
    auto& parameter = parameterAt (parameterIndex);
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (newValue);
    parameter.endChangeGesture();
}

void Panel::mouseMove (const juce::MouseEvent& event)
{
    // Only stored here; the readout follows when the next captureFrame reads it.
    hoverIndex = hitTestKnob (toDesignPoint (event.position, getWidth(), getHeight()));
}

void Panel::mouseExit (const juce::MouseEvent&)
{
    hoverIndex = -1;
}

// Areas are tried in a fixed order and the first hit takes the press, so the background menu opens
// only for a popup press that met no control.
void Panel::mouseDown (const juce::MouseEvent& event)
{
    // The lock is re-entrant, so the refreshFrame calls made further down can take it again in
    // captureFrame.
    const juce::ScopedLock lock (owner.stateLock);
    const auto point = toDesignPoint (event.position, getWidth(), getHeight());

    // Only a plain left press may reach the preset bar's actions.
    const bool onPresetBarStrip = point.x >= presetBarClickLeft && point.x <= presetBarClickRight && point.y < topStripBottom;

    // Covers the strip's whole height above 60 and not just the bar's 17 to 54, so a right press
    // slightly above or below the bar opens no background menu either.
    if (onPresetBarStrip && (! event.mods.isLeftButtonDown() || event.mods.isRightButtonDown()))
        return;

    for (const auto& selector : selectors)
        if (clickSelector (selector, point))
            return;

    if (const int knob = hitTestKnob (point); knob >= 0)
    {
        // The gesture opened here stays open until mouseUp ends it, or the destructor if the
        // editor closes during the drag. mouseDrag works from the start value stored next.
        dragIndex = knob;
        dragStartValue = parameterAt (knob).getValue();
        parameterAt (knob).beginChangeGesture();
        return;
    }

    if (clickOnSwitch (point))
        return;

    const bool onPresetBar = point.x >= presetBarClickLeft && point.x <= presetBarClickRight
                             && point.y >= presetBarClickTop && point.y <= presetBarClickBottom;
    const bool onMonoToggle = point.y < topStripBottom && point.x >= monoToggleClickLeft && point.x <= monoToggleClickRight;

    if (onPresetBar)
        clickPresetBar (point);
    else if (onMonoToggle)
        makeSingleChange (ParameterIndex::mono, 1.0f - parameterAt (ParameterIndex::mono).getValue());
    else if (event.mods.isPopupMenu())
        showBackgroundMenu();
}

// Returns true for a press anywhere in the selector's area, which stops mouseDown from trying the
// controls after it.
bool Panel::clickSelector (const Selector& selector, juce::Point<int> designPoint)
{
    const auto& area = selector.area;

    if (! area.contains (designPoint))
        return false;

    // For the texture selector, with arrows 42 wide, x from 189 to 230 steps back, 303 to 344
    // steps forward, and the middle leaves the step at 0.
    int step = 0;

    if (designPoint.x < area.getX() + selector.arrowWidth)
        step = -1;
    else if (designPoint.x >= area.getRight() - selector.arrowWidth)
        step = 1;

    // A click on the name between the arrows is still the selector's click, and changes nothing.
    if (step != 0)
    {
        // The list needs at least two names, because the count less one is a divisor below.
        const int choiceCount = selector.choices.size();
        const int current = juce::roundToInt (parameterAt (selector.parameterIndex).getValue() * static_cast<float> (choiceCount - 1));
        // Wraps at both ends. Adding the count keeps the remainder from going negative: of five
        // choices, stepping back from 0 gives (0 + 5 - 1) % 5 = 4, and forward from 4 gives 0.
        const int next = (current + choiceCount + step) % choiceCount;
        makeSingleChange (selector.parameterIndex, static_cast<float> (next) / static_cast<float> (choiceCount - 1));
        // Shows the new choice at once instead of at the next timer tick.
        refreshFrame();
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
            // The parameter runs from 0 to 1, so taking it from 1 swaps the two ends.
            makeSingleChange (index, 1.0f - parameterAt (index).getValue());
            refreshFrame();
            return true;
        }
    }

    return false;
}

// Looks at x alone; mouseDown has already checked that the point is on the bar. 704 is still the
// "<" arrow, 705 to 909 the name, 910 to 955 the ">" arrow, 956 to 1029 import, and 1030 onwards
// export.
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
    // The press did not start on a knob, so there is no open gesture to send values under.
    if (dragIndex < 0)
        return;

    // Always measured from the press, so Shift rescales the whole travel and overshoot past an
    // end has to be wound back before the value moves again.
    const float divisor = event.mods.isShiftDown() ? fineDragPixelsForFullRange : dragPixelsForFullRange;
    // Positive is downwards, hence the minus below. From 0.5, moving up 45 gives 0.5 + 45 / 180 =
    // 0.75, or 0.5375 with Shift.
    const auto travel = static_cast<float> (event.getDistanceFromDragStartY());
    parameterAt (dragIndex).setValueNotifyingHost (clampToUnit (dragStartValue - travel / divisor));
}

void Panel::mouseUp (const juce::MouseEvent&)
{
    if (dragIndex >= 0)
        parameterAt (dragIndex).endChangeGesture();

    // Cleared once the gesture is closed, so that neither a later drag nor the destructor uses it
    // again.
    dragIndex = -1;
}

// Resets a knob to its default. JUCE calls this after the second click's mouseUp, so the gesture
// opened by that press is already closed when makeSingleChange opens its own.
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
    // Each wheel event is a gesture of its own, and the value stops at 0 and 1.
    makeSingleChange (knob, clampToUnit (parameterAt (knob).getValue() + step));
}

bool Panel::isInterestedInFileDrag (const juce::StringArray& files)
{
    return isSinglePresetFile (files);
}

void Panel::filesDropped (const juce::StringArray& files, int, int)
{
    // Tested again at the drop, so files[0] is read only from a list that passed.
    if (isSinglePresetFile (files))
        importPresetFile (juce::File (files[0]));
}

void Panel::timerCallback()
{
    refreshFrame();
}

// Gathers what paint needs in one pass under the state lock, so that paint can work from the
// snapshot and refreshFrame can compare two of them.
PanelFrame Panel::captureFrame() const
{
    const juce::ScopedLock lock (owner.stateLock);
    PanelFrame frame;
    for (int index = 0; index < ParameterIndex::count; ++index)
        frame.values[(size_t) index] = parameterAt (index).getValue();

    const auto& parameters = owner.getParameters();
    const int readoutIndex = readoutParameterIndex (dragIndex, hoverIndex);
    // An index of -1, or one past the list, becomes a null parameter, for which readoutTextFor has
    // to supply the text.
    frame.readoutText = readoutTextFor (juce::isPositiveAndBelow (readoutIndex, parameters.size()) ? parameters[readoutIndex] : nullptr);
    frame.presetName = owner.currentPresetName;
    frame.scope = readScopeSamples (owner.scopeBuffer, owner.scopeWriteCount);
    return frame;
}

// Replaces shown with a new frame, asks for a repaint of each region that changed and returns
// those regions; the list is empty when nothing did.
juce::RectangleList<int> Panel::refreshFrame()
{
    auto next = captureFrame();
    juce::RectangleList<int> regions;

    for (const auto& spot : knobSpots)
    {
        const auto before = shown.values[(size_t) spot.parameterIndex];
        const auto now = next.values[(size_t) spot.parameterIndex];
        if (before != now)
        {
            // Both positions are needed. A turned square has a larger bounding box than an upright
            // one, so repainting only the new box could leave corners of the old picture behind.
            regions.add (knobWindowBounds (spot, before));
            regions.add (knobWindowBounds (spot, now));
        }
    }

    const auto changed = [&] (int index) { return shown.values[(size_t) index] != next.values[(size_t) index]; };

    for (int column = 0; column < moduleCount; ++column)
        if (changed (ParameterIndex::onSwitch (column)))
            regions.add (windowArea (switchArea (column)));

    if (changed (ParameterIndex::mono))
        regions.add (windowArea (layout::toggleArea));

    for (const auto& selector : selectors)
        if (changed (selector.parameterIndex))
            regions.add (windowArea (selector.area.toFloat()));

    // Compares the frames and not the MIX values: under the tenths rule a move from 0.42 to 0.47
    // stays on frame 4 and repaints no icon.
    if (iconFrames (shown) != iconFrames (next))
        regions.add (windowArea (iconRowArea.toFloat()));

    if (shown.readoutText != next.readoutText)
        regions.add (windowArea (layout::readout.toFloat()));

    if (shown.presetName != next.presetName)
        regions.add (windowArea (layout::presetBar.toFloat()));

    if (shown.scope != next.scope)
    {
        regions.add (windowArea (layout::scopeScreen.toFloat()));
        // This number is the scope layer's key in paint. Without the step the kept trace would be
        // copied again in place of the new one.
        ++shownScopeVersion;
    }

    // Only after the last comparison, since those need the old frame. Paint then finds the new
    // one.
    shown = std::move (next);
    for (const auto& region : regions)
        repaint (region);
    return regions;
}

juce::AffineTransform Panel::windowScale() const
{
    return juce::AffineTransform::scale (static_cast<float> (getWidth()) / static_cast<float> (designWidth),
                                         static_cast<float> (getHeight()) / static_cast<float> (designHeight));
}

// Taken from the width alone, while windowScale stretches width and height separately.
float Panel::pixelsPerDesignUnit() const
{
    return static_cast<float> (getWidth()) / static_cast<float> (designWidth) * pixelScale;
}

juce::AffineTransform Panel::pixelTransform() const
{
    return windowScale().scaled (pixelScale);
}

juce::Rectangle<int> Panel::pixelArea (juce::Rectangle<float> designArea) const
{
    // One pixel more on each side covers what resampling spreads beyond an element's edge.
    return designArea.transformedBy (pixelTransform()).getSmallestIntegerContainer().expanded (1);
}

// Rounds outwards, so the repainted area covers each of the pixels: at a scale of 1.5, pixels 10
// to 20 are 6.67 to 13.33 and become 6 to 14.
juce::Rectangle<int> Panel::windowAreaOfPixels (juce::Rectangle<int> pixels) const
{
    if (pixelScale == 1.0f)
        return pixels;
    return pixels.toFloat().transformedBy (juce::AffineTransform::scale (1.0f / pixelScale)).getSmallestIntegerContainer();
}

juce::Rectangle<int> Panel::windowArea (juce::Rectangle<float> designArea) const
{
    return windowAreaOfPixels (pixelArea (designArea));
}

// Rounded in this one place, so that the size the background is made with and the size it is
// checked against cannot differ by a pixel.
juce::Rectangle<int> Panel::pixelBoundsOfWindow() const
{
    return { juce::roundToInt (static_cast<float> (getWidth()) * pixelScale), juce::roundToInt (static_cast<float> (getHeight()) * pixelScale) };
}

// Frames are in the order of activityIcons, with -1 for an icon that is not drawn, so an icon's
// appearing or vanishing counts as a change as well.
std::array<int, 5> Panel::iconFrames (const PanelFrame& frame) const
{
    std::array<int, 5> frames {};
    for (size_t i = 0; i < activityIcons.size(); ++i)
        frames[i] = activityIconFrame (activityIcons[i].rule, frame.values[(size_t) activityIcons[i].mixIndex]);
    return frames;
}

void Panel::paint (juce::Graphics& g)
{
    const juce::ScopedLock lock (owner.stateLock);
    // Has to come before any drawing, since it throws away the pictures made for another scale.
    usePixelScale (g.getInternalContext().getPhysicalPixelScaleFactor());

    // The sizes differ when the window has been resized at an unchanged pixel scale. The
    // background is then drawn straight into the window.
    if (scaledBackground.isValid() && scaledBackground.getBounds() == pixelBoundsOfWindow())
        drawKept (g, scaledBackground, {});
    else
    {
        // paintBackground leaves its transform on g, which would scale everything drawn afterwards
        // a second time.
        const juce::Graphics::ScopedSaveState unscaled (g);
        paintBackground (g, windowScale(), 1);
    }

    // Everything below is copied from pictures kept in screen pixels, never resampled into the window.
    const auto scale = pixelTransform();
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    drawKnobs (g, scale);

    // The icon row shares no pixel with anything painted between the knobs and the icons, so its
    // kept picture can be copied here.
    if (! drawIconRow (g, scale))
        drawLayer (g, iconsLayer, iconFramesKey (shown), iconRowArea.toFloat(),
                   [this] (juce::Graphics& lg)
                   {
                       const int density = backgroundPixelsPerUnit();
                       drawActivityIcons (lg, backgroundPicture (density), iconStrips(), shown.values, density);
                   });

    // The key names the picture shown and not the value, so the layer is redrawn only when the
    // switch crosses 0.5.
    for (int column = 0; column < moduleCount; ++column)
        drawLayer (g, switchLayers[(size_t) column], shown.values[(size_t) ParameterIndex::onSwitch (column)] > 0.5f ? "on" : "off",
                   switchArea (column),
                   [this, column] (juce::Graphics& lg) { drawOnSwitch (lg, column); });

    drawLayer (g, presetBarLayer, shown.presetName, layout::presetBar.toFloat(),
               [this] (juce::Graphics& lg) { drawPresetBar (lg, shown.presetName, presetBarText, presetBarImage, displayPixelsPerUnit()); });

    drawLayer (g, monoToggleLayer, shown.values[(size_t) ParameterIndex::mono] > 0.5f ? "mono" : "stereo", layout::toggleArea,
               [this] (juce::Graphics& lg) { drawMonoToggle (lg); });

    for (size_t k = 0; k < std::size (selectors); ++k)
        drawLayer (g, selectorLayers[k], juce::String (selectorRow (selectors[k])), selectors[k].area.toFloat(),
                   [this, k] (juce::Graphics& lg) { drawSelector (lg, selectors[k]); });

    drawLayer (g, scopeLayer, juce::String (shownScopeVersion), layout::scopeScreen.toFloat(),
               [this] (juce::Graphics& lg) { drawOscilloscope (lg, scopeGrid, shown.scope); });

    drawLayer (g, readoutLayer, shown.readoutText, layout::readout.toFloat(),
               [this] (juce::Graphics& lg) { drawReadout (lg, shown.readoutText, readoutText, readoutImage, displayPixelsPerUnit()); });
}

// Copies a kept picture, drawing it first if it is empty or its key has changed. The key must
// cover whatever the drawing depends on except the scale, because a change of scale empties the
// layers in usePixelScale.
void Panel::drawLayer (juce::Graphics& g, WindowLayer& layer, const juce::String& key, juce::Rectangle<float> designArea,
                       const std::function<void (juce::Graphics&)>& paintInDesignUnits)
{
    if (! layer.image.isValid() || layer.key != key)
    {
        const auto area = pixelArea (designArea);
        // Cleared to transparent, so that what lies under the element shows through wherever it
        // draws nothing.
        layer = { key, juce::Image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true), area.getPosition() };
        juce::Graphics layerGraphics (layer.image);
        layerGraphics.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // The callback keeps drawing in design units; the shift puts the area's corner at the
        // picture's 0, 0. An area starting at pixel 100, 50 is moved by -100, -50.
        layerGraphics.addTransform (pixelTransform().translated (static_cast<float> (-area.getX()), static_cast<float> (-area.getY())));
        paintInDesignUnits (layerGraphics);
    }
    drawKept (g, layer.image, layer.origin);
}

juce::Rectangle<float> Panel::switchArea (int column)
{
    return { static_cast<float> (layout::switchX[column]), static_cast<float> (layout::switchY),
             static_cast<float> (layout::switchWidth), static_cast<float> (layout::switchHeight) };
}

juce::String Panel::iconFramesKey (const PanelFrame& frame) const
{
    juce::String key;
    // The space keeps frames 1 and 0 from reading like frame 10.
    for (const auto f : iconFrames (frame))
        key << f << ' ';
    return key;
}

// Turns the stored value back into a list position, as clickSelector does, but from the shown
// frame: with five choices 0.75 is row 3.
int Panel::selectorRow (const Selector& selector) const
{
    return juce::roundToInt (shown.values[(size_t) selector.parameterIndex] * static_cast<float> (selector.choices.size() - 1));
}

ActivityIconStrips Panel::iconStrips() const
{
    // Bound by position, so the order must match the struct's fields. The struct holds references
    // and must not outlive the panel.
    return { duovoxIconStrip, drifterIconStrip, foggoIconStrip, bitgnawIconStrip, blazzerIconStrip };
}

// Returns false when the scaled background cannot be used, and paint then draws the icons through
// a transparent layer.
bool Panel::drawIconRow (juce::Graphics& g, const juce::AffineTransform& scale)
{
    // Only the background lies under the icon row, so the row is kept as a picture over the scaled
    // background; without that background the icons are drawn in the usual place instead.
    if (! scaledBackground.isValid() || scaledBackground.getBounds() != pixelBoundsOfWindow())
        return false;

    const auto frames = iconFrames (shown);
    if (frames != paintedIconRow.frames || ! paintedIconRow.image.isValid())
    {
        const auto area = iconRowArea.toFloat().transformedBy (scale).getSmallestIntegerContainer();
        // getClippedImage shares its pixels with the image it came from. Without the copy, the
        // icons would be drawn into scaledBackground itself.
        paintedIconRow = { frames, scaledBackground.getClippedImage (area).createCopy(), area.getPosition() };
        juce::Graphics rowGraphics (paintedIconRow.image);
        rowGraphics.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        rowGraphics.addTransform (scale.translated (static_cast<float> (-area.getX()), static_cast<float> (-area.getY())));
        const int density = backgroundPixelsPerUnit();
        drawActivityIcons (rowGraphics, backgroundPicture (density), iconStrips(), shown.values, density);
    }

    drawKept (g, paintedIconRow.image, paintedIconRow.origin);
    return true;
}

const juce::Image& Panel::knobPicture (const KnobSpot& spot) const
{
    return spot.radius < smallKnob::radiusLimit ? smallKnobImage : knobImage;
}

// The order matters: the picture is sized to 2 x radius + 1, centred on the origin so that it
// turns about its middle, rotated, moved to the knob's centre and only then taken to screen
// pixels.
juce::AffineTransform Panel::knobTransform (const KnobSpot& spot, float value) const
{
    const auto& picture = knobPicture (spot);
    const auto side = static_cast<float> (2 * spot.radius + 1);
    // 0.5 is upright, 0 is half the sweep one way and 1 half the sweep the other.
    const float angle = (value - 0.5f) * layout::knobSweep;
    return juce::AffineTransform::scale (side / static_cast<float> (picture.getWidth()),
                                         side / static_cast<float> (picture.getHeight()))
               .translated (-side / 2.0f, -side / 2.0f)
               .rotated (angle)
               .translated (static_cast<float> (spot.centreX), static_cast<float> (spot.centreY))
               .followedBy (pixelTransform());
}

// The box of the turned picture, with one extra pixel on each side for what resampling spreads.
// drawKnobs sizes its picture by it and refreshFrame its repaint, so the two stay in step.
juce::Rectangle<int> Panel::knobPixelBounds (const KnobSpot& spot, float value) const
{
    return knobPicture (spot).getBounds().toFloat().transformedBy (knobTransform (spot, value)).getSmallestIntegerContainer().expanded (1);
}

juce::Rectangle<int> Panel::knobWindowBounds (const KnobSpot& spot, float value) const
{
    return windowAreaOfPixels (knobPixelBounds (spot, value));
}

void Panel::drawKnobs (juce::Graphics& g, const juce::AffineTransform& scale)
{
    for (int k = 0; k < knobSpots.size(); ++k)
    {
        const auto& spot = knobSpots.getReference (k);
        const auto& picture = knobPicture (spot);

        if (! picture.isValid())
            continue;

        const float value = shown.values[(size_t) spot.parameterIndex];
        auto& painted = paintedKnobs[(size_t) k];
        // A knob is resampled only when its value or the transform has changed; otherwise the kept
        // picture is copied.
        if (painted.value != value || painted.windowScale != scale || ! painted.image.isValid())
        {
            const auto transform = knobTransform (spot, value);
            const auto bounds = knobPixelBounds (spot, value);
            painted = { value, scale, juce::Image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true), bounds.getPosition() };
            juce::Graphics knobGraphics (painted.image);
            knobGraphics.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            knobGraphics.drawImageTransformed (picture, transform.translated (static_cast<float> (-bounds.getX()), static_cast<float> (-bounds.getY())));
        }
        drawKept (g, painted.image, painted.origin);
    }
}

void Panel::drawOnSwitch (juce::Graphics& g, int column) const
{
    // The same 0.5 limit as in paint's key for this layer. If they differed, a kept picture could
    // show the wrong state.
    const bool on = shown.values[(size_t) ParameterIndex::onSwitch (column)] > 0.5f;
    g.drawImage (on ? switchOnImage : switchOffImage, switchArea (column), juce::RectanglePlacement::stretchToFit);
}

void Panel::drawMonoToggle (juce::Graphics& g) const
{
    const bool mono = shown.values[(size_t) ParameterIndex::mono] > 0.5f;
    // Centred placement keeps the picture's proportions, whereas drawOnSwitch stretches its
    // picture to fill the area.
    g.drawImage (mono ? monoToggleImage : stereoToggleImage, layout::toggleArea, juce::RectanglePlacement::centred);
}

void Panel::drawSelector (juce::Graphics& g, const Selector& selector) const
{
    const auto& strip = this->*(selector.strip);
    // The strip stacks one row per choice, in list order: a strip 160 high with five choices has
    // rows of 32, and row 3 starts at 96. The list must not be empty, as its size is the divisor.
    const int rowHeight = strip.getHeight() / selector.choices.size();
    drawImageSection (g, strip, { 0, selectorRow (selector) * rowHeight, strip.getWidth(), rowHeight }, selector.area);
}
