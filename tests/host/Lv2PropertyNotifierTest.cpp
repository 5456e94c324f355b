#include "formats/Lv2PropertyNotifier.h"
#include "processor/Orvik.h"

#include <gtest/gtest.h>

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/patch/patch.h>

#include <map>
#include <string>
#include <vector>

#if defined (ORVIK_LV2_URI)

// The notifier at the level of the atoms a host exchanges with the plug-in: the control sequence a host writes,
// the notify buffer JUCE's client has already written into, and what the host reads back.
namespace
{
    struct UridMap
    {
        UridMap() : feature { this, [] (LV2_URID_Map_Handle handle, const char* uri)
                              {
                                  auto& uris = static_cast<UridMap*> (handle)->uris;
                                  for (size_t i = 0; i < uris.size(); ++i)
                                      if (uris[i] == uri)
                                          return (LV2_URID) i + 1;
                                  uris.emplace_back (uri);
                                  return (LV2_URID) uris.size();
                              } }
        {}

        LV2_URID map (const char* uri) { return feature.map (feature.handle, uri); }
        const std::string& unmap (LV2_URID urid) const { return uris.at (urid - 1); }

        std::vector<std::string> uris;
        LV2_URID_Map feature;
    };

    // An atom port's buffer, with guard bytes behind the room the host gives.
    struct AtomBuffer
    {
        explicit AtomBuffer (uint32_t capacity) : room (capacity), bytes ((capacity + guardSize) / 8 + 1) {}

        LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*> (bytes.data()); }

        bool guardIntact() const
        {
            const auto* raw = reinterpret_cast<const uint8_t*> (bytes.data());
            for (uint32_t i = room; i < room + guardSize; ++i)
                if (raw[i] != guardByte)
                    return false;
            return true;
        }

        void fillWithGuard() { std::memset (bytes.data(), guardByte, bytes.size() * 8); }

        static constexpr uint32_t guardSize = 256;
        static constexpr uint8_t guardByte = 0xa5;
        uint32_t room;
        std::vector<uint64_t> bytes;
    };

    // A patch:Set event of a sequence, as a host or JUCE's client writes it.
    void forgePatchSet (LV2_Atom_Forge& forge, UridMap& map, LV2_URID property, float value)
    {
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &frame, 0, map.map (LV2_PATCH__Set));
        lv2_atom_forge_key (&forge, map.map (LV2_PATCH__property));
        lv2_atom_forge_urid (&forge, property);
        lv2_atom_forge_key (&forge, map.map (LV2_PATCH__value));
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &frame);
    }

    class Lv2PropertyNotifierTest : public ::testing::Test
    {
    protected:
        Lv2PropertyNotifierTest() : notifier (processor, urids.feature, ORVIK_LV2_URI) {}

        LV2_URID property (const char* id) { return urids.map ((std::string (ORVIK_LV2_URI) + ":" + id).c_str()); }

        // The host's control sequence for one run, written with LV2's forge.
        struct ControlInput
        {
            explicit ControlInput (UridMap& mapIn) : map (mapIn), buffer (4096)
            {
                lv2_atom_forge_init (&forge, &map.feature);
                lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (buffer.sequence()), buffer.room);
                lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
            }

            ControlInput& get (LV2_URID property = 0)
            {
                LV2_Atom_Forge_Frame frame;
                lv2_atom_forge_frame_time (&forge, 0);
                lv2_atom_forge_object (&forge, &frame, 0, map.map (LV2_PATCH__Get));
                if (property != 0)
                {
                    lv2_atom_forge_key (&forge, map.map (LV2_PATCH__property));
                    lv2_atom_forge_urid (&forge, property);
                }
                lv2_atom_forge_pop (&forge, &frame);
                return *this;
            }

            ControlInput& set (LV2_URID property, float value)
            {
                forgePatchSet (forge, map, property, value);
                return *this;
            }

            const LV2_Atom_Sequence* sequence()
            {
                auto copy = sequenceFrame;
                lv2_atom_forge_pop (&forge, &copy);
                return buffer.sequence();
            }

            UridMap& map;
            AtomBuffer buffer;
            LV2_Atom_Forge forge;
            LV2_Atom_Forge_Frame sequenceFrame;
        };

        // One run as the entry point makes it: the host's messages read, JUCE's client run (it writes an empty
        // sequence, or the values it reported itself), the values the host lacks appended. Returns what the host
        // reads from the notify port, by property URI.
        std::map<std::string, float> run (const LV2_Atom_Sequence* control = nullptr, uint32_t notifyRoom = 8192,
                                          std::map<LV2_URID, float> reportedByJuce = {})
        {
            AtomBuffer notify (notifyRoom);
            notify.fillWithGuard();
            notify.sequence()->atom.size = notifyRoom;
            notifier.readHostMessages (control, notify.sequence());

            LV2_Atom_Forge forge;
            LV2_Atom_Forge_Frame sequenceFrame;
            lv2_atom_forge_init (&forge, &urids.feature);
            lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (notify.sequence()), notifyRoom);
            lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
            for (auto [urid, value] : reportedByJuce)
                forgePatchSet (forge, urids, urid, value);
            lv2_atom_forge_pop (&forge, &sequenceFrame);

            notifier.writeValuesTheHostLacks (notify.sequence());
            EXPECT_TRUE (notify.guardIntact());
            if (notify.sequence()->atom.type != urids.map (LV2_ATOM__Sequence))
                return {};
            EXPECT_LE (sizeof (LV2_Atom) + notify.sequence()->atom.size, notifyRoom);

            std::map<std::string, float> told;
            LV2_ATOM_SEQUENCE_FOREACH (notify.sequence(), event)
            {
                const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
                EXPECT_EQ (event->body.type, urids.map (LV2_ATOM__Object));
                EXPECT_EQ (object->body.otype, urids.map (LV2_PATCH__Set));
                const LV2_Atom* key = nullptr;
                const LV2_Atom* value = nullptr;
                lv2_atom_object_get (object, urids.map (LV2_PATCH__property), &key, urids.map (LV2_PATCH__value), &value, 0);
                if (key == nullptr || value == nullptr || value->type != urids.map (LV2_ATOM__Float))
                {
                    ADD_FAILURE() << "a patch:Set without a property or a float value";
                    continue;
                }
                const auto& uri = urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (key)->body);
                if (! reportedByJuce.count (reinterpret_cast<const LV2_Atom_URID*> (key)->body))
                    told[uri] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
            }
            return told;
        }

        static std::string uri (const char* id) { return std::string (ORVIK_LV2_URI) + ":" + id; }

        juce::RangedAudioParameter& parameter (int index)
        {
            return *dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
        }

        UridMap urids;
        Orvik processor;
        Lv2PropertyNotifier notifier;
    };
}

