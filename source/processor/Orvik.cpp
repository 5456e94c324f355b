#include "processor/Orvik.h"

#include "editor/EmbeddedPictures.h"
#include "editor/Panel.h"

namespace
{
    thread_local Orvik* lastConstructed = nullptr;
}

Orvik* Orvik::lastConstructedOnThisThread() noexcept
{
    return lastConstructed;
}

Orvik::Orvik()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "ORVIK", createParameterLayout())
{
    for (auto& slot : scopeBuffer)
        slot.store (0.0f, std::memory_order_relaxed);

    rawParameterValues.reserve (ParameterIndex::count);
    for (auto* parameter : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            rawParameterValues.push_back (parameters.getRawParameterValue (withId->getParameterID()));

    jassert (rawParameterValues.size() == ParameterIndex::count);
    for (auto* parameter : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            parameters.addParameterListener (withId->getParameterID(), &parameterChange);
    lastConstructed = this;

    // In a host an editor may open any moment now: its pictures are decoded in the background meanwhile.
    if (wrapperType != wrapperType_Undefined)
        startDecodingEmbeddedPictures();
}

Orvik::~Orvik()
{
    for (auto* parameter : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            parameters.removeParameterListener (withId->getParameterID(), &parameterChange);
    if (lastConstructed == this)
        lastConstructed = nullptr;
    finishDecodingEmbeddedPictures();
}

bool Orvik::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    return (input == juce::AudioChannelSet::mono() || input == juce::AudioChannelSet::stereo())
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void Orvik::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (getTotalNumInputChannels() == 1 && buffer.getNumChannels() > 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());

    // In HQ the host has been told of the latency, so the bypassed signal waits as long: switching the bypass
    // moves nothing in time. The delay is FX AMOUNT's dry one, which then carries on seamlessly.
    if (highQualityInUse && buffer.getNumChannels() > 0)
    {
        masterDryLeft.process (buffer.getWritePointer (0), buffer.getNumSamples());
        if (buffer.getNumChannels() > 1)
            masterDryRight.process (buffer.getWritePointer (1), buffer.getNumSamples());
    }
}

void Orvik::setQuality (Quality newQuality)
{
    quality.store (newQuality, std::memory_order_relaxed);
    setLatencySamples (latencyFor (isNonRealtime()));
}

juce::File Orvik::presetFolderLocation()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("KOBU Audio/ORVIK/Presets");
}

juce::AudioProcessorEditor* Orvik::createEditor()
{
    return new Panel (*this, presetFolderLocation());
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Orvik();
}
