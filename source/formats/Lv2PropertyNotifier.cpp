/*
 * Sends an LV2 host a patch:Set message for each parameter whose value differs from the one the
 * host is known to hold. In every run readHostMessages comes first, then JUCE's client runs and
 * writes its own events, then writeValuesTheHostLacks notes those and appends what is still
 * missing. The two calls share valuesTheHostKnows, where NaN means unknown: it compares unequal to
 * every value, so it forces a send.
 */
#include "Lv2PropertyNotifier.h"
#include "Lv2ParameterName.h"

#include <lv2/atom/util.h>
#include <lv2/patch/patch.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    // A patch:Set message laid out as it sits in a sequence: the event, the object, then its two properties.
    struct PatchSetEvent
    {
        LV2_Atom_Event event;
        LV2_Atom_Object_Body object;
        LV2_Atom_Property_Body property;
        LV2_URID propertyValue;
        uint32_t propertyPadding;
        LV2_Atom_Property_Body value;
        float valueValue;
        uint32_t valuePadding;
    };

    // The struct is copied whole into the sequence, so its explicit padding must keep each part on
    // an 8-byte boundary: 16 + 8 + 16 + 8 + 16 + 8 = 72 bytes.
    static_assert (sizeof (PatchSetEvent) == Lv2PropertyNotifier::messageSize);
}

Lv2PropertyNotifier::Urids::Urids (const LV2_URID_Map& map, const char* pluginUri)
    : atomObject (map.map (map.handle, LV2_ATOM__Object)),
      atomBlank (map.map (map.handle, LV2_ATOM__Blank)),
      atomFloat (map.map (map.handle, LV2_ATOM__Float)),
      atomUrid (map.map (map.handle, LV2_ATOM__URID)),
      atomSequence (map.map (map.handle, LV2_ATOM__Sequence)),
      patchGet (map.map (map.handle, LV2_PATCH__Get)),
      patchSet (map.map (map.handle, LV2_PATCH__Set)),
      patchSubject (map.map (map.handle, LV2_PATCH__subject)),
      patchProperty (map.map (map.handle, LV2_PATCH__property)),
      patchValue (map.map (map.handle, LV2_PATCH__value)),
      plugin (map.map (map.handle, pluginUri))
{
}

Lv2PropertyNotifier::Lv2PropertyNotifier (juce::AudioProcessor& processor, const LV2_URID_Map& map, const char* pluginUri)
    : urids (map, pluginUri)
{
    // One index, the parameter's place in getParameters(), is shared by all the vectors filled
    // here. They get their full size now, so the methods called in a run only overwrite elements.
    for (auto* parameter : processor.getParameters())
    {
        parameters.push_back ({ parameter, dynamic_cast<const juce::RangedAudioParameter*> (parameter) });
        propertyUrids.push_back (map.map (map.handle, propertyUri (pluginUri, *parameter).toRawUTF8()));
    }

    // Nothing is known to the host yet, so the first runs report every value.
    valuesTheHostKnows.assign ((size_t) parameters.size(), std::numeric_limits<float>::quiet_NaN());
    setByHostThisRun.assign ((size_t) parameters.size(), false);
}

juce::String Lv2PropertyNotifier::propertyUri (const char* pluginUri, const juce::AudioProcessorParameter& parameter)
{
    const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter);
    const auto id = withId != nullptr ? withId->getParameterID() : juce::String (parameter.getParameterIndex());
    return juce::String (pluginUri) + ":" + lv2ParameterName (id);
}

int Lv2PropertyNotifier::indexOfProperty (LV2_URID property) const noexcept
{
    // A property that belongs to no parameter gives -1, which callers must test before indexing.
    for (size_t i = 0; i < propertyUrids.size(); ++i)
        if (propertyUrids[i] == property)
            return (int) i;
    return -1;
}

// The value in the parameter's own units, as JUCE's client reports it.
float Lv2PropertyNotifier::currentValue (int index) const noexcept
{
    // getValue() is normalised to 0 to 1; a parameter without a range is reported in that form.
    const auto& watched = parameters[(size_t) index];
    if (watched.ranged != nullptr)
        return watched.ranged->convertFrom0to1 (watched.ranged->getValue());
    return watched.parameter->getValue();
}

