#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE needs its message manager for parameters, hosting and painting; one for the whole run.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
