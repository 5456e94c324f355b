/*
 * Paints the resting plugin panel into one image and can check that chosen parts of it are still
 * plain surface. paintBackground builds a Canvas scaled from design units to pixels, lays down the
 * textured surface first, and then passes the canvas through one painter after another, so later
 * layers cover earlier ones. Positions come mostly from layout, and the control images from
 * ControlPictures, with the small knob replaced when the density calls for it. findSpoiledEraser
 * recomputes the same surfaceColour that painted the plate and compares it with the finished
 * picture, so both must be given the same pixelsPerUnit.
 */
#include "Artwork.h"
#include "editor/SmallKnob.h"
#include "PaintingKit.h"
#include "editor/PanelLayout.h"
#include "processor/ParameterLayout.h"

#include <cmath>

// The panel at rest: a dark warm powder-coated plate with a fine seeded grain, silk-screened
// cream legends, engraved grooves between the sections and every control in its rest position.
// The panel surface has no large-scale shading, because the editor hides painted elements by
// copying patches of plain surface from one place to another; only fine grain keeps that seamless.
// The panel is designed in units and can be drawn at 1, 2 or 3 pixels per unit for denser displays:
// shapes, lettering, shadows and grain all keep their size in units, only the pixels get finer.

namespace
{
    // Sizes are in design units; paintBackground multiplies them by pixelsPerUnit, so a density of
    // 2 gives a picture of 2304 by 1200 pixels.
    constexpr int panelWidth = 1152, panelHeight = 600;
    constexpr int headerGrooveY = 70, footerGrooveY = 521;
    constexpr float dividerTop = 80.0f, dividerBottom = 438.0f;

    // Halfway between the MIX knobs of two neighbouring columns. It reads the entry after
    // leftColumn, so the last column must not be passed; callers check column + 1 against
    // columnCount first.
    float columnBoundary (int leftColumn)
    {
        return 0.5f * (float) (layout::mixX[leftColumn] + layout::mixX[leftColumn + 1]);
    }

    // The plain surface at pixel (x, y): a soft mottle plus a fine grain of one cell per design unit.
    // Both follow design units, so a denser picture shows the same grain with more pixels: the mottle
    // is taken at the pixel's centre (counted from the centre of unit 0), the grain is the cell of the
    // unit that holds the pixel.
    juce::Colour surfaceColour (int x, int y, int pixelsPerUnit)
    {
        const float density = (float) pixelsPerUnit;
        // At density 1 pixel 0 gives u = 0. At density 2 pixels 0 and 1 give -0.25 and 0.25,
        // evenly spread around the same unit centre, so the mottle does not move when the density
        // changes.
        const float u = ((float) x + 0.5f) / density - 0.5f, v = ((float) y + 0.5f) / density - 0.5f;
        // The integer division puts all pixels of one unit in the same grain cell: at density 2,
        // pixels 4 and 5 both fall in cell 2. The constant last arguments keep the pattern
        // repeatable, which findSpoiledEraser depends on when it computes the surface again.
        const float grain = 1.4f * smoothNoise (u / 2.7f, v / 2.7f, 7u)
                          + 0.9f * cellNoise (x / pixelsPerUnit, y / pixelsPerUnit, 11u);
        // One whole-number shift is added to all three channels, so the grain changes brightness
        // and hardly touches the hue. The casts below wrap instead of clamping, so each channel of
        // palette::panel has to stay further from 0 and 255 than the largest shift.
        const int shift = (int) std::lround (grain);
        const auto c = palette::panel;
        return juce::Colour::fromRGB ((juce::uint8) (c.getRed() + shift),
                                      (juce::uint8) (c.getGreen() + shift),
                                      (juce::uint8) (c.getBlue() + shift));
    }

