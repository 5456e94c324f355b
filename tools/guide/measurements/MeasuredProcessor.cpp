#include "MeasuredProcessor.h"

#include <stdexcept>

Settings moduleFullyOn (int module)
{
    const juce::String name (moduleNames[module]);
    return { { name + " ON", 1.0f }, { name + " MIX", 100.0f } };
}

MeasuredProcessor::MeasuredProcessor (const Settings& settings)
{
    for (int module = 0; module < moduleCount; ++module)
        set (juce::String (moduleNames[module]) + " ON", 0.0f);
    set ("FX AMOUNT", 100.0f);
    set ("TONUS", 0.0f);
    set ("OUTPUT", 0.0f);
    set ("MONO", 0.0f);
    for (const auto& [id, value] : settings)
        set (id, value);

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

void MeasuredProcessor::set (const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    if (parameter == nullptr)
        throw std::invalid_argument ("the plug-in has no parameter \"" + id.toStdString() + "\"");
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

StereoSignal MeasuredProcessor::process (const std::vector<float>& input)
{
    StereoSignal output { std::vector<float> (input.size()), std::vector<float> (input.size()) };
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    const int total = static_cast<int> (input.size());
    for (int start = 0; start < total; start += blockSize)
    {
        const int length = std::min (blockSize, total - start);
        block.setSize (2, length, false, false, true);
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, input.data() + start, length);
        processor.processBlock (block, midi);
        for (int n = 0; n < length; ++n)
            if (! std::isfinite (block.getSample (0, n)) || ! std::isfinite (block.getSample (1, n)))
                throw std::runtime_error ("the processor gave a sample that is not finite");
        std::copy_n (block.getReadPointer (0), length, output.left.begin() + start);
        std::copy_n (block.getReadPointer (1), length, output.right.begin() + start);
    }
    return output;
}

StereoSignal measure (const Settings& settings, const std::vector<float>& input)
{
    MeasuredProcessor processor (settings);
    return processor.process (input);
}
