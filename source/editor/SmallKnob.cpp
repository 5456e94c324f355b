/*
 * Scales the knob picture to a square of 96 pixels times multiple, then blurs that into a new
 * transparent image.
 */
#include "editor/SmallKnob.h"

namespace smallKnob
{
    juce::Image make (const juce::Image& knob, int multiple)
    {
        if (! knob.isValid())
            return {};

        constexpr int blurKernelSize = 7;
        constexpr float blurRadius = 1.25f;

        const int side = size * multiple;
        auto resampled = knob.rescaled (side, side, juce::Graphics::highResamplingQuality).convertedToFormat (juce::Image::ARGB);
        juce::Image blurred (juce::Image::ARGB, side, side, true);

        // The size stays odd so the kernel has a centre pixel: 7 for multiple 1, 13 for multiple
        // 2.
        juce::ImageConvolutionKernel kernel ((blurKernelSize - 1) * multiple + 1);
        kernel.createGaussianBlur (blurRadius * static_cast<float> (multiple));
        kernel.applyToImage (blurred, resampled, blurred.getBounds());
        return blurred;
    }
}
