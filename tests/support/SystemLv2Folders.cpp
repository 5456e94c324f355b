#include <juce_core/juce_core.h>

#include "SystemLv2Folders.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <string>

namespace
{
    std::atomic<bool> hidden { false };

    std::string withoutTrailingSlashes (std::string path)
    {
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    }

    bool isSystemLv2Folder (const char* path)
    {
        const auto folder = withoutTrailingSlashes (path);
        for (const char* system : { "/usr/lib/lv2", "/usr/local/lib/lv2", "/usr/lib64/lv2", "/usr/local/lib64/lv2" })
            if (folder == system)
                return true;
        const char* home = std::getenv ("HOME");
        return home != nullptr && folder == withoutTrailingSlashes (home) + "/.lv2";
    }
}

// Every directory listing of the process passes through here: the LV2 world lists each folder of its path
// with opendir. Only the standard LV2 folders are refused, and only while they are hidden.
extern "C" DIR* opendir (const char* path)
{
    using OpenDirectory = DIR* (*) (const char*);
    static const auto systemOpendir = reinterpret_cast<OpenDirectory> (dlsym (RTLD_NEXT, "opendir"));

    if (hidden.load() && path != nullptr && isSystemLv2Folder (path))
    {
        errno = ENOENT;
        return nullptr;
    }
    return systemOpendir (path);
}

namespace orvik_test
{
    HiddenSystemLv2Folders::HiddenSystemLv2Folders() { hidden = true; }
    HiddenSystemLv2Folders::~HiddenSystemLv2Folders() { hidden = false; }

    juce::StringArray loadedLv2ModuleFiles()
    {
        juce::StringArray files;
        for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/self/maps").loadFileAsString()))
            if (line.contains ("/KOBU Orvik.lv2/") && line.endsWith (".so"))
                files.addIfNotAlreadyThere (line.fromFirstOccurrenceOf ("/", true, false));
        return files;
    }
}
