#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>
#include <memory>

#include "editor/Oscilloscope.h"
#include "editor/PanelLookAndFeel.h"
#include "editor/UserGuide.h"
#include "presets/PresetLibrary.h"
#include "processor/Orvik.h"

// Position and hit area of one knob, in design units.
struct KnobSpot
{
    int parameterIndex;
    int centreX;
    int centreY;
    int radius;
};

// The five click areas of the preset bar, left to right.
enum class PresetBarZone
{
    previous,
    name,
    next,
    importIcon,
    exportIcon
};

// What the import or export file chooser opens with.
struct PresetFileChooserSetup
{
    juce::String title;
    juce::File startLocation;
    juce::String filePattern;
    int flags;
};

// Everything the panel shows that can change while it is open.
struct PanelFrame
{
    std::array<float, ParameterIndex::count> values {};
    juce::String readoutText;
    juce::String presetName;
    ScopeSamples scope {};
};

// The plug-in window: one component that paints the whole panel from embedded pictures and
// handles every mouse action itself. It writes the parameters through host gestures. A 30 Hz
// timer takes a new frame and repaints only the regions whose pictures changed; paint always
// draws the frame on screen, so the regions never painted still show it.
class Panel : public juce::AudioProcessorEditor,
              public juce::FileDragAndDropTarget,
              public juce::Timer
{
public:
    // Everything is laid out, drawn and hit-tested in the background picture's space.
    static constexpr int designWidth = 1152;
    static constexpr int designHeight = 600;
    static constexpr int editorWidth = 1296;
    static constexpr int editorHeight = 648;
    static constexpr float maximumHostScale = 8.0f;

    Panel (Orvik& orvik, const juce::File& presetFolderToUse);
    ~Panel() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void timerCallback() override;

    // The host's scale for the editor (a VST3 host's content scale, an LV2 host's scale factor). One that is not
    // a number, not above zero or above 8 is ignored: the editor keeps the last good scale. The user's zoom
    // multiplies it.
    void setScaleFactor (float newScale) override;

    // A right-click on the panel's background opens the menu of editor/PanelMenu.h. Its zooms (for hosts that
    // pass no scale) apply at once, are remembered for the user beside the preset library and apply to every
    // editor opened after it; its quality settings go to the processor, and so into the project's state; its
    // "User Guide…" opens the first guide found in userGuideLocations, or says where it looked.
    int getZoomPercent() const { return zoomPercent; }
    juce::PopupMenu createBackgroundMenu() const;
    void showBackgroundMenu();
    void backgroundMenuChosen (int result);
    void showUserGuide();

    // What the panel would show now: parameter values, readout, preset name and scope trace.
    PanelFrame captureFrame() const;

    // Takes a new frame, repaints the window regions in which it looks different from the frame
    // on screen, and returns those regions (empty when nothing visible changed).
    juce::RectangleList<int> refreshFrame();

    // A component pixel position as a design point; each quotient rounds to nearest, halves to even.
    static juce::Point<int> toDesignPoint (juce::Point<float> position, int componentWidth, int componentHeight);

    // The parameter index of the first knob within radius + 2 of the point, or -1.
    int hitTestKnob (juce::Point<int> designPoint) const;

    // The preset bar area under a click at this design x, for a click already known to be on the bar.
    static PresetBarZone presetBarZoneAt (int designX);

    // The user preset library. Each operation holds stateLock for its whole duration and reports
    // its failures through presetMessageBox.
    juce::File resolveUserPresetFile (const juce::String& name) const;
    juce::StringArray getAllPresetNames() const;
    void loadPreset (const juce::String& name);
    void savePreset (const juce::String& name);
    void deleteCurrentPreset();
    juce::String makeUniquePresetName (const juce::String& name) const;

    // Stepping and the preset menu. Each asynchronous completion is a member of its own, reached
    // through a callback that holds a safe pointer and does nothing once the editor is gone.
    bool isUserPreset() const;
    void stepPreset (int step);
    void showPresetMenu();
    juce::PopupMenu createPresetMenu (const juce::StringArray& names) const;
    std::function<void (int)> presetMenuCallback (const juce::StringArray& namesWhenOpened);
    void presetMenuChosen (int result, const juce::StringArray& namesWhenOpened);
    void showSavePresetDialog();
    std::function<void (int, const juce::String&)> savePresetDialogCallback();
    void savePresetDialogEnded (int result, const juce::String& typedName);

    // Puts the "Save preset" dialog on screen; the completion gets its result and the typed name.
    static void launchSavePresetDialog (std::function<void (int, const juce::String&)> completion);

    // Import, export and the drop of one preset file.
    PresetFileChooserSetup presetFileChooserSetup (bool forExport) const;
    void openPresetFileChooser (bool forExport);
    std::function<void (const juce::File&)> presetFileChooserCallback (bool forExport, const juce::ValueTree& capturedPreset);
    void presetFileChosen (const juce::File& result, bool forExport, const juce::ValueTree& capturedPreset);
    void importPresetFile (const juce::File& file);
    static bool isSinglePresetFile (const juce::StringArray& files);

    // Every preset message goes through here, so a test can put a recorder in its place.
    std::function<void (const juce::String&)> presetMessageBox { showPresetMessage };

    // The preset actions open their asynchronous windows through these, so a test can see what
    // would open, and finish it, without putting a window on screen.
    std::function<void (juce::PopupMenu, std::function<void (int)>)> presetMenuLauncher {
        [this] (juce::PopupMenu menu, std::function<void (int)> completion)
        {
            menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), std::move (completion));
        }
    };

    std::function<void (std::function<void (int, const juce::String&)>)> savePresetDialogLauncher { launchSavePresetDialog };

    std::function<void (juce::PopupMenu, std::function<void (int)>)> backgroundMenuLauncher { presetMenuLauncher };

    // Where the user guide is looked for, how it opens and how its absence is told, so a test can give other
    // folders and see what would open without a browser or a window.
    // The places are looked up only when the guide is asked for, not with every editor: most never open it.
    std::function<juce::Array<juce::File>()> userGuideLocations { installedUserGuideLocations };
    std::function<void (const juce::File&)> userGuideOpener { openUserGuideInBrowser };
    std::function<void (const juce::String&)> userGuideMessageBox { showUserGuideMessage };

    std::function<void (juce::FileChooser&, int, std::function<void (const juce::File&)>)> fileChooserLauncher {
        [] (juce::FileChooser& chooser, int chooserFlags, std::function<void (const juce::File&)> completion)
        {
            chooser.launchAsync (chooserFlags, [completion] (const juce::FileChooser& finished) { completion (finished.getResult()); });
        }
    };

    Orvik& owner;
    juce::Image backgroundImage;
    juce::Image monoToggleImage;
    juce::Image stereoToggleImage;
    juce::Image knobImage;
    juce::Image smallKnobImage;
    juce::Image switchOnImage;
    juce::Image switchOffImage;
    juce::Image textureStripImage;
    juce::Image shaperStripImage;
    juce::Image duovoxIconStrip;
    juce::Image blazzerIconStrip;
    juce::Image drifterIconStrip;
    juce::Image bitgnawIconStrip;
    juce::Image foggoIconStrip;
    juce::String presetBarText;
    juce::Image presetBarImage;
    juce::String readoutText;
    juce::Image readoutImage;
    juce::Image scopeGrid;
    juce::Array<KnobSpot> knobSpots;
    int dragIndex = -1;
    float dragStartValue = 0.0f;
    juce::File presetFolder;
    // The look of the editor and of everything it opens; declared before the chooser, which uses it.
    juce::SharedResourcePointer<PanelLookAndFeel> look;
    std::unique_ptr<juce::FileChooser> fileChooser;
    int hoverIndex = -1;

