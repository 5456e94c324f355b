#pragma once

#include "processor/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class Orvik;

// The processor's 48 parameters and the host's bypass as every format's host sees them: values in the parameters'
// own units (a knob's real value, a switch's 0 or 1, a choice's index), texts both ways, the rules for hostile
// values, and the editor's changes on their way to the host. Each format's entry point is a thin face on this.
//
// A host's value reaches the processor at once, on whichever thread the host sends it, through the atomic each
// parameter's value is read from; the parameter tree and the editor hear of it later on the message thread, where
// JUCE expects them to. The editor's gestures and values wait in a lock-free queue until the entry point passes
// them on to its host.
class HostParameters final : private juce::AudioProcessorParameter::Listener
{
public:
    static constexpr int bypassIndex = ParameterIndex::count;
    static constexpr int count = ParameterIndex::count + 1;

    enum class Kind { knob, toggle, choice };

    explicit HostParameters (Orvik& processor);
    ~HostParameters() override;

    // What a host lists of each parameter; the bypass is a toggle named "Bypass", off by default.
    Kind kindOf (int index) const noexcept;
    juce::String nameOf (int index) const;
    juce::String identifierOf (int index) const; // the parameter's ID; empty for the bypass
    juce::String moduleOf (int index) const;     // the editor's column, "MASTER", or empty for the bypass
    double minimumOf (int index) const noexcept;
    double maximumOf (int index) const noexcept;
    double defaultOf (int index) const noexcept;
    juce::StringArray choicesOf (int index) const; // a choice's names, by index; empty for the others

    // The parameter's current value, in its own units.
    double valueOf (int index) const noexcept;
    double plainValue (int index, float normalised) const noexcept;

    // The parameter's own text of a value; nothing for a value that is not a number.
    std::optional<juce::String> textOf (int index, double value) const;
    // A host's text read by the parameter's own reader; nothing unless the text is whole, well-formed UTF-8 of up
    // to a kilobyte that starts with what the parameter understands.
    std::optional<double> valueOfText (int index, const char* text) const;

    // A host's value, applied as JUCE's VST3 client applies one: a NaN or an infinity is ignored and the
    // parameter keeps its last good value; anything else is brought into the parameter's range; a value the
    // parameter already has changes nothing. [any thread, without allocating or locking]
    void applyHostValue (int index, double value) noexcept;

    bool bypassed() const noexcept { return bypass.load() >= 0.5f; }
    void setBypassed (bool bypassed) noexcept { bypass.store (bypassed ? 1.0f : 0.0f); }

    // True while host values wait to be told to the parameter tree and the editor.
    bool listenersLag() const noexcept { return anyListenerLags.load(); }

    // [message thread] Tells the parameter tree and the editor of the host's values; everything = every parameter,
    // also one whose flag a concurrent host value raced past.
    void deliverHostValuesToListeners (bool everything = false);

    // While a restored state sets the parameters, none of it is passed on as an editor change.
    void setRestoringState (bool restoring) noexcept { restoringState = restoring; }

    // One change the editor made, for the host.
    struct EditorChange
    {
        enum class Type { gestureBegin, value, gestureEnd };
        Type type = Type::value;
        int index = 0;
        double value = 0.0; // for Type::value, in the parameter's own units
    };

    // Passes the editor's changes on in the order it made them, while send accepts them; what send refuses waits
    // for the next call. [one thread at a time; without allocating or locking]
    template <typename Send>
    void sendEditorChanges (Send&& send) noexcept
    {
        for (;;)
        {
            int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
            outgoing.prepareToRead (1, start1, size1, start2, size2);
            if (size1 == 0)
                return;
            const auto& queued = outgoingChanges[(size_t) start1];
            if (! send (EditorChange { queued.type, queued.index, plainValue (queued.index, queued.normalised) }))
                return;
            outgoing.finishedRead (1);
        }
    }

    // Called on the message thread after each editor change is queued (a CLAP host is asked for a flush).
    std::function<void()> onEditorChange;

    // True between the editor's gesture begin and end on a parameter. [any thread]
    bool editorGestureActive (int index) const noexcept;

    // An editor closed in the middle of a gesture never ends it: none is active once it is gone.
    void forgetEditorGestures() noexcept;

private:
    struct QueuedChange
    {
        EditorChange::Type type = EditorChange::Type::value;
        int index = 0;
        float normalised = 0.0f;
    };

    void parameterValueChanged (int index, float) override;
    void parameterGestureChanged (int index, bool starting) override;
    void queueChange (const QueuedChange& change);

    Orvik& processor;
    std::vector<juce::RangedAudioParameter*> parameters;
    std::array<std::atomic<float>, bypassIndex> values {};
    std::array<std::atomic<bool>, bypassIndex> lagging {};
    std::array<std::atomic<bool>, bypassIndex> gestures {};
    std::atomic<bool> anyListenerLags { false };
    std::atomic<float> bypass { 0.0f };

    bool hostValueEcho = false;
    bool restoringState = false;
    std::mutex producerLock;
    static constexpr int outgoingCapacity = 1024;
    juce::AbstractFifo outgoing { outgoingCapacity };
    std::array<QueuedChange, outgoingCapacity> outgoingChanges {};
};