    void paintPanelSurface (Canvas& canvas)
    {
        // The canvas scale doubles as the density here, which holds because paintBackground
        // creates the canvas with pixelsPerUnit as both scales.
        const int pixelsPerUnit = juce::roundToInt (canvas.scaleX);
        // Write-only access suits this because the loops set every pixel of the image. It also
        // means that anything painted earlier would be lost, so this has to run before the other
        // painters.
        const juce::Image::BitmapData pixels (canvas.image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                pixels.setPixelColour (x, y, surfaceColour (x, y, pixelsPerUnit));
    }

    void paintPanelEdges (Canvas& canvas)
    {
        // A light top edge and dark sides and bottom suggest a plate lit from above. These are
        // whole-unit rectangles, so they stay crisp at any whole density.
        canvas.draw ([] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::white.withAlpha (0.10f));
            g.fillRect (0, 0, panelWidth, 1);
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.fillRect (0, panelHeight - 2, panelWidth, 2);
            g.fillRect (0, 0, 1, panelHeight);
            g.fillRect (panelWidth - 1, 0, 1, panelHeight);

            // Six one-unit strips fade inwards, from alpha 0.05 at i = 0 to about 0.008 at i = 5.
            // The side strips end 7 units in from the edge and the bottom ones 8 units up, at y =
            // 592; plain surface that is to be copied has to lie inside that border.
            for (int i = 0; i < 6; ++i)
            {
                g.setColour (juce::Colours::black.withAlpha (0.05f * (float) (6 - i) / 6.0f));
                g.fillRect (1 + i, 1, 1, panelHeight - 2);
                g.fillRect (panelWidth - 2 - i, 1, 1, panelHeight - 2);
                g.fillRect (1, panelHeight - 3 - i, panelWidth - 2, 1);
            }
        });
    }

    // An engraved line: a dark cut with a light lower lip.
    void engraveLine (Canvas& canvas, juce::Point<float> from, juce::Point<float> to)
    {
        canvas.draw ([&] (juce::Graphics& g)
        {
            // Only the longer extent counts, so a slightly slanted line still gets a lip on the
            // proper side: below a mostly horizontal line, to the right of a mostly vertical one.
            const bool horizontal = std::abs (to.y - from.y) < std::abs (to.x - from.x);
            const juce::Point<float> lip = horizontal ? juce::Point<float> (0.0f, 1.0f) : juce::Point<float> (1.0f, 0.0f);
            g.setColour (palette::grooveLight);
            // The lip goes first and the dark cut second, so the cut wins wherever they overlap.
            // Callers pass coordinates ending in .5 across the line: a groove at y = 70.5 fills
            // exactly the unit from 70 to 71 and its lip the one from 71 to 72, without blurred
            // edges.
            g.drawLine ({ from + lip, to + lip }, 1.0f);
            g.setColour (palette::groove.withAlpha (0.85f));
            g.drawLine ({ from, to }, 1.0f);
        });
    }

    void paintScrew (Canvas& canvas, juce::Point<float> centre, float slotAngle)
    {
        juce::Path head;
        head.addEllipse (centre.x - 4.5f, centre.y - 4.5f, 9.0f, 9.0f);
        // The shadow is drawn before the head, which then hides all of it but the rim that sticks
        // out below.
        drawShadow (canvas, head, juce::Colours::black.withAlpha (0.6f), 0.8f, { 0.0f, 0.8f });

        canvas.draw ([&] (juce::Graphics& g)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8a8580), centre.x, centre.y - 4.5f,
                                                     juce::Colour (0xff34312e), centre.x, centre.y + 4.5f, false));
            g.fillPath (head);

            juce::Path cross;
            // Two strokes at right angles make the cross slot. Each reaches 3.2 units either way
            // from the centre, which keeps it inside the 4.5-unit head.
            for (float a : { slotAngle, slotAngle + juce::MathConstants<float>::halfPi })
            {
                const juce::Point<float> d { 3.2f * std::cos (a), 3.2f * std::sin (a) };
                cross.startNewSubPath (centre - d);
                cross.lineTo (centre + d);
            }
            g.setColour (juce::Colour (0xff1a1816));
            g.strokePath (cross, juce::PathStrokeType (1.3f));
        });
    }

    void paintBrand (Canvas& canvas)
    {
        const juce::Point<float> wordmark { 88.0f, 32.0f };
        const auto name = textOutline ("ORVIK", letteringFont (Lettering::bold, 25.0f, 0.28f), wordmark);
        drawShadow (canvas, name, juce::Colours::black.withAlpha (0.8f), 0.8f, { 0.0f, 1.2f });
        canvas.draw ([&] (juce::Graphics& g)
        {
            // The gradient spans 12 units above and below the wordmark's y of 32, so the letters
            // run from slightly brighter at the top to darker at the bottom.
            g.setGradientFill (juce::ColourGradient (palette::legend.brighter (0.15f), 0, 20.0f,
                                                     palette::legend.darker (0.2f), 0, 44.0f, false));
            g.fillPath (name);
            g.setColour (palette::amber);
            g.fillRect (juce::Rectangle<float> (22.0f, 49.0f, 26.0f, 2.0f));
        });
        printLegend (canvas, "KOBU AUDIO", letteringFont (Lettering::bold, 7.5f, 0.35f), { 106.0f, 50.5f }, palette::legendDim);
    }

    // Indexed by column like moduleNames and the layout arrays, so reordering the modules means
    // reordering all of them together. If columnCount grew without a new entry here, the compiler
    // would accept it and leave a null pointer at the end.
    const char* const moduleSubtitles[layout::columnCount] =
        { "DOUBLER", "TEXTURES", "WOW & FLUTTER", "DIFFUSE REVERB", "DRUM SHAPER", "BIT CRUSHER", "SATURATOR" };

    // Titles start 9 units to the right of the column's switch.
    float nameLeft (int column) { return (float) (layout::switchX[column] + layout::switchWidth + 9); }

    float nameRight (int column)
    {
        // Names stop 7 units before the divider. The last column has no divider and no next MIX
        // knob to read, so it ends 14 units before the panel edge instead.
        return column + 1 < layout::columnCount ? columnBoundary (column) - 7.0f : (float) panelWidth - 14.0f;
    }

    // One size for every module name: the largest with which the longest one still fits its column.
    float moduleNameHeight()
    {
        // Starting at 16 makes this the upper limit: short names never enlarge the lettering.
        float height = 16.0f;

        for (int column = 0; column < layout::columnCount; ++column)
        {
            const auto font = letteringFont (Lettering::condensedBold, 16.0f, 0.05f);
            const float width = font.getStringWidthFloat (moduleNames[column]);
            // Width is taken to grow in proportion to height, so one measurement at 16 is enough.
            // A name 80 units wide with 60 units of room gives 16 * 60 / 80 = 12, and the smallest
            // result over all columns is kept.
            height = juce::jmin (height, 16.0f * (nameRight (column) - nameLeft (column)) / width);
        }

        return height;
    }

    void paintModuleTitles (Canvas& canvas)
    {
        const float height = moduleNameHeight();

        for (int column = 0; column < layout::columnCount; ++column)
        {
            const auto nameFont = letteringFont (Lettering::condensedBold, height, 0.05f);
            const auto subtitleFont = letteringFont (Lettering::bold, 7.2f, 0.14f);
            const float left = nameLeft (column);
            // The widths are measured because printLegend is given the middle of the text. Adding
            // half the width to left makes the name and the subtitle start at the same edge
            // although their lengths differ; the subtitle is nudged a further half unit to the
            // right.
            const float nameWidth = nameFont.getStringWidthFloat (moduleNames[column]);
            const float subtitleWidth = subtitleFont.getStringWidthFloat (moduleSubtitles[column]);

            printLegend (canvas, moduleNames[column], nameFont, { left + nameWidth * 0.5f, 103.0f }, palette::legend);
            printLegend (canvas, moduleSubtitles[column], subtitleFont, { left + subtitleWidth * 0.5f + 0.5f, 119.0f }, palette::amber.withAlpha (0.8f));
        }
    }

    juce::Point<float> onDial (juce::Point<float> centre, float angle, float radius)
    {
        // Angle 0 points straight up and positive angles turn clockwise, since y grows downwards.
        // With radius 10, an angle of a quarter turn gives the point 10 units to the right of the
        // centre.
        return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
    }

    // The scale printed around a knob: eleven marks over its sweep.
    void paintScale (Canvas& canvas, juce::Point<float> centre, float knobRadius)
    {
        // Knobs of radius 30 and above get radial lines, smaller ones get dots. paintKnob picks
        // its label size at the same limit, so change both together.
        const bool large = knobRadius >= 30.0f;
        canvas.draw ([&] (juce::Graphics& g)
        {
            for (int k = 0; k <= 10; ++k)
            {
                // Mark 0 falls at minus half the sweep, mark 5 at the top and mark 10 at plus half
                // the sweep. Those three are the major marks, drawn longer or larger and in the
                // brighter legend colour.
                const float angle = layout::knobSweep * ((float) k / 10.0f - 0.5f);
                const bool major = k == 0 || k == 5 || k == 10;
                g.setColour (major ? palette::legend : palette::legendDim);

                if (large)
                {
                    g.drawLine ({ onDial (centre, angle, knobRadius + 5.0f),
                                  onDial (centre, angle, knobRadius + (major ? 12.0f : 9.5f)) }, major ? 1.6f : 1.2f);
                }
                else
                {
                    const auto dot = onDial (centre, angle, knobRadius + 5.0f);
                    const float size = major ? 2.2f : 1.6f;
                    g.fillEllipse (dot.x - size * 0.5f, dot.y - size * 0.5f, size, size);
                }
            }
        });
    }

    void paintKnobShadow (Canvas& canvas, juce::Point<float> centre, float radius)
    {
        // Blur and downward offset both grow with the knob, so large knobs seem to stand higher: a
        // radius of 20 gives 3 units for each.
        juce::Path disc;
        disc.addEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
        drawShadow (canvas, disc, juce::Colours::black.withAlpha (0.65f), radius * 0.1f + 1.0f, { 0.0f, radius * 0.1f + 1.0f });
    }

    // Drawn exactly as the editor draws a knob, so the editor's knob covers this one.
    void drawKnobAtRest (Canvas& canvas, const ControlPictures& pictures, juce::Point<float> centre, int radius)
    {
        // The choice of picture depends on the radius in units, not on the pixel density;
        // picturesForDensity has already made the small picture fine enough.
        const auto& picture = radius < smallKnob::radiusLimit ? pictures.smallKnob : pictures.knob;
        // A knob is 2 * radius + 1 units wide, so it has a middle unit: radius 20 gives 41.
        const float side = (float) (2 * radius + 1);
        canvas.draw ([&] (juce::Graphics& g)
        {
            // The order of the transforms matters: scale the picture to its size in units, shift
            // it by half that size so its middle sits at the origin, then move it to the knob's
            // centre.
            g.drawImageTransformed (picture, juce::AffineTransform::scale (side / (float) picture.getWidth(),
                                                                           side / (float) picture.getHeight())
                                                 .translated (-side * 0.5f, -side * 0.5f)
                                                 .translated (centre));
        });
    }

    void paintKnob (Canvas& canvas, const ControlPictures& pictures, juce::Point<float> centre, int radius,
                    const juce::String& label, float labelY)
    {
        // The shadow falls on the printed scale and the knob then covers the shadow's middle, so
        // scale, shadow and knob have to be painted in this order.
        paintScale (canvas, centre, (float) radius);
        paintKnobShadow (canvas, centre, (float) radius);
        drawKnobAtRest (canvas, pictures, centre, radius);
        printLegend (canvas, label, letteringFont (Lettering::bold, radius >= 30 ? 10.5f : 9.0f, 0.1f),
                     { centre.x, labelY }, palette::legend);
    }

    void paintModuleKnobs (Canvas& canvas, const ControlPictures& pictures)
    {
        for (int column = 0; column < layout::columnCount; ++column)
        {
            const juce::Point<float> mix { (float) layout::mixX[column], (float) layout::mixY };
            paintKnob (canvas, pictures, mix, layout::mixRadius, "MIX", (float) (layout::mixY + layout::mixRadius + 11));

            for (int knob = 0; knob < 4; ++knob)
            {
                // Knobs are numbered left to right, then top to bottom: 0 and 1 are the upper
                // pair, 2 and 3 the lower pair. Knob 2 therefore lands at the lower left, and
                // knobLabels has to list its labels in that order.
                const int x = knob % 2 == 0 ? layout::leftKnobX[column] : layout::rightKnobX[column];
                const int y = knob < 2 ? layout::upperKnobY : layout::lowerKnobY;
                paintKnob (canvas, pictures, { (float) x, (float) y }, layout::knobRadius,
                           knobLabels[column][knob], (float) (y + layout::knobRadius + 11));
            }
        }
    }

    void paintSwitches (Canvas& canvas, const ControlPictures& pictures)
    {
        for (int column = 0; column < layout::columnCount; ++column)
        {
            const juce::Rectangle<float> area ((float) layout::switchX[column], (float) layout::switchY,
                                               (float) layout::switchWidth, (float) layout::switchHeight);
            juce::Path outline;
            // The shadow's shape is one unit smaller than the switch on each side, so the dark
            // outline does not show around the picture's edge except where blur and offset carry
            // it out.
            outline.addRoundedRectangle (area.reduced (1.0f), 4.0f);
            drawShadow (canvas, outline, juce::Colours::black.withAlpha (0.7f), 1.6f, { 0.0f, 2.0f });
            canvas.draw ([&] (juce::Graphics& g)
            {
                g.drawImage (pictures.switchOff, area, juce::RectanglePlacement::stretchToFit);
            });
        }
    }

    void paintColumnDividers (Canvas& canvas)
    {
        for (int column = 0; column + 1 < layout::columnCount; ++column)
        {
            // Rounding before adding 0.5 puts the one-unit line on a whole unit. A boundary at
            // 163.5 becomes 164.5, which fills the unit from 164 to 165.
            const float x = std::round (columnBoundary (column)) + 0.5f;
            engraveLine (canvas, { x, dividerTop }, { x, dividerBottom });
        }
    }

    void paintToggle (Canvas& canvas, const ControlPictures& pictures)
    {
        const auto font = letteringFont (Lettering::bold, 9.0f, 0.12f);
        const float y = layout::toggleArea.getCentreY();
        // The legends have fixed x positions while the toggle follows layout::toggleArea, so
        // moving the toggle means moving these too. They must stay out of layout::toggleEraser, or
        // findSpoiledEraser reports them.
        printLegend (canvas, "MONO", font, { 508.0f, y }, palette::legend);
        printLegend (canvas, "STEREO", font, { 628.0f, y }, palette::legend);

        canvas.draw ([&] (juce::Graphics& g)
        {
            // Unlike the switches, this picture keeps its proportions and is centred in its area
            // instead of being stretched to fill it.
            g.drawImage (pictures.toggleStereo, layout::toggleArea, juce::RectanglePlacement::centred);
        });
    }

    // The preset bar at rest; the editor always paints plain surface and its live bar over it.
    void paintPresetBarAtRest (Canvas& canvas)
    {
        const auto bar = layout::presetBar.toFloat();
        canvas.draw ([&] (juce::Graphics& g)
        {
            g.setColour (palette::screen);
            g.fillRoundedRectangle (bar, 5.0f);
            g.setColour (juce::Colours::white.withAlpha (0.08f));
            // Moving the one-unit outline in by half a unit keeps its whole thickness inside the
            // bar.
            g.drawRoundedRectangle (bar.reduced (0.5f), 5.0f, 1.0f);

            juce::Path arrows;
            const float cy = bar.getCentreY();
            // Two open chevrons share one path. The left one has its tip at 20 units from the
            // bar's left edge and the right one at 276; the second startNewSubPath keeps the
            // stroke from joining them across the bar.
            arrows.startNewSubPath (bar.getX() + 23.0f, cy - 7.0f);
            arrows.lineTo (bar.getX() + 20.0f, cy);
            arrows.lineTo (bar.getX() + 23.0f, cy + 7.0f);
            arrows.startNewSubPath (bar.getX() + 273.0f, cy - 7.0f);
            arrows.lineTo (bar.getX() + 276.0f, cy);
            arrows.lineTo (bar.getX() + 273.0f, cy + 7.0f);
            g.setColour (juce::Colour (0xff4a1a1e));
            g.strokePath (arrows, juce::PathStrokeType (1.8f));
        });
    }

    void drawFrame (Canvas& canvas, const juce::Image& strip, int frameCount, int frame, juce::Rectangle<float> target)
    {
        // Frames are stacked from top to bottom, so frameCount must be the number the strip was
        // painted with, or the cuts fall in the wrong rows. A strip 2508 pixels high with 11
        // frames has frames of 228 pixels, and frame 2 starts at row 456.
        const int frameHeight = strip.getHeight() / frameCount;
        canvas.draw ([&] (juce::Graphics& g)
        {
            g.drawImage (strip.getClippedImage ({ 0, frame * frameHeight, strip.getWidth(), frameHeight }),
                         target, juce::RectanglePlacement::stretchToFit);
        });
    }

    void paintActivityRow (Canvas& canvas, const ControlPictures& pictures)
    {
        // Frame 0 is the look with MIX at 0. The counts of the five icons repeat those used in
        // IconArt.cpp: 11 for duovox and drifter, 10 for the other three.
        drawFrame (canvas, pictures.duovoxIcon, 11, 0, layout::duovoxIcon.toFloat());
        drawFrame (canvas, pictures.drifterIcon, 11, 0, layout::drifterIcon.toFloat());
        drawFrame (canvas, pictures.foggoIcon, 10, 0, layout::foggoIcon.toFloat());
        drawFrame (canvas, pictures.bitgnawIcon, 10, 0, layout::bitgnawIcon.toFloat());
        // This icon is placed by its centre, so the 42 is half of the 84-unit width, the same
        // width that paintBlazzerIcon designs its frames for.
        drawFrame (canvas, pictures.blazzerIcon, 10, 0, { (float) (layout::blazzerIconCentreX - 42), (float) layout::blazzerIconY,
                                                          84.0f, (float) layout::blazzerIconHeight });
        drawFrame (canvas, pictures.textureStrip, 10, 0, layout::textureSelector.toFloat());
        drawFrame (canvas, pictures.shaperStrip, 5, 0, layout::shaperSelector.toFloat());

        const auto font = letteringFont (Lettering::bold, 8.0f, 0.16f);
        printLegend (canvas, "TEXTURE", font, { (float) layout::textureSelector.getCentreX(), 442.0f }, palette::legendDim);
        printLegend (canvas, "SHAPER", font, { (float) layout::shaperSelector.getCentreX(), 442.0f }, palette::legendDim);
    }

    void paintMasterSection (Canvas& canvas, const ControlPictures& pictures)
    {
        // Master knobs go through the same paintKnob as the module knobs, so they get the same
        // scale, shadow and legend; only the label sits one unit lower.
        for (auto& knob : layout::masterKnobs)
            paintKnob (canvas, pictures, { (float) knob.x, (float) layout::masterKnobY }, layout::masterKnobRadius,
                       knob.label, (float) (layout::masterKnobY + layout::masterKnobRadius + 12));

        // These separators stand at fixed positions between the master knobs and do not follow
        // layout::masterKnobs if the knobs are moved.
        for (float x : { 140.5f, 261.5f })
            engraveLine (canvas, { x, 532.0f }, { x, 586.0f });
    }

    // A perforated vent between the master section and the scope, staggered like a speaker grille.
    void paintGrille (Canvas& canvas)
    {
        juce::Path holes;
        constexpr int rows = 3, columns = 27;
        constexpr float pitch = 12.0f, radius = 1.8f, centreX = 584.0f, topY = 540.0f;

        for (int row = 0; row < rows; ++row)
        {
            // The odd row is shifted by half a pitch and has one hole fewer, which keeps it
            // centred. Even rows run from 584 - 156 = 428 to 740, the odd row from 434 to 734.
            const float stagger = row % 2 == 0 ? 0.0f : 0.5f * pitch;
            const int count = row % 2 == 0 ? columns : columns - 1;
            const float left = centreX - 0.5f * (float) (columns - 1) * pitch + stagger;

            for (int i = 0; i < count; ++i)
                holes.addEllipse (left + pitch * (float) i - radius, topY + 9.0f * (float) row - radius, 2.0f * radius, 2.0f * radius);
        }

        // A faint white shadow set 0.9 units lower leaves a light crescent under each hole once
        // the dark fill is on top, which makes the holes look punched in.
        drawShadow (canvas, holes, juce::Colours::white.withAlpha (0.10f), 0.3f, { 0.0f, 0.9f });
        canvas.draw ([&] (juce::Graphics& g)
        {
            g.setColour (juce::Colour (0xff0a0908));
            g.fillPath (holes);
        });
        printLegend (canvas, "STEREO CHARACTER PROCESSOR", letteringFont (Lettering::bold, 7.5f, 0.32f),
                     { centreX, 578.0f }, palette::legendDim);
    }

    void paintScopeBezel (Canvas& canvas)
    {
        const auto screen = layout::scopeScreen.toFloat();
        // Three nested shapes are painted from the outside in: the bezel 7 units beyond the
        // screen, the well 2.5 units beyond it, then the screen itself. Each covers the middle of
        // the one before.
        const auto outer = screen.expanded (7.0f);
        juce::Path bezel;
        bezel.addRoundedRectangle (outer, 11.0f);
        drawShadow (canvas, bezel, juce::Colours::black.withAlpha (0.7f), 1.8f, { 0.0f, 2.0f });

        canvas.draw ([&] (juce::Graphics& g)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a4440), 0, outer.getY(),
                                                     juce::Colour (0xff1a1715), 0, outer.getBottom(), false));
            g.fillPath (bezel);
            g.setColour (juce::Colours::white.withAlpha (0.12f));
            g.drawRoundedRectangle (outer.reduced (0.5f), 10.5f, 0.8f);

            const auto well = screen.expanded (2.5f);
            // This gradient runs the opposite way to the bezel's, dark at the top and lighter at
            // the bottom, so the well looks sunken where the frame looks raised.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff050404), 0, well.getY(),
                                                     juce::Colour (0xff2a2522), 0, well.getBottom(), false));
            g.fillRoundedRectangle (well, 9.0f);
            g.setColour (juce::Colour (0xff160b0d));
            g.fillRoundedRectangle (screen, 7.5f);
        });
    }

    // Small knobs come from a small picture that is not enlarged at this density: like the editor, a
    // whole multiple of the 96-pixel one, softened in proportion, so they look as they do at 1x.
    ControlPictures picturesForDensity (const ControlPictures& pictures, int pixelsPerUnit)
    {
        // Working on a copy leaves the caller's pictures as they were; only the copy's smallKnob
        // is ever replaced.
        auto chosen = pictures;
        const int smallSize = pictures.smallKnob.getWidth();
        // The widest of the two knob kinds in pixels decides for both. With a radius of 20 it is
        // 41 * 2 = 82 at density 2, which a 96-pixel picture covers, and 123 at density 3, which
        // it does not. The division below rounds up, (123 + 95) / 96 = 2, so the new picture is
        // never smaller than needed.
        const int largestSmallKnob = (2 * juce::jmax (layout::knobRadius, layout::masterKnobRadius) + 1) * pixelsPerUnit;

        if (largestSmallKnob > smallSize)
            chosen.smallKnob = smallKnob::make (pictures.knob, (largestSmallKnob + smallSize - 1) / smallSize);

        return chosen;
    }
}

