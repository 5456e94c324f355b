#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
    // JUCE's own loop step: delivers one pending message, or returns false when there is none.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace orvik_test
{
    // Delivers messages for a while, or until done() holds, as a host's message loop does.
    template <typename Done>
    bool pumpMessagesUntil (Done&& done, int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (! done() && juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (5);
        return done();
    }

    inline void pumpMessages (int milliseconds)
    {
        pumpMessagesUntil ([] { return false; }, milliseconds);
    }
}
