#include "HostEventLoop.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <vector>

#if JUCE_LINUX
 #include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace juce
{
    // Defined in JUCE's Linux messaging; JUCE's plug-in clients declare it the same way.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace host_event_loop
{
    namespace
    {
        struct Provider
        {
            const void* instance;
            DescriptorWatcher watcher;
        };

        class Descriptors final : private juce::LinuxEventLoopInternal::Listener
        {
        public:
            void add (Provider provider)
            {
                if (providers.empty())
                    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
                providers.push_back (provider);
                reattach();
            }

            void remove (const void* instance)
            {
                const auto found = std::find_if (providers.begin(), providers.end(),
                                                 [instance] (const Provider& p) { return p.instance == instance; });
                if (found == providers.end())
                    return;
                const bool wasAttached = found == providers.begin();
                if (wasAttached)
                    detach();
                providers.erase (found);
                if (providers.empty())
                    juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
                else if (wasAttached)
                    attach();
            }

        private:
            void fdCallbacksChanged() override { reattach(); }

            void reattach()
            {
                detach();
                attach();
            }

            void attach()
            {
                if (providers.empty())
                    return;
                const auto& provider = providers.front();
                for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
                    if (provider.watcher.watch (fd))
                        attached.push_back (fd);
                attachedTo = provider.instance;
            }

            void detach()
            {
                const auto found = std::find_if (providers.begin(), providers.end(),
                                                 [this] (const Provider& p) { return p.instance == attachedTo; });
                if (found != providers.end())
                    for (const auto fd : attached)
                        found->watcher.unwatch (fd);
                attached.clear();
                attachedTo = nullptr;
            }

            std::vector<Provider> providers;
            std::vector<int> attached;
            const void* attachedTo = nullptr;
        };

        Descriptors& descriptors()
        {
            static Descriptors instance;
            return instance;
        }

        void becomeMessageThread()
        {
            auto* manager = juce::MessageManager::getInstance();
            if (! manager->isThisTheMessageThread())
                manager->setCurrentThreadAsMessageThread();
        }
    }

    void dispatchPending()
    {
        becomeMessageThread();
        // Bounded, so a flood of messages cannot keep the host's main thread here.
        for (int message = 0; message < 256 && juce::dispatchNextMessageOnSystemQueue (true); ++message)
        {
        }
    }

    void addWatcher (const void* instance, DescriptorWatcher watcher)
    {
        if (watcher.watch != nullptr && watcher.unwatch != nullptr)
            descriptors().add ({ instance, std::move (watcher) });
    }

    void removeWatcher (const void* instance)
    {
        descriptors().remove (instance);
    }

    void descriptorReady (int fd)
    {
        becomeMessageThread();
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
    }
}

#else

// Elsewhere the host's own message loop runs JUCE's messages.
namespace host_event_loop
{
    void dispatchPending() {}
    void addWatcher (const void*, DescriptorWatcher) {}
    void removeWatcher (const void*) {}
    void descriptorReady (int) {}
}

#endif
