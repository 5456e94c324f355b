#include "editor/EmbeddedPictures.h"
#include "processor/Orvik.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// The editor's pictures are decoded once per process and shared: every editor gets the same pixels as a
// decoding of its own would give, without decoding them again. The denser backgrounds (114, 115) are
// decoded when first asked for, and shared the same way.
TEST (SharedPictures, EveryPictureOnceAndExactlyAsDecodedAlone)
{
    for (int identifier = 101; identifier <= 115; ++identifier)
    {
        SCOPED_TRACE (identifier);
        const auto shared = sharedEmbeddedPicture (identifier);
        const auto own = loadEmbeddedPicture (identifier);
        ASSERT_TRUE (shared.isValid());
        ASSERT_EQ (shared.getBounds(), own.getBounds());
        EXPECT_EQ (shared.getPixelData(), sharedEmbeddedPicture (identifier).getPixelData()) << "decoded again";

        const juce::Image::BitmapData a (shared, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (own, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < a.height; ++y)
            ASSERT_EQ (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) (a.width * a.pixelStride)), 0) << "row " << y;
    }

    EXPECT_FALSE (sharedEmbeddedPicture (100).isValid());
    EXPECT_FALSE (sharedEmbeddedPicture (116).isValid());
}

// A host creates the processor well before it opens the editor: the pictures are decoded meanwhile, without
// an editor asking, and ready when it opens.
TEST (SharedPictures, AProcessorAHostCreatesDecodesThemInTheBackground)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto processor = std::make_unique<Orvik>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    // Its going waits for the decoding to end: no thread of the plug-in outlives it.
    processor.reset();
    EXPECT_TRUE (embeddedPicturesAreDecoded());
}
