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

// Without an X display to open (DISPLAY unset, or naming no server) the app says so in one line and fails,
// rather than crashing in JUCE's window code.
TEST (Standalone, WithoutADisplayExplainsAndFails)
{
    const struct
    {
        const char* display;   // nullptr: unset
        const char* expected;
    } cases[] { { nullptr, "no X display: set DISPLAY to a running X server to start KOBU Orvik\n" },
                { ":987", "no X display: cannot open DISPLAY \":987\"; set DISPLAY to a running X server to start KOBU Orvik\n" } };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.display != nullptr ? testCase.display : "unset");
        juce::StringArray command { "env", "-u", "DISPLAY" };
        if (testCase.display != nullptr)
            command.add (juce::String ("DISPLAY=") + testCase.display);
        command.add (ORVIK_STANDALONE);

        juce::ChildProcess app;
        ASSERT_TRUE (app.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        const auto output = app.readAllProcessOutput();
        ASSERT_TRUE (app.waitForProcessToFinish (10000));
        EXPECT_EQ (app.getExitCode(), 1u);
        EXPECT_EQ (output, testCase.expected);
    }
}
#endif