private:
    // Every picture the panel keeps is made in screen pixels, so that on a scaled display (a host's content
    // scale, the desktop's scale) it is copied pixel for pixel instead of stretched. screenScale is the screen
    // pixels per window pixel the last paint found; pixelScale the scale the kept pictures are made for, the
    // same up to largestPictureScale (beyond it they are stretched rather than held at any size).
    static constexpr float largestPictureScale = 4.0f;
    float screenScale = 1.0f;
    float pixelScale = 1.0f;

    float hostScale = 1.0f;
    juce::File settingsFile;
    int zoomPercent = 100;

    // The background drawn at 2 and 3 pixels per design unit, fetched the first time a scale needs them.
    std::array<juce::Image, 2> denserBackgrounds;

    // The background as painted at the window's fixed size, made once per scale: stretching the full
    // picture with high-quality resampling on every repaint would cost most of the frame.
    juce::Image scaledBackground;

    // A knob as last painted, in screen pixels: redrawn only when its value or the scale changes, since
    // rotating the knob pictures 38 times a frame is most of a repaint's cost.
    struct PaintedKnob
    {
        float value = -1.0f;
        juce::AffineTransform windowScale;
        juce::Image image;
        juce::Point<int> origin;
    };
    std::array<PaintedKnob, 38> paintedKnobs;

    // The icon row (background and the five activity icons) as last painted, in screen pixels:
    // redrawn only when an icon's frame changes.
    struct PaintedIconRow
    {
        std::array<int, 5> frames {};
        juce::Image image;
        juce::Point<int> origin;
    };
    PaintedIconRow paintedIconRow;

    struct Selector
    {
        int parameterIndex;
        juce::Rectangle<int> area;
        int arrowWidth;
        int eraserLeft;
        const juce::StringArray& choices;
        juce::Image Panel::* strip;
    };

    static const Selector selectors[2];

    PanelFrame shown;
    juce::uint32 shownScopeVersion = 0;

    // A part of the panel drawn in design units and kept in window pixels at a whole-pixel position,
    // redrawn when its key changes. Copying it paints the same pixels whichever part of the window
    // is being repainted; a picture resampled straight into the window would shift by a level
    // where a repainted region's edge crosses it.
    struct WindowLayer
    {
        juce::String key;
        juce::Image image;
        juce::Point<int> origin;
    };
    std::array<WindowLayer, 7> switchLayers;
    std::array<WindowLayer, 2> selectorLayers;
    WindowLayer iconsLayer, presetBarLayer, monoToggleLayer, scopeLayer, readoutLayer;

    juce::AudioProcessorParameter& parameterAt (int index) const;
    juce::AffineTransform windowScale() const;
    float pixelsPerDesignUnit() const;
    juce::AffineTransform pixelTransform() const;
    juce::Rectangle<int> pixelArea (juce::Rectangle<float> designArea) const;
    juce::Rectangle<int> windowAreaOfPixels (juce::Rectangle<int> pixels) const;
    juce::Rectangle<int> windowArea (juce::Rectangle<float> designArea) const;
    juce::Rectangle<int> pixelBoundsOfWindow() const;
    void usePixelScale (float newScreenScale);
    void applyScale();
    void applyZoom (int percent);
    void drawKept (juce::Graphics& g, const juce::Image& picture, juce::Point<int> origin) const;
    int wantedBackgroundDensity() const;
    int backgroundPixelsPerUnit() const;
    const juce::Image& backgroundPicture (int pixelsPerUnit) const;
    int displayPixelsPerUnit() const;
    const juce::Image& knobPicture (const KnobSpot& spot) const;
    juce::Rectangle<int> knobPixelBounds (const KnobSpot& spot, float value) const;
    juce::Rectangle<int> knobWindowBounds (const KnobSpot& spot, float value) const;
    juce::AffineTransform knobTransform (const KnobSpot& spot, float value) const;
    std::array<int, 5> iconFrames (const PanelFrame& frame) const;
    void makeSingleChange (int parameterIndex, float newValue);

    void fillKnobSpots();
    void paintBackground (juce::Graphics& g, const juce::AffineTransform& designToPixels, int pixelsPerUnit) const;
    bool drawIconRow (juce::Graphics& g, const juce::AffineTransform& scale);
    ActivityIconStrips iconStrips() const;
    void drawKnobs (juce::Graphics& g, const juce::AffineTransform& scale);
    void drawLayer (juce::Graphics& g, WindowLayer& layer, const juce::String& key, juce::Rectangle<float> designArea,
                    const std::function<void (juce::Graphics&)>& paintInDesignUnits);
    static juce::Rectangle<float> switchArea (int column);
    juce::String iconFramesKey (const PanelFrame& frame) const;
    int selectorRow (const Selector& selector) const;
    void drawOnSwitch (juce::Graphics& g, int column) const;
    void drawMonoToggle (juce::Graphics& g) const;
    void drawSelector (juce::Graphics& g, const Selector& selector) const;

    bool clickSelector (const Selector& selector, juce::Point<int> designPoint);
    bool clickOnSwitch (juce::Point<int> designPoint);
    void clickPresetBar (juce::Point<int> designPoint);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};
