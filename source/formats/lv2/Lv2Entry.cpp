// The LV2 module's two entry points: the plug-in and its editor.

#include "Lv2Plugin.h"
#include "Lv2Ui.h"

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index == 0 ? &Lv2Instance::descriptor() : nullptr;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    return index == 0 ? &orvik_lv2::uiDescriptor() : nullptr;
}
