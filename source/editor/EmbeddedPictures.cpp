#include "editor/EmbeddedPictures.h"

#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
#elif ORVIK_HAS_PICTURES
 #include <BinaryData.h>
#endif

#if JUCE_WINDOWS

namespace
{
    // Any address inside this module identifies it.
    const char moduleMarker = 0;
}

// The pictures are RCDATA resources of the module that holds this code, which in a host is the
// plug-in's own DLL rather than the host's executable.
EmbeddedPictureBytes findEmbeddedPicture (int identifier)
{
    HMODULE module = nullptr;

    if (! GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCWSTR> (&moduleMarker),
                              &module))
        return {};

    auto* resource = FindResourceW (module, MAKEINTRESOURCEW (identifier), MAKEINTRESOURCEW (10));

    if (resource == nullptr)
        return {};

    auto loaded = LoadResource (module, resource);
    auto size = SizeofResource (module, resource);

    if (loaded == nullptr || size == 0)
        return {};

    return { LockResource (loaded), static_cast<size_t> (size) };
}

#else

// Elsewhere the pictures are compiled into the module as binary data; each file is named
// "<identifier>_<role>.png", so the leading number picks the picture.
EmbeddedPictureBytes findEmbeddedPicture ([[maybe_unused]] int identifier)
{
   #if ORVIK_HAS_PICTURES
    for (int i = 0; i < OrvikPictures::namedResourceListSize; ++i)
    {
        auto* resourceName = OrvikPictures::namedResourceList[i];
        auto* originalFilename = OrvikPictures::getNamedResourceOriginalFilename (resourceName);

        if (originalFilename == nullptr)
            continue;

        auto leadingNumber = juce::String (juce::CharPointer_UTF8 (originalFilename)).initialSectionContainingOnly ("0123456789");

        if (leadingNumber.isEmpty() || leadingNumber.getIntValue() != identifier)
            continue;

        int size = 0;
        auto* data = OrvikPictures::getNamedResource (resourceName, size);

        if (data != nullptr && size > 0)
            return { data, static_cast<size_t> (size) };
    }
   #endif

    return {};
}

#endif

juce::Image loadEmbeddedPicture (int identifier)
{
    auto bytes = findEmbeddedPicture (identifier);

    if (bytes.data == nullptr)
        return {};

    return juce::ImageFileFormat::loadFrom (bytes.data, bytes.size);
}

namespace
{
    constexpr int firstPicture = 101, lastPicture = 113;

    // The background at 2 and 3 pixels per design unit: only a scaled display needs them, so each is
    // decoded the first time one is asked for.
    constexpr int firstDenserPicture = 114, lastDenserPicture = 115;

    class SharedPictures
    {
    public:
        ~SharedPictures()
        {
            finish();
        }

        // Waits for the decoding thread to end, if it runs.
        void finish()
        {
            const std::lock_guard<std::mutex> lock (joinLock);
            if (decoder.joinable())
                decoder.join();
        }

        void start()
        {
            std::call_once (started, [this] { decoder = std::thread ([this] { decodeAll(); }); });
        }

        bool isReady()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return ready;
        }

        juce::Image get (int identifier)
        {
            if (identifier >= firstDenserPicture && identifier <= lastDenserPicture)
                return getDenser (identifier);

            start();
            std::unique_lock<std::mutex> lock (mutex);
            decoded.wait (lock, [this] { return ready; });
            if (identifier < firstPicture || identifier > lastPicture)
                return {};
            return pictures[(size_t) (identifier - firstPicture)];
        }

    private:
        juce::Image getDenser (int identifier)
        {
            const std::lock_guard<std::mutex> lock (denserMutex);
            auto& slot = denserPictures[(size_t) (identifier - firstDenserPicture)];
            if (! slot.tried)
                slot = { loadEmbeddedPicture (identifier), true };
            return slot.picture;
        }

        void decodeAll()
        {
            std::array<juce::Image, lastPicture - firstPicture + 1> decodedPictures;
            for (int identifier = firstPicture; identifier <= lastPicture; ++identifier)
                decodedPictures[(size_t) (identifier - firstPicture)] = loadEmbeddedPicture (identifier);

            {
                const std::lock_guard<std::mutex> lock (mutex);
                pictures = std::move (decodedPictures);
                ready = true;
            }
            decoded.notify_all();
        }

        std::once_flag started;
        std::mutex joinLock;
        std::thread decoder;
        std::mutex mutex;
        std::condition_variable decoded;
        bool ready = false;
        std::array<juce::Image, lastPicture - firstPicture + 1> pictures;

        struct DenserPicture
        {
            juce::Image picture;
            bool tried = false;
        };
        std::mutex denserMutex;
        std::array<DenserPicture, lastDenserPicture - firstDenserPicture + 1> denserPictures;
    };

    SharedPictures& sharedPictures()
    {
        static SharedPictures instance;
        return instance;
    }
}

void startDecodingEmbeddedPictures()
{
    sharedPictures().start();
}

void finishDecodingEmbeddedPictures()
{
    sharedPictures().finish();
}

bool embeddedPicturesAreDecoded()
{
    return sharedPictures().isReady();
}

juce::Image sharedEmbeddedPicture (int identifier)
{
    return sharedPictures().get (identifier);
}
