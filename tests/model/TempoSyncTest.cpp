#include "model/ControlAccess.h"
#include "model/ControlTable.h"
#include "model/TempoSync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

using namespace kestrune::dsp;

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
} // namespace

TEST(TempoSync, DivisionTableNamesAndLengths)
{
    struct Row { int index; std::string_view name; float beats; };
    const Row rows[] = {
        {0, "FREE", 0.0f},       {1, "1/128 T", 1.0f / 48}, {2, "1/128", 1.0f / 32}, {3, "1/128 D", 3.0f / 64},
        {4, "1/64 T", 1.0f / 24}, {5, "1/64", 1.0f / 16},   {6, "1/64 D", 3.0f / 32}, {7, "1/32 T", 1.0f / 12},
        {8, "1/32", 1.0f / 8},    {9, "1/32 D", 3.0f / 16}, {10, "1/16 T", 1.0f / 6}, {11, "1/16", 0.25f},
        {12, "1/16 D", 0.375f},   {13, "1/8 T", 1.0f / 3},  {14, "1/8", 0.5f},        {15, "1/8 D", 0.75f},
        {16, "1/4 T", 2.0f / 3},  {17, "1/4", 1.0f},        {18, "1/4 D", 1.5f},      {19, "1/2 T", 4.0f / 3},
        {20, "1/2", 2.0f},        {21, "1/2 D", 3.0f},      {22, "1/1 T", 8.0f / 3},  {23, "1/1", 4.0f},
        {24, "1/1 D", 6.0f},      {25, "2/1 T", 16.0f / 3}, {26, "2/1", 8.0f},        {27, "2/1 D", 12.0f},
        {28, "4/1 T", 32.0f / 3}, {29, "4/1", 16.0f},       {30, "4/1 D", 24.0f},     {31, "8/1 T", 64.0f / 3},
        {32, "8/1", 32.0f},       {33, "8/1 D", 48.0f},
    };
    static_assert(std::size(rows) == kTempoDivisionCount);
    for (const Row& r : rows) {
        const auto division = static_cast<std::uint8_t>(r.index);
        EXPECT_EQ(TempoDivisionName(division), r.name) << r.index;
        // At 60 BPM one beat lasts one second.
        EXPECT_FLOAT_EQ(TempoDivisionSeconds(division, 60.0f), r.beats) << r.index;
    }
    EXPECT_EQ(TempoDivisionName(34), "FREE");
    EXPECT_EQ(TempoDivisionName(200), "FREE");
}

TEST(TempoSync, UnusableTemposCountAs120)
{
    for (float bpm : {120.0f, 0.0f, 2000.0f, kNaN, kInf, -kInf, 0.5f})
        EXPECT_EQ(TempoDivisionSeconds(17, bpm), 0.5f) << bpm;
    EXPECT_EQ(TempoDivisionSeconds(17, 1.0f), 60.0f);
    EXPECT_EQ(TempoDivisionSeconds(17, 1000.0f), 0.06f);
    EXPECT_EQ(TempoDivisionSeconds(0, 120.0f), 0.0f);
    EXPECT_EQ(TempoDivisionSeconds(34, 120.0f), 0.0f);
}

TEST(TempoSync, SyncKindsOfControls)
{
    struct Case { int id; TempoSyncUnit unit; };
    for (Case c : {Case{14, TempoSyncUnit::Seconds}, {17, TempoSyncUnit::Seconds}, {147, TempoSyncUnit::Seconds},
                   {151, TempoSyncUnit::Seconds}, {214, TempoSyncUnit::Seconds}, {145, TempoSyncUnit::Milliseconds},
                   {144, TempoSyncUnit::RateHz}, {154, TempoSyncUnit::RateHz}, {156, TempoSyncUnit::RateHz},
                   {186, TempoSyncUnit::RateHz}, {188, TempoSyncUnit::RateHz}, {190, TempoSyncUnit::RateHz},
                   {221, TempoSyncUnit::RateHz}, {9, TempoSyncUnit::None}, {185, TempoSyncUnit::None},
                   {16, TempoSyncUnit::None}, {8, TempoSyncUnit::None}, {72, TempoSyncUnit::None},
                   {226, TempoSyncUnit::None}, {65535, TempoSyncUnit::None}})
        EXPECT_EQ(TempoSyncKind(static_cast<ControlId>(c.id)), c.unit) << c.id;

    int following = 0;
    for (int id = 0; id < kControlCount; ++id)
        following += TempoSyncKind(static_cast<ControlId>(id)) != TempoSyncUnit::None ? 1 : 0;
    // Attack, decay and release of the shared envelope, four operators, three layer amp and
    // filter envelopes and the wavetable's two (39 in all), delay time, reverb decay, chorus
    // depth and the seven rates.
    EXPECT_EQ(following, 49);
}

TEST(TempoSync, DivisionValuesInEachUnit)
{
    EXPECT_FLOAT_EQ(TempoDivisionValue(144, 17, 120.0f), 2.0f);    // 1/4 as a chorus rate
    EXPECT_FLOAT_EQ(TempoDivisionValue(145, 11, 120.0f), 125.0f);  // 1/16 as a chorus depth
    EXPECT_FLOAT_EQ(TempoDivisionValue(147, 16, 120.0f), 1.0f / 3.0f);
    EXPECT_EQ(TempoDivisionValue(9, 17, 120.0f), 0.0f);
    EXPECT_EQ(TempoDivisionValue(147, 0, 120.0f), 0.0f);
    EXPECT_EQ(TempoDivisionValue(147, 34, 120.0f), 0.0f);

    EXPECT_FLOAT_EQ(TempoDivisionValue(17, 33, 30.0f), 96.0f);
    EXPECT_FALSE(IsTempoDivisionValid(17, 33, 30.0f)) << "96 s is beyond the 30 s release";
    EXPECT_TRUE(IsTempoDivisionValid(17, 17, 120.0f));
    EXPECT_FALSE(IsTempoDivisionValid(17, 0, 120.0f));
    EXPECT_FALSE(IsTempoDivisionValid(17, 34, 120.0f));
    EXPECT_FALSE(IsTempoDivisionValid(9, 17, 120.0f));
    EXPECT_FALSE(IsTempoDivisionValid(72, 17, 120.0f));
    EXPECT_FALSE(IsTempoDivisionValid(145, 17, 120.0f)) << "500 ms is beyond the 30 ms chorus depth";
}