juce::Image paintBackground (const ControlPictures& controls, int pixelsPerUnit)
{
    const auto pictures = picturesForDensity (controls, pixelsPerUnit);
    // Painters work in units and the canvas scales them to pixels. The image is plain RGB without
    // alpha, since the panel is opaque.
    Canvas canvas (panelWidth * pixelsPerUnit, panelHeight * pixelsPerUnit,
                   (float) pixelsPerUnit, (float) pixelsPerUnit, juce::Image::RGB);
    paintPanelSurface (canvas);
    paintPanelEdges (canvas);

    // From here on, painters that add a legend, shadow or shape also limit where plain surface
    // remains. After moving anything, run findSpoiledEraser on the result.
    paintBrand (canvas);
    engraveLine (canvas, { 10.0f, (float) headerGrooveY + 0.5f }, { (float) panelWidth - 10.0f, (float) headerGrooveY + 0.5f });
    engraveLine (canvas, { 10.0f, (float) footerGrooveY + 0.5f }, { (float) panelWidth - 10.0f, (float) footerGrooveY + 0.5f });
    paintToggle (canvas, pictures);
    paintPresetBarAtRest (canvas);

    paintColumnDividers (canvas);
    paintModuleTitles (canvas);
    paintModuleKnobs (canvas, pictures);
    paintSwitches (canvas, pictures);
    paintActivityRow (canvas, pictures);

    paintMasterSection (canvas, pictures);
    paintGrille (canvas);
    paintScopeBezel (canvas);

    // The screws sit 12 units in from each corner. The slot angle is derived from the position, so
    // the four differ from one another yet come out the same on every run.
    for (auto corner : { juce::Point<float> (12.0f, 12.0f), juce::Point<float> (1140.0f, 12.0f),
                         juce::Point<float> (12.0f, 588.0f), juce::Point<float> (1140.0f, 588.0f) })
        paintScrew (canvas, corner, 0.4f + 0.013f * corner.x + 0.02f * corner.y);

    return canvas.image;
}

