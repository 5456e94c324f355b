#include <juce_audio_devices/juce_audio_devices.h>
#include <gtest/gtest.h>

// The Standalone is built from the same library as these tests, so its audio settings offer what this
// device manager offers.
TEST (Standalone, OffersJackNextToAlsa)
{
    juce::AudioDeviceManager devices;
    juce::StringArray names;
    for (auto* type : devices.getAvailableDeviceTypes())
        names.add (type->getTypeName());

    EXPECT_TRUE (names.contains ("ALSA")) << names.joinIntoString (", ").toStdString();
    EXPECT_TRUE (names.contains ("JACK")) << names.joinIntoString (", ").toStdString();
}

#if defined (ORVIK_STANDALONE)
// Started on a machine with no sound card and no JACK server, the app comes up and stays up.
TEST (Standalone, StartsWithoutAnyAudioDevice)
{
    const auto home = juce::File::createTempFile ("home");
    ASSERT_TRUE (home.createDirectory());

    juce::ChildProcess app;
    ASSERT_TRUE (app.start (juce::StringArray { "env", "HOME=" + home.getFullPathName(), ORVIK_STANDALONE }, 0));
    juce::Thread::sleep (3000);
    EXPECT_TRUE (app.isRunning());
    app.kill();
    home.deleteRecursively();
}
#endif