void Lv2PropertyNotifier::readHostMessages (const LV2_Atom_Sequence* controlInput, const LV2_Atom_Sequence* notifyOutput) noexcept
{
    // Before the run the output's size field holds the buffer's capacity. JUCE's client replaces
    // it with the length of what it wrote, so it has to be read here.
    notifyCapacity = notifyOutput != nullptr ? notifyOutput->atom.size : 0;
    // Taking and clearing the request in one step keeps a request that arrives later for the next
    // run.
    allValuesAskedThisRun = allValuesRequested.exchange (false, std::memory_order_acq_rel);
    std::fill (setByHostThisRun.begin(), setByHostThisRun.end(), false);

    // The resets above come before this return, so a run without usable input does not inherit the
    // last run's flags.
    if (controlInput == nullptr || controlInput->atom.type != urids.atomSequence)
        return;

    LV2_ATOM_SEQUENCE_FOREACH (controlInput, event)
    {
        if (event->body.type != urids.atomObject && event->body.type != urids.atomBlank)
            continue;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        if (object->body.otype != urids.patchGet && object->body.otype != urids.patchSet)
            continue;

        const LV2_Atom* subject = nullptr;
        const LV2_Atom* property = nullptr;
        // A key the object lacks leaves its pointer null; the final 0 ends the argument list.
        lv2_atom_object_get (object, urids.patchSubject, &subject, urids.patchProperty, &property, 0);

        // A message without a subject counts as meant for this plug-in.
        const auto isAboutThisPlugin = subject == nullptr
            || (subject->type == urids.atomUrid && reinterpret_cast<const LV2_Atom_URID*> (subject)->body == urids.plugin);
        if (! isAboutThisPlugin)
            continue;

        const auto index = property != nullptr && property->type == urids.atomUrid
                             ? indexOfProperty (reinterpret_cast<const LV2_Atom_URID*> (property)->body)
                             : -1;

        if (object->body.otype == urids.patchGet)
        {
            // Only a Get with no property at all asks for everything; one naming an unknown
            // property is ignored.
            if (property == nullptr)
                allValuesAskedThisRun = true;
            else if (index >= 0)
                valuesTheHostKnows[(size_t) index] = std::numeric_limits<float>::quiet_NaN();
        }
        else if (index >= 0)
        {
            // JUCE's client has not applied the new value yet, so the parameter is only flagged
            // and its value read after the run.
            setByHostThisRun[(size_t) index] = true;
        }
    }
}

// The values JUCE's client has just reported in this run's notify sequence.
void Lv2PropertyNotifier::noteSentValues (const LV2_Atom_Sequence& sequence) noexcept
{
    LV2_ATOM_SEQUENCE_FOREACH (&sequence, event)
    {
        if (event->body.type != urids.atomObject && event->body.type != urids.atomBlank)
            continue;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        if (object->body.otype != urids.patchSet)
            continue;

        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get (object, urids.patchProperty, &property, urids.patchValue, &value, 0);
        if (property == nullptr || property->type != urids.atomUrid || value == nullptr || value->type != urids.atomFloat)
            continue;

        // If a property occurs more than once, the last event's value is the one kept.
        if (const auto index = indexOfProperty (reinterpret_cast<const LV2_Atom_URID*> (property)->body); index >= 0)
            valuesTheHostKnows[(size_t) index] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
    }
}

void Lv2PropertyNotifier::writeValuesTheHostLacks (LV2_Atom_Sequence* notifyOutput) noexcept
{
    if (notifyOutput == nullptr || notifyOutput->atom.type != urids.atomSequence)
        return;

    // This must precede the loop below, whose entries for host-set and requested values override
    // the ones noted here.
    noteSentValues (*notifyOutput);

    for (size_t i = 0; i < valuesTheHostKnows.size(); ++i)
    {
        // A value the host set is one it knows, as JUCE's client applied it.
        if (setByHostThisRun[i])
            valuesTheHostKnows[i] = currentValue ((int) i);
        // Coming last, this wins over the host-set case: a request for all values also repeats
        // those the host has just set.
        if (allValuesAskedThisRun)
            valuesTheHostKnows[i] = std::numeric_limits<float>::quiet_NaN();
    }

    // Events keep the sequence's time order: ours go at the time of its last event.
    int64_t time = 0;
    LV2_ATOM_SEQUENCE_FOREACH (notifyOutput, event)
        time = event->time.frames;

    // The capacity the host gave counts the sequence's own header, as JUCE's client counts it.
    auto used = (uint32_t) sizeof (LV2_Atom) + lv2_atom_pad_size (notifyOutput->atom.size);
    auto* buffer = reinterpret_cast<uint8_t*> (notifyOutput);

    for (size_t i = 0; i < valuesTheHostKnows.size(); ++i)
    {
        const auto value = currentValue ((int) i);
        if (value == valuesTheHostKnows[i])
            continue;
        // The first test keeps the unsigned subtraction from wrapping around. Values that do not
        // fit stay marked as lacking, so a later run sends them.
        if (notifyCapacity < used || notifyCapacity - used < messageSize)
            break;

        // Zero-initialising also clears the padding and the fields not set below.
        PatchSetEvent message {};
        message.event.time.frames = time;
        message.event.body.type = urids.atomObject;
        // An atom's size leaves out its own header, and the event's time stamp precedes that: 72 -
        // 16 = 56.
        message.event.body.size = messageSize - (uint32_t) sizeof (LV2_Atom_Event);
        message.object.otype = urids.patchSet;
        message.property.key = urids.patchProperty;
        message.property.value = { (uint32_t) sizeof (LV2_URID), urids.atomUrid };
        message.propertyValue = propertyUrids[i];
        message.value.key = urids.patchValue;
        message.value.value = { (uint32_t) sizeof (float), urids.atomFloat };
        message.valueValue = value;

        std::memcpy (buffer + used, &message, messageSize);
        used += messageSize;
        // An empty sequence has size 8, so used starts at 16; after one message used is 88 and the
        // size 80.
        notifyOutput->atom.size = used - (uint32_t) sizeof (LV2_Atom);
        valuesTheHostKnows[i] = value;
    }
}
