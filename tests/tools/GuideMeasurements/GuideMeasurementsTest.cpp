#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

// orvik-guide-measurements run as the build runs it, once for all the cases, and the facts that its plots
// must show about the plug-in.
namespace
{
    struct CurveData
    {
        std::vector<double> x, y;
        juce::var figures;
    };

    class GuideMeasurements : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orvik-guide-measurements", "");
            juce::ChildProcess process;
            ASSERT_TRUE (process.start (juce::StringArray { ORVIK_GUIDE_MEASUREMENTS, folder.getFullPathName() },
                                        juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
            output = process.readAllProcessOutput();
            ASSERT_TRUE (process.waitForProcessToFinish (120000));
            exitCode = (int) process.getExitCode();
        }

        static void TearDownTestSuite() { folder.deleteRecursively(); }

        void SetUp() override
        {
            ASSERT_EQ (exitCode, 0) << output;
        }

        static juce::var plot (const char* name)
        {
            return juce::JSON::parse (folder.getChildFile (juce::String (name) + ".json"));
        }

        static std::vector<double> numbers (const juce::var& array)
        {
            std::vector<double> values;
            for (const auto& value : *array.getArray())
                values.push_back (static_cast<double> (value));
            return values;
        }

        // The curve of that label in the panel of that title (the first panel when the title is empty).
        static CurveData curve (const juce::var& data, const juce::String& label, const juce::String& panelTitle = {})
        {
            for (const auto& panel : *data["panels"].getArray())
            {
                if (panelTitle.isNotEmpty() && panel["title"].toString() != panelTitle)
                    continue;
                for (const auto& candidate : *panel["curves"].getArray())
                    if (candidate["label"].toString() == label)
                        return { numbers (candidate["x"]), numbers (candidate["y"]), candidate["figures"] };
            }
            ADD_FAILURE() << "no curve " << label << " in panel " << panelTitle;
            return {};
        }

        // The y value at the point whose x is nearest.
        static double at (const CurveData& data, double x)
        {
            size_t nearest = 0;
            for (size_t i = 1; i < data.x.size(); ++i)
                if (std::abs (data.x[i] - x) < std::abs (data.x[nearest] - x))
                    nearest = i;
            return data.y[nearest];
        }

        static inline juce::File folder;
        static inline juce::String output;
        static inline int exitCode = -1;
    };
}

TEST_F (GuideMeasurements, WritesEveryPlotsCurvesWithEqualArrays)
{
    const std::map<juce::String, size_t> curvesPerPlot { { "punchforge-curves", 5 }, { "blazzer-heat", 10 }, { "tonus-response", 5 },
                                                         { "foggo-decay", 5 }, { "bitgnaw-reduction", 8 }, { "noise-spectra", 20 },
                                                         { "drifter-wander", 3 } };
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), (int) curvesPerPlot.size());
    for (const auto& [name, expectedCurves] : curvesPerPlot)
    {
        const auto data = plot (name.toRawUTF8());
        ASSERT_TRUE (data["panels"].isArray()) << name;
        size_t count = 0;
        for (const auto& panel : *data["panels"].getArray())
            for (const auto& entry : *panel["curves"].getArray())
            {
                ++count;
                EXPECT_TRUE (entry["label"].toString().isNotEmpty()) << name;
                EXPECT_GT (entry["x"].size(), 1) << name;
                EXPECT_EQ (entry["x"].size(), entry["y"].size()) << name << " " << entry["label"].toString();
            }
        EXPECT_EQ (count, expectedCurves) << name;
    }
}

TEST_F (GuideMeasurements, TonusTiltsAroundItsCornerAndIsFlatAtZero)
{
    const auto data = plot ("tonus-response");
    for (const double gain : curve (data, "TONUS 0").y)
        EXPECT_NEAR (gain, 0.0, 0.001);

    // At +100 the lows are halved and the highs doubled, at -100 the reverse; the one-pole's low band does
    // not vanish at 20 kHz, so the highs come closer to ±6 dB than reach it.
    const double sixDb = 20.0 * std::log10 (2.0);
    EXPECT_NEAR (at (curve (data, "TONUS 100"), 20.0), -sixDb, 0.1);
    EXPECT_NEAR (at (curve (data, "TONUS -100"), 20.0), sixDb, 0.1);
    EXPECT_GT (at (curve (data, "TONUS 100"), 20000.0), 5.0);
    EXPECT_LT (at (curve (data, "TONUS -100"), 20000.0), -4.5);
    EXPECT_NEAR (at (curve (data, "TONUS 50"), 20.0), -sixDb / 2, 0.1);
}

TEST_F (GuideMeasurements, FoggosReverberationTimeGrowsWithDecay)
{
    const auto data = plot ("foggo-decay");
    double previous = 0.0;
    for (const auto& [decay, label] : { std::pair { 0.5, "DECAY 0.5 s" }, { 1.0, "DECAY 1 s" }, { 2.0, "DECAY 2 s" },
                                        { 4.0, "DECAY 4 s" }, { 8.0, "DECAY 8 s" } })
    {
        const auto decayCurve = curve (data, label);
        const double measured = decayCurve.figures["reverberation time"];
        EXPECT_GT (measured, previous * 1.8) << decay;
        EXPECT_GT (measured, 0.8 * decay) << decay;
        EXPECT_LT (measured, 1.05 * decay) << decay;
        EXPECT_NEAR (*std::max_element (decayCurve.y.begin(), decayCurve.y.end()), 0.0, 1e-9);
        previous = measured;
    }
}