// Returns the name and pixel position of the first spot where an eraser area is no longer plain
// surface, or an empty string if there is none. The position is in pixels, so divide by
// pixelsPerUnit to find it in the layout.
juce::String findSpoiledEraser (const juce::Image& background, int pixelsPerUnit)
{
    const std::pair<const char*, juce::Rectangle<int>> erasers[] = {
        { "preset bar eraser", layout::presetBarEraser },
        { "toggle eraser", layout::toggleEraser },
        { "icon and selector eraser", layout::iconEraser } };

    for (auto& [name, units] : erasers)
    {
        // Scales both position and size from units to pixels, to match the coordinates
        // surfaceColour was called with while painting.
        const auto area = units * pixelsPerUnit;

        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto painted = background.getPixelAt (x, y), plain = surfaceColour (x, y, pixelsPerUnit);
                const int difference = std::abs (painted.getRed() - plain.getRed())
                                     + std::abs (painted.getGreen() - plain.getGreen())
                                     + std::abs (painted.getBlue() - plain.getBlue());
                // The sum allows one level of difference in each channel, 1 + 1 + 1 = 3, so a
                // barely visible shadow tail passes, while 2 + 2 + 0 = 4 is reported.
                if (difference > 3)
                    return juce::String (name) + " at (" + juce::String (x) + ", " + juce::String (y) + ")";
            }
        }
    }

    return {};
}
