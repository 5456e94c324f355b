// The CLAP module's entry point: the exported clap_entry, with its plug-in factory of one plug-in and the
// preset-discovery factory of its factory presets.

#include "ClapPlugin.h"
#include "ClapPresetDiscovery.h"

#include <cstring>
#include <mutex>

namespace
{
    std::mutex initLock;
    int initCount = 0;

    bool isInitialised()
    {
        const std::lock_guard<std::mutex> lock (initLock);
        return initCount > 0;
    }

    // A host may call init more than once (a wrapper loading the module beside it); each init that returned
    // true has its deinit, and the module is initialised while any is outstanding.
    bool ORVIK_CLAP_CALL entryInit (const char*)
    {
        const std::lock_guard<std::mutex> lock (initLock);
        ++initCount;
        return true;
    }

    void ORVIK_CLAP_CALL entryDeinit()
    {
        const std::lock_guard<std::mutex> lock (initLock);
        if (initCount > 0)
            --initCount;
    }

    uint32_t ORVIK_CLAP_CALL pluginCount (const clap_plugin_factory_t*)
    {
        return 1;
    }

    const clap_plugin_descriptor_t* ORVIK_CLAP_CALL pluginDescriptor (const clap_plugin_factory_t*, uint32_t index)
    {
        return index == 0 ? &orvik_clap::descriptor : nullptr;
    }

    const clap_plugin_t* ORVIK_CLAP_CALL createPlugin (const clap_plugin_factory_t*, const clap_host_t* host, const char* id)
    {
        if (! isInitialised() || host == nullptr || id == nullptr || std::strcmp (id, orvik_clap::descriptor.id) != 0
            || ! clapVersionIsCompatible (host->clap_version))
            return nullptr;
        return orvik_clap::create (host);
    }

    const clap_plugin_factory_t factory { pluginCount, pluginDescriptor, createPlugin };

    const void* ORVIK_CLAP_CALL getFactory (const char* factoryId)
    {
        if (factoryId == nullptr || ! isInitialised())
            return nullptr;
        if (std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) == 0)
            return &factory;
        if (std::strcmp (factoryId, CLAP_PRESET_DISCOVERY_FACTORY_ID) == 0
            || std::strcmp (factoryId, CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT) == 0)
            return &clap_presets::discoveryFactory;
        return nullptr;
    }
}

extern "C"
{
#if defined (_WIN32)
    __declspec (dllexport)
#else
    __attribute__ ((visibility ("default")))
#endif
    extern const clap_plugin_entry_t clap_entry;

    const clap_plugin_entry_t clap_entry { orvikClapVersion, entryInit, entryDeinit, getFactory };
}