TEST_F (GuideMeasurements, PunchforgesCurvesKeepTheirShapes)
{
    const auto data = plot ("punchforge-curves");
    const double ceiling = 1.0 / std::sqrt (10.0); // the output normalisation at DRIVE 100
    const double tubeRest = std::tanh (0.35);      // the Tube's offset, taken back out at rest
    struct Extremes
    {
        const char* shaper;
        double lowest, highest;
    };
    for (const auto& [shaper, lowest, highest] : { Extremes { "Soft clip", -ceiling, ceiling }, { "Hard clip", -ceiling, ceiling },
                                                   { "Tube", -(1.0 + tubeRest) * ceiling, (1.0 - tubeRest) * ceiling },
                                                   { "Fold", -ceiling, ceiling }, { "Sine", -ceiling, ceiling } })
    {
        const auto shaped = curve (data, shaper);
        EXPECT_NEAR (at (shaped, 0.0), 0.0, 0.002) << shaper;
        EXPECT_NEAR (*std::min_element (shaped.y.begin(), shaped.y.end()), lowest, 0.002) << shaper;
        EXPECT_NEAR (*std::max_element (shaped.y.begin(), shaped.y.end()), highest, 0.002) << shaper;
    }
    EXPECT_NEAR (at (curve (data, "Hard clip"), 0.05), 0.5 * ceiling, 1e-3);
    EXPECT_NEAR (at (curve (data, "Fold"), 0.3), std::asin (std::sin (3.0)) * 2.0 / juce::MathConstants<double>::pi * ceiling, 1e-3);
}

TEST_F (GuideMeasurements, BlazzersHeatBendsLoudLevelsAndLeavesQuietOnes)
{
    const auto data = plot ("blazzer-heat");
    const juce::String levels ("Level of a 1 kHz sine"), held ("Held input values: the curve's shape");
    const auto transparent = curve (data, "HEAT 0", levels);
    for (size_t i = 0; i < transparent.x.size(); ++i)
        EXPECT_NEAR (transparent.y[i], transparent.x[i], 0.01);

    double previous = 100.0;
    for (const char* heat : { "HEAT 0", "HEAT 25", "HEAT 50", "HEAT 75", "HEAT 100" })
    {
        const auto heated = curve (data, heat, levels);
        EXPECT_NEAR (at (heated, -30.0), -30.0, 0.5) << heat;
        EXPECT_LT (at (heated, 6.0), previous) << heat;
        previous = at (heated, 6.0);

        const auto shape = curve (data, heat, held);
        EXPECT_NEAR (at (shape, 0.0), 0.0, 1e-6) << heat;
    }
    const auto hottest = curve (data, "HEAT 100", held);
    EXPECT_LT (at (hottest, 1.5), -0.9 * at (hottest, -1.5));
}

TEST_F (GuideMeasurements, BitgnawsStepsAreTheLevelsAndHoldsItsKnobsSet)
{
    const auto data = plot ("bitgnaw-reduction");
    const juce::String bitsPanel ("Bit reduction: a 50 Hz sine"), ratePanel ("Rate reduction: a 250 Hz sine");

    // BITS 2: the levels -1, -1/3, 1/3 and 1 (and 0 only for an input of exactly 0).
    std::set<long> levels;
    for (const double value : curve (data, "BITS 2", bitsPanel).y)
        levels.insert (std::lround (value * 3.0));
    EXPECT_EQ (levels, (std::set<long> { -3, -1, 0, 1, 3 }));

    // RATE 100 holds each value for 41 samples at 48 kHz.
    const auto held = curve (data, "RATE 100", ratePanel);
    for (size_t n = 0; n < held.y.size(); ++n)
        if (n % 41 != 0)
        {
            EXPECT_EQ (held.y[n], held.y[n - 1]) << n;
        }
}

TEST_F (GuideMeasurements, NoiseTexturesHaveTheirSlopes)
{
    const auto data = plot ("noise-spectra");
    // Uniform white noise of power 1/3 over 24 kHz, unchanged at COLOR 0.
    const double whiteDensityDb = 10.0 * std::log10 (1.0 / 3.0 / 24000.0);
    const auto white = curve (data, "COLOR 0", "White");
    for (size_t i = 0; i < white.x.size(); ++i)
        if (white.x[i] >= 50.0)
        {
            EXPECT_NEAR (white.y[i], whiteDensityDb, 1.5) << white.x[i];
        }

    const auto brown = curve (data, "COLOR 0", "Brown");
    EXPECT_GT (at (brown, 100.0) - at (brown, 10000.0), 30.0);
}

TEST_F (GuideMeasurements, DrifterSwingsThePitchAroundTheInputs)
{
    const auto data = plot ("drifter-wander");
    std::vector<double> swings;
    for (const char* variant : { "defaults (WOW 50, FLUTTER 50)", "WOW 100 (FLUTTER 50)", "FLUTTER 100 (WOW 50)" })
    {
        // The delay stays within its few milliseconds, so over six seconds the pitch averages the input's.
        const auto cents = curve (data, variant).y;
        double sum = 0.0, squares = 0.0;
        for (const double value : cents)
        {
            sum += value;
            squares += value * value;
        }
        EXPECT_NEAR (sum / (double) cents.size(), 0.0, 3.0) << variant;
        swings.push_back (std::sqrt (squares / (double) cents.size()));
        EXPECT_GT (swings.back(), 10.0) << variant;
    }
    EXPECT_GT (swings[1], swings[0]);
    EXPECT_GT (swings[2], swings[0]);
}