TEST_F (Lv2PropertyNotifierTest, TellsEveryValueOnceAtTheStartAndWhenAskedForAll)
{
    const auto first = run();
    ASSERT_EQ (first.size(), 48u);
    // The property URIs are the Turtle's: the parameter ID, URL-escaped, as a Turtle name.
    EXPECT_EQ (first.at (uri ("DUOVOX_20MIX")), 50.0f);
    EXPECT_EQ (first.at (uri ("NOISE_20LEVEL")), -36.0f);
    EXPECT_TRUE (run().empty());

    ControlInput askAll (urids);
    EXPECT_EQ (run (askAll.get().sequence()).size(), 48u);

    ControlInput askOne (urids);
    EXPECT_EQ (run (askOne.get (property ("DUOVOX_20WIDTH")).sequence()),
               (std::map<std::string, float> { { uri ("DUOVOX_20WIDTH"), 100.0f } }));

    notifier.sendAllValues();
    EXPECT_EQ (run().size(), 48u);
}

// A preset or compare slot loaded in the editor changes values without JUCE's client reporting them.
TEST_F (Lv2PropertyNotifierTest, TellsValuesThatChangedUnreportedButEchoesNothing)
{
    run();
    auto& mix = parameter (ParameterIndex::mix (duovox));
    mix.setValue (mix.convertTo0to1 (73.0f));
    EXPECT_EQ (run(), (std::map<std::string, float> { { uri ("DUOVOX_20MIX"), 73.0f } }));

    // The host's own setting (JUCE's client applies it during the run) is not sent back.
    auto& width = parameter (ParameterIndex::knob (duovox, 0));
    ControlInput hostSets (urids);
    hostSets.set (property ("DUOVOX_20WIDTH"), 150.0f);
    const auto* control = hostSets.sequence();
    width.setValue (width.convertTo0to1 (150.0f));
    EXPECT_TRUE (run (control).empty());

    // Nor is a value JUCE's client reported in the same run.
    auto& spread = parameter (ParameterIndex::knob (duovox, 2));
    spread.setValue (spread.convertTo0to1 (20.0f));
    EXPECT_TRUE (run (nullptr, 8192, { { property ("DUOVOX_20SPREAD"), 20.0f } }).empty());
}

TEST_F (Lv2PropertyNotifierTest, WhatDoesNotFitTheHostsBufferWaitsForTheNextRun)
{
    const uint32_t header = sizeof (LV2_Atom_Sequence);
    const struct
    {
        uint32_t room;
        size_t toldNow;
    } cases[] { { 8, 0 }, { header, 0 }, { header + Lv2PropertyNotifier::messageSize - 1, 0 },
                { header + 10 * Lv2PropertyNotifier::messageSize + 40, 10 } };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.room);
        notifier.sendAllValues();
        EXPECT_EQ (run (nullptr, testCase.room).size(), testCase.toldNow);
        EXPECT_EQ (run().size(), 48 - testCase.toldNow);
    }
}

#endif
