#include "processor/Orvik.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetDocument.h"
#include "processor/NumberText.h"

namespace
{
    const juce::Identifier presetProperty { "preset" };
    const juce::Identifier activeProperty { "active" };
    const juce::Identifier otherSlotType { "Other" };
    const juce::Identifier qualityProperty { "quality" };
    const juce::Identifier contentProperty { "content" };
    const juce::String presetContent { "preset" };

    // A state saved before the setting existed has none and reads as Standard; anything unknown does too,
    // with a note in the log, and the rest of the state restores as usual.
    Quality restoredQuality (const juce::ValueTree& tree)
    {
        if (! tree.hasProperty (qualityProperty))
            return Quality::standard;
        const auto text = tree[qualityProperty].toString();
        if (const auto quality = qualityFromStateText (text))
            return *quality;
        juce::Logger::writeToLog ("ORVIK: the saved quality setting \"" + text.substring (0, 64)
                                  + "\" is unknown; using Standard.");
        return Quality::standard;
    }

    // Factory names keep their colon; every other name is cleaned the way a file name is.
    juce::String restoredPresetName (const juce::String& name)
    {
        if (findFactoryPreset (name) != nullptr)
            return name;
        return juce::File::createLegalFileName (name);
    }

    // Anything but a number reads as 0; a number is clamped to the two slots, however large.
    int restoredActiveSlot (const juce::var& active)
    {
        double number = 0.0;
        return readWholeNumber (active.toString(), number) && number >= 1.0 ? 1 : 0;
    }

    // A block carries at most one "Other" child, the inactive slot, so that a restore finds that slot
    // first and not an "Other" that a loaded document brought into the parameter state.
    void removeOtherSlotChildren (juce::ValueTree& tree)
    {
        for (auto other = tree.getChildWithName (otherSlotType); other.isValid(); other = tree.getChildWithName (otherSlotType))
            tree.removeChild (other, nullptr);
    }
}

void Orvik::getPresetStateInformation (juce::MemoryBlock& destData)
{
    juce::MemoryBlock whole;
    getStateInformation (whole);
    if (auto xml = parseStateBlock (whole.getData(), (int) whole.getSize()))
    {
        for (const auto* property : { "quality", "active" })
            xml->removeAttribute (property);
        xml->deleteAllChildElementsWithTagName (otherSlotType.toString());
        xml->setAttribute (contentProperty, presetContent);
        copyXmlToBinary (*xml, destData);
    }
}

void Orvik::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock lock (stateLock);

    auto tree = parameters.copyState();
    tree.setProperty (presetProperty, currentPresetName, nullptr);
    tree.setProperty (activeProperty, activeSlot, nullptr);
    tree.setProperty (qualityProperty, qualityStateText (getQuality()), nullptr);
    removeOtherSlotChildren (tree);

    if (const auto& inactive = compareSlots[(size_t) (1 - activeSlot)]; inactive.isValid())
    {
        juce::ValueTree other (otherSlotType);
        other.appendChild (inactive.createCopy(), nullptr);
        tree.appendChild (other, nullptr);
    }

    if (const auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void Orvik::setStateInformation (const void* data, int sizeInBytes)
{
    const juce::ScopedLock lock (stateLock);

    if (data == nullptr || sizeInBytes <= 0 || containsDocumentTypeDeclaration (data, (size_t) sizeInBytes))
        return;

    const auto xml = parseStateBlock (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName ("ORVIK"))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    // A preset file a host loads (the VST3 preset files carry content="preset") sets what the preset menu sets,
    // the parameters and the preset's name, and leaves the project's quality and compare slots.
    if (tree[contentProperty].toString() == presetContent)
    {
        currentPresetName = restoredPresetName (tree.getProperty (presetProperty, initPresetName).toString());
        for (const auto& property : { contentProperty, qualityProperty, activeProperty })
            tree.removeProperty (property, nullptr);
        removeOtherSlotChildren (tree);
        replaceParameterState (parameters, tree);
        return;
    }

    activeSlot = restoredActiveSlot (tree[activeProperty]);
    currentPresetName = restoredPresetName (tree.getProperty (presetProperty, initPresetName).toString());
    compareSlots[(size_t) (1 - activeSlot)] = tree.getChildWithName (otherSlotType).getChild (0).createCopy();

    const auto restored = restoredQuality (tree);
    tree.removeProperty (qualityProperty, nullptr);
    removeOtherSlotChildren (tree);
    replaceParameterState (parameters, tree);
    setQuality (restored);
}
