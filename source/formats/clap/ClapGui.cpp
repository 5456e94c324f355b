#include "ClapGui.h"

#include "processor/Orvik.h"

#include <cstring>

bool ClapGui::isOurWindowApi (const char* api)
{
    return api != nullptr && std::strcmp (api, windowApi) == 0;
}

ClapGui::ClapGui (const clap_host_t* hostToUse, const clap_host_gui_t* hostGuiToUse)
    : host (hostToUse), hostGui (hostGuiToUse)
{
}

bool ClapGui::create (Orvik& processor)
{
    if (window != nullptr)
        return false;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return false;
    window = std::make_unique<EditorHolder> (std::move (editor), [this] { editorSizeChanged(); });
    if (scale != 1.0)
        window->setScale ((float) scale);
    return true;
}

void ClapGui::destroy()
{
    window.reset();
}

bool ClapGui::setScale (double newScale)
{
    if (! (newScale > 0.0 && newScale <= 8.0))
        return false;
    scale = newScale;
    if (window != nullptr)
    {
        // The host asked for this size: it reads it back with get_size instead of being asked to resize.
        const juce::ScopedValueSetter<bool> hostScaling (scalingForHost, true);
        window->setScale ((float) scale);
    }
    return true;
}

bool ClapGui::size (uint32_t* width, uint32_t* height) const
{
    if (window == nullptr || width == nullptr || height == nullptr)
        return false;
    *width = (uint32_t) window->getWidth();
    *height = (uint32_t) window->getHeight();
    return true;
}

bool ClapGui::attach (const clap_window_t* parent)
{
    if (window == nullptr || parent == nullptr || ! isOurWindowApi (parent->api))
        return false;
   #if JUCE_WINDOWS
    auto* native = parent->win32;
   #else
    auto* native = (void*) (juce::pointer_sized_uint) parent->x11;
   #endif
    if (native == nullptr)
        return false;
    window->addToDesktop (0, native);
    window->setVisible (true);
    return true;
}

bool ClapGui::show (bool visible)
{
    if (window == nullptr)
        return false;
    window->setVisible (visible);
    return true;
}

void ClapGui::editorSizeChanged()
{
    uint32_t width = 0, height = 0;
    if (! scalingForHost && hostGui != nullptr && size (&width, &height))
        hostGui->request_resize (host, width, height);
}
