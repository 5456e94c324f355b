// Drives the CLAP plug-in's parameter texts: params.text_to_value with any bytes (not UTF-8, NULs inside, far longer
// than any parameter text), and params.value_to_text with any double into buffers of any capacity. Checks that a
// text read is a finite value in the parameter's range, that a text written is terminated inside its buffer, is
// UTF-8 and is the start of the whole text, and that the plug-in reads back the text it writes.
//
// An input: the parameter (ClapFuzzHost.h's chooseParameter), a byte of options (capacity, repetition of the
// text), the value to show (chooseValue), then the text itself up to the end.

#include "ClapFuzzHost.h"

#include <memory>
#include <string>

namespace
{
using namespace clap_fuzz;

bool isUtf8 (const char* text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    while (*bytes != 0)
    {
        const int extra = *bytes < 0x80 ? 0 : (*bytes & 0xe0) == 0xc0 ? 1 : (*bytes & 0xf0) == 0xe0 ? 2 : (*bytes & 0xf8) == 0xf0 ? 3 : -1;
        if (extra < 0)
            return false;
        ++bytes;
        for (int i = 0; i < extra; ++i, ++bytes)
            if ((*bytes & 0xc0) != 0x80)
                return false;
    }
    return true;
}

// value_to_text into a buffer of exactly capacity bytes, so that AddressSanitizer catches a write past it.
bool valueToText (const Instance& instance, clap_id id, double value, uint32_t capacity, std::string& text)
{
    std::unique_ptr<char[]> buffer (new char[capacity]);
    std::memset (buffer.get(), 0x5a, capacity);
    if (! instance.params->value_to_text (instance.plugin, id, value, buffer.get(), capacity))
        return false;
    const auto* end = static_cast<const char*> (std::memchr (buffer.get(), 0, capacity));
    if (end == nullptr)
        fail ("value_to_text of %.17g into %u bytes wrote no terminating NUL", value, capacity);
    if (! isUtf8 (buffer.get()))
        fail ("value_to_text of %.17g into %u bytes wrote text that is not UTF-8", value, capacity);
    text.assign (buffer.get(), (size_t) (end - buffer.get()));
    return true;
}

bool textToValue (const Instance& instance, clap_id id, const std::string& text, double& value)
{
    // The host's own copy, exactly as long as the text and its NUL.
    std::unique_ptr<char[]> copy (new char[text.size() + 1]);
    std::memcpy (copy.get(), text.data(), text.size());
    copy[text.size()] = 0;
    value = std::numeric_limits<double>::quiet_NaN();
    return instance.params->text_to_value (instance.plugin, id, copy.get(), &value);
}

void requireInRange (const clap_param_info_t& info, double value, const char* what)
{
    if (! std::isfinite (value) || value < info.min_value || value > info.max_value)
        fail ("%s gave %.17g for %s, outside [%g, %g]", what, value, info.name, info.min_value, info.max_value);
}

// Reads the text as the parameter's value; a value read is in range, and is shown by a text the plug-in reads too.
void checkTextToValue (const Instance& instance, clap_id id, int index, const std::string& text)
{
    double value = 0.0;
    const bool read = textToValue (instance, id, text, value);
    if (index < 0)
    {
        if (read)
            fail ("text_to_value read a text for unknown parameter id %u", id);
        return;
    }
    if (! read)
        return;
    const auto& info = instance.infos[(size_t) index];
    requireInRange (info, value, "text_to_value");

    std::string shown;
    if (! valueToText (instance, id, value, CLAP_NAME_SIZE, shown))
        fail ("value_to_text refused %.17g for %s, which text_to_value gave", value, info.name);
    double again = 0.0;
    if (! textToValue (instance, id, shown, again))
        fail ("text_to_value refused \"%s\", the text of %.17g for %s", shown.c_str(), value, info.name);
    requireInRange (info, again, "text_to_value of a text value_to_text wrote");
}

// Shows the value into a buffer of the chosen capacity: the result is the start of the whole text.
void checkValueToText (const Instance& instance, clap_id id, int index, double value, uint32_t capacity)
{
    std::string whole, cut;
    const bool shown = valueToText (instance, id, value, 4096, whole);
    const bool shownCut = valueToText (instance, id, value, capacity, cut);
    if (index < 0)
    {
        if (shown || shownCut)
            fail ("value_to_text wrote a text for unknown parameter id %u", id);
        return;
    }
    const auto& info = instance.infos[(size_t) index];
    if (! shown && value >= info.min_value && value <= info.max_value)
        fail ("value_to_text refused %.17g for %s, inside its range", value, info.name);
    if (capacity == 0 && shownCut)
        fail ("value_to_text reported a text in a buffer of no bytes");
    if (shownCut && (! shown || whole.compare (0, cut.size(), cut) != 0))
        fail ("value_to_text into %u bytes wrote \"%s\", which does not start \"%s\"", capacity, cut.c_str(), whole.c_str());
    if (shown)
        checkTextToValue (instance, id, index, whole);
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static auto& instance = Instance::get();
    Bytes bytes (data, size);

    int index = -1;
    const auto id = chooseParameter (bytes, instance, index);
    const auto options = bytes.byte();
    static constexpr uint32_t capacities[] { 0, 1, 2, 3, 4, 5, 6, 8, 12, 16, 32, 64, 256, 1023, 1024, 1025 };
    const auto capacity = capacities[options % 16];
    const auto value = index >= 0 ? chooseValue (bytes, instance.infos[(size_t) index].min_value, instance.infos[(size_t) index].max_value)
                                  : chooseValue (bytes, 0.0, 1.0);

    // The rest is the text, repeated when the options ask, to lengths around the 1024 bytes the plug-in reads
    // and far past them.
    size_t textSize = 0;
    const auto* textBytes = bytes.rest (textSize);
    std::string text (reinterpret_cast<const char*> (textBytes), textSize);
    static constexpr size_t repeatedLengths[] { 0, 1023, 1024, 1025, 4096, 70000, 0, 0 };
    if (const auto length = repeatedLengths[(options >> 4) % 8]; length > 0 && ! text.empty())
    {
        while (text.size() < length)
            text += text;
        text.resize (length);
    }

    checkValueToText (instance, id, index, value, capacity);
    checkTextToValue (instance, id, index, text);
    return 0;
}