TEST(TempoSync, NearestDivision)
{
    struct Case { int id; float value; float bpm; int expected; };
    for (Case c : {Case{147, 0.31f, 120.0f, 16}, // 1/4 T
                   {154, 1.0f, 120.0f, 20},      // 1 Hz is one cycle per "1/2"
                   {147, 0.5f, 120.0f, 17},
                   {147, 1e9f, 120.0f, 26},      // the longest delay division within 4 s: 2/1 = 4 s
                   {147, -5.0f, 120.0f, 1},      // clamped up to a tiny value: the shortest division
                   {147, kNaN, 120.0f, 0},
                   {147, kInf, 120.0f, 0},
                   {9, 1000.0f, 120.0f, 0},
                   {72, 1.0f, 120.0f, 0},
                   {145, 12.0f, 30.0f, 0},       // no division fits the chorus depth at 30 BPM
                   {147, 0.0306186229f, 50.0f, 1}}) // equally far from 1/128 T and 1/128: the lower index
        EXPECT_EQ(NearestTempoDivision(static_cast<ControlId>(c.id), c.value, c.bpm), c.expected)
            << c.id << " " << c.value;
}

TEST(TempoSync, TempoDiffers)
{
    EXPECT_FALSE(TempoDiffers(120.0f, 120.0005f));
    EXPECT_FALSE(TempoDiffers(120.0f, 120.0f));
    EXPECT_TRUE(TempoDiffers(120.0f, 121.0f));
    EXPECT_TRUE(TempoDiffers(120.0f, 120.005f)); // above the 0.001 tolerance
    EXPECT_TRUE(TempoDiffers(0.0f, 0.0005f));
    EXPECT_FALSE(TempoDiffers(-1.0f, -1.0f));
    EXPECT_TRUE(TempoDiffers(kNaN, kNaN));
    EXPECT_TRUE(TempoDiffers(kNaN, 120.0f));
}

// The derivation skips the controls when none is synced: a division at any one of them, the
// bytes past the last whole word included, counts.
TEST(TempoSync, AnyControlSyncedSeesADivisionAtEveryControl)
{
    Patch p;
    EXPECT_FALSE(AnyControlSynced(p.tempo));
    for (int i = 0; i < kControlCount; ++i) {
        p.tempo.control[i] = kTempoDivisionCount; // an impossible one too, which the derivation clears
        EXPECT_TRUE(AnyControlSynced(p.tempo)) << "control " << i;
        p.tempo.control[i] = kTempoFree;
    }
}

TEST(TempoSync, ApplyWritesEverySyncedValue)
{
    Patch p;
    p.tempo.control[147] = 17;  // delay 1/4
    p.tempo.control[144] = 17;  // chorus rate 1/4 -> 2 Hz
    p.tempo.control[17] = 33;   // release 8/1 D, too long at 30 BPM
    p.tempo.control[9] = 17;    // the cutoff cannot follow
    p.tempo.control[72] = 5;    // a retired id
    p.tempo.control[14] = 99;   // impossible byte
    p.rhythm[3].smooth_division = 23; // 1/1 at 120: 2 s, limited to 0.1
    p.rhythm[4].smooth_division = 200;
    p.mod.route[2].slew_division = 32; // 8/1 at 120: 16 s, limited to 5
    p.route.engine[5].slew_division = 11; // 1/16 at 120: 0.125 s
    p.route.engine[6].slew_division = 34;

    ApplyTempoSync(p, 120.0f);
    EXPECT_FLOAT_EQ(p.fx.delay_time, 0.5f);
    EXPECT_FLOAT_EQ(p.fx.chorus_rate, 2.0f);
    EXPECT_FLOAT_EQ(p.env.release, 24.0f);
    EXPECT_EQ(p.tempo.control[9], 0);
    EXPECT_EQ(p.filter.cutoff, 5200.0f);
    EXPECT_EQ(p.tempo.control[72], 0);
    EXPECT_EQ(p.tempo.control[14], 0);
    EXPECT_EQ(p.env.attack, 0.008f);
    EXPECT_EQ(p.rhythm[3].smooth, 0.1f);
    EXPECT_EQ(p.rhythm[4].smooth_division, 0);
    EXPECT_EQ(p.rhythm[4].smooth, 0.003f);
    EXPECT_EQ(p.mod.route[2].slew, 5.0f);
    EXPECT_FLOAT_EQ(p.route.engine[5].slew, 0.125f);
    EXPECT_EQ(p.route.engine[6].slew_division, 0);
    EXPECT_EQ(p.route.engine[6].slew, 0.012f);

    ApplyTempoSync(p, 30.0f);
    EXPECT_EQ(p.env.release, 30.0f) << "96 s limited to the release range";
    EXPECT_EQ(p.tempo.control[17], 33) << "an out-of-range division stays, only its value is limited";
    EXPECT_FLOAT_EQ(p.fx.delay_time, 2.0f);
}
