#include "processor/Orvik.h"

void Orvik::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock lock (stateLock);
    auto tree = parameters.copyState();
    tree.setProperty ("preset", currentPresetName, nullptr);
    tree.setProperty ("active", activeSlot, nullptr);
    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void Orvik::setStateInformation (const void*, int)
{
}
