#include "ClapEventLoop.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX
 #include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace juce
{
    // Defined in JUCE's Linux messaging; JUCE's plug-in clients declare it the same way.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace clap_event_loop
{
    namespace
    {
        struct Provider
        {
            const clap_plugin_t* plugin;
            const clap_host_t* host;
            const clap_host_posix_fd_support_t* fdSupport;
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

            void remove (const clap_plugin_t* plugin)
            {
                const auto found = std::find_if (providers.begin(), providers.end(),
                                                 [plugin] (const Provider& p) { return p.plugin == plugin; });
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
                    if (provider.fdSupport->register_fd (provider.host, fd, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR))
                        attached.push_back (fd);
                attachedTo = provider.plugin;
            }

            void detach()
            {
                const auto found = std::find_if (providers.begin(), providers.end(),
                                                 [this] (const Provider& p) { return p.plugin == attachedTo; });
                if (found != providers.end())
                    for (const auto fd : attached)
                        found->fdSupport->unregister_fd (found->host, fd);
                attached.clear();
                attachedTo = nullptr;
            }

            std::vector<Provider> providers;
            std::vector<int> attached;
            const clap_plugin_t* attachedTo = nullptr;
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

    void addHost (const clap_plugin_t* plugin, const clap_host_t* host, const clap_host_posix_fd_support_t* fdSupport)
    {
        if (fdSupport != nullptr && fdSupport->register_fd != nullptr && fdSupport->unregister_fd != nullptr)
            descriptors().add ({ plugin, host, fdSupport });
    }

    void removeHost (const clap_plugin_t* plugin)
    {
        descriptors().remove (plugin);
    }

    void descriptorReady (int fd)
    {
        becomeMessageThread();
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
    }
}

#else

// Elsewhere the host's own message loop runs JUCE's messages.
namespace clap_event_loop
{
    void dispatchPending() {}
    void addHost (const clap_plugin_t*, const clap_host_t*, const clap_host_posix_fd_support_t*) {}
    void removeHost (const clap_plugin_t*) {}
    void descriptorReady (int) {}
}

#endif
