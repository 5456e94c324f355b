#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

#include "processor/Quality.h"

// The menu a right-click on the panel's background opens: the editor's zoom, which belongs to the user, then,
// after a separator, the quality setting, which belongs to the project, and after another the user guide.
namespace panelMenu
{
    // Item ids: the zooms are 1 upwards in the order of editorSettings::zoomPercents, the quality settings
    // firstQualityItem upwards in the order of Quality, then userGuideItem. 0 is a menu dismissed without a choice.
    constexpr int firstQualityItem = 101;
    constexpr int userGuideItem = 201;

    // The menu with the present zoom and quality ticked.
    juce::PopupMenu create (int zoomPercent, Quality quality);

    // What an item chooses: a zoom, a quality setting, the user guide, or none of them (a dismissed menu, an id
    // the menu never holds).
    struct Choice
    {
        std::optional<int> zoomPercent;
        std::optional<Quality> quality;
        bool userGuide = false;
    };
    Choice chosen (int itemId);
}
