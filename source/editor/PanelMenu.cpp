/*
 * Builds the popup menu and turns the id of a picked item back into a choice. The two functions
 * share only the numbering of the ids, so a change to it in one must be matched in the other.
 */
#include "editor/PanelMenu.h"

#include "editor/EditorSettings.h"

namespace panelMenu
{
    juce::PopupMenu create (int zoomPercent, Quality quality)
    {
        juce::PopupMenu menu;
        for (size_t k = 0; k < editorSettings::zoomPercents.size(); ++k)
        {
            const int percent = editorSettings::zoomPercents[k];
            menu.addItem (static_cast<int> (k) + 1, "Zoom " + juce::String (percent) + " %", true, percent == zoomPercent);
        }

        menu.addSeparator();
        for (int index = 0; index < qualityCount; ++index)
        {
            const auto item = static_cast<Quality> (index);
            menu.addItem (firstQualityItem + index, qualityName (item), true, item == quality);
        }

        menu.addSeparator();
        menu.addItem (userGuideItem, juce::String (juce::CharPointer_UTF8 ("User Guide\xe2\x80\xa6")));
        return menu;
    }

    Choice chosen (int itemId)
    {
        Choice choice;
        // Subtracting 1 undoes the offset that keeps id 0 free for a dismissed menu: id 3 gives
        // zoomPercents[2]. Likewise id 102 gives the Quality with value 1.
        if (itemId >= 1 && itemId <= static_cast<int> (editorSettings::zoomPercents.size()))
            choice.zoomPercent = editorSettings::zoomPercents[(size_t) itemId - 1];
        else if (itemId >= firstQualityItem && itemId < firstQualityItem + qualityCount)
            choice.quality = static_cast<Quality> (itemId - firstQualityItem);
        else if (itemId == userGuideItem)
            choice.userGuide = true;
        return choice;
    }
}
