#pragma once

#include <cstdint>
#include <string>

// A CLAP host keeps each parameter's 32-bit id in its projects and automation, so the id must never change: it is
// the 32-bit FNV-1a hash of the parameter's identifier ("DUOVOX MIX") in UTF-8. A test checks that no two of the
// plug-in's identifiers share a hash and that none is the ABI's invalid id.
inline uint32_t clapParameterId (const std::string& identifier)
{
    uint32_t hash = 2166136261u;
    for (const auto c : identifier)
    {
        hash ^= static_cast<uint8_t> (c);
        hash *= 16777619u;
    }
    return hash;
}

// The host's bypass has the identifier JUCE's VST3 wrapper gives its own bypass parameter.
inline constexpr const char* clapBypassIdentifier = "byps";
