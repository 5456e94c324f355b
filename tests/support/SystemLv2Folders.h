#pragma once

#include <juce_core/juce_core.h>

namespace orvik_test
{
    // While one of these lives, the standard LV2 folders (~/.lv2, /usr/lib/lv2, /usr/local/lib/lv2 and their
    // lib64 forms) read as missing in this process. JUCE's LV2 hosting loads them before any folder it is
    // given, and the first bundle an LV2 world finds for a URI wins, so an installed copy of the plug-in
    // would otherwise stand in for the bundle of the build tree.
    struct HiddenSystemLv2Folders
    {
        HiddenSystemLv2Folders();
        ~HiddenSystemLv2Folders();
        HiddenSystemLv2Folders (const HiddenSystemLv2Folders&) = delete;
        HiddenSystemLv2Folders& operator= (const HiddenSystemLv2Folders&) = delete;
    };

    // The shared objects of any "KOBU Orvik.lv2" bundle that are mapped into this process.
    juce::StringArray loadedLv2ModuleFiles();
}
