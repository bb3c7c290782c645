/*
 * Checks the shared wavetable bank and the oscillator that plays it. The bank tests look at the
 * stored waves, the wrapping and clamping of Read's arguments, and the building of the single
 * instance under threads. The oscillator tests rebuild the expected phase, band level, position
 * glide and table weights by hand, then compare Next with bank reads. The last test holds Run to
 * repeated Next calls on each allowed SIMD target, with two oscillators that start alike and see
 * the same inputs.
 */
#include "engine/dsp/SimdTargets.h"
#include "engine/dsp/WavetableBank.h"
#include "engine/dsp/WavetableOscillator.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cmath>
#include <cstring>
#include <latch>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace kestrune::dsp {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
using Bank = WavetableBank;

TEST(WavetableBank, BasicAtPositionZeroIsASineOfPeakPointNine) {
    const Bank& bank = Bank::Instance();
    for (std::uint32_t level = 0; level < Bank::kLevelCount; ++level) {
        const float* wave = bank.Level(0, 0, level);
        // Every 64th sample gives 32 points per cycle, enough to tell a sine; the quarter cycle at
        // sample 512 must then be exactly the peak.
        for (std::uint32_t m = 0; m < Bank::kCycleLength; m += 64)
            EXPECT_NEAR(wave[m], 0.9 * std::sin(2.0 * M_PI * m / 2048.0), 1e-6) << level << " " << m;
        EXPECT_EQ(wave[512], 0.9f);
    }
    EXPECT_FLOAT_EQ(bank.Read(0, 0.0f, 0.25, 0.0f), 0.9f);
    // Doubling visits harmonics 2, 4 and on to 128. At position 0 each is absent, at position 1
    // harmonic 4 has amplitude 0.25.
    for (std::uint32_t h = 2; h <= 128; h *= 2) {
        EXPECT_EQ(WavetableHarmonicAmplitude(0, 0.0, h), 0.0);
        EXPECT_NEAR(WavetableHarmonicAmplitude(0, 1.0, h), 1.0 / h, 1e-15); // saw-like at position 1
    }
}

TEST(WavetableBank, EveryPositionIsPeakNormalisedWithGuardSamples) {
    const Bank& bank = Bank::Instance();
    for (std::uint32_t t = 0; t < Bank::kTableCount; ++t) {
        for (std::uint32_t i = 0; i < Bank::kPositionCount; ++i) {
            // The peak is taken over all levels of one position, so the bounds below apply to the
            // loudest level and a single level may be quieter.
            float peak = 0.0f;
            for (std::uint32_t l = 0; l < Bank::kLevelCount; ++l) {
                const float* wave = bank.Level(t, i, l);
                // The guard sample after the cycle repeats the first one, so interpolating from
                // sample 2047 towards the next needs no wrap of the index.
                ASSERT_EQ(wave[Bank::kCycleLength], wave[0]) << t << " " << i << " " << l;
                for (std::uint32_t m = 0; m < Bank::kCycleLength; ++m) peak = std::max(peak, std::fabs(wave[m]));
            }
            EXPECT_LE(peak, 0.9000001f) << t << " " << i;
            EXPECT_GT(peak, 0.3f) << t << " " << i; // every position sounds
        }
    }
    // Level 7 holds the fundamental alone, level 0 all 128 harmonics.
    const float* top = bank.Level(8, 8, 7);
    // Ratios of two samples of one wave cancel its gain, so the shapes can be compared whatever
    // scale the normalising gave them. The second check has its ratios the other way up: about
    // 0.7071 for the lone fundamental.
    const float* full = bank.Level(8, 8, 0);
    EXPECT_NEAR(top[512] / top[256], std::sqrt(2.0), 1e-4); // sin(pi/2) / sin(pi/4)
    EXPECT_NE(full[256] / full[512], top[256] / top[512]);
}

TEST(WavetableBank, PhaseAndPositionWrapping) {
    const Bank& bank = Bank::Instance();
    for (const std::uint32_t t : {0u, 3u, 11u}) {
        EXPECT_EQ(bank.Read(t, 0.4f, 1.0, 2.5f), bank.Read(t, 0.4f, 0.0, 2.5f));
        EXPECT_EQ(bank.Read(t, 0.4f, -0.25, 2.5f), bank.Read(t, 0.4f, 0.75, 2.5f));
        EXPECT_EQ(bank.Read(t, 0.4f, 3.125, 1.0f), bank.Read(t, 0.4f, 0.125, 1.0f));
        // Subtracting the floor of -1 from -1e-300 rounds to exactly 1.0, which is outside the
        // cycle, so this phase has to read as 0.
        EXPECT_EQ(bank.Read(t, 0.4f, -1e-300, 1.0f), bank.Read(t, 0.4f, 0.0, 1.0f));
        // Phase 0.3 falls at 0.3 * 2048 = 614.4, so the result is 0.6 of sample 614 and 0.4 of
        // sample 615. Position 1 is stored position 16.
        EXPECT_EQ(bank.Read(t, 1.0f, 0.3, 0.0f), bank.Level(t, 16, 0)[614] * (1.0f - 0.4f) + bank.Level(t, 16, 0)[615] * 0.4f);
        // Positions are held to 0 to 1, and a NaN position reads as 0.
        EXPECT_EQ(bank.Read(t, 1.3f, 0.3, 3.0f), bank.Read(t, 1.0f, 0.3, 3.0f));
        EXPECT_EQ(bank.Read(t, kNaN, 0.3, 3.0f), bank.Read(t, 0.0f, 0.3, 3.0f));
        // Position 0.5 is stored position 8, and at phase 0 on a whole level nothing is left to
        // interpolate.
        EXPECT_EQ(bank.Read(t, 0.5f, 0.0, 7.0f), bank.Level(t, 8, 7)[0]);
    }
    // Table numbers past the last one read table 11. SampleWavetable does the same, reads at level
    // 0, and takes a phase that is not finite as 0.
    EXPECT_EQ(bank.Read(40, 0.5f, 0.1, 0.0f), bank.Read(11, 0.5f, 0.1, 0.0f));
    EXPECT_EQ(SampleWavetable(12, 0.5f, 0.1), bank.Read(11, 0.5f, 0.1, 0.0f));
    EXPECT_EQ(SampleWavetable(2, 0.5f, std::numeric_limits<double>::infinity()), bank.Read(2, 0.5f, 0.0, 0.0f));
    EXPECT_EQ(SampleWavetable(2, 0.5f, std::nan("")), bank.Read(2, 0.5f, 0.0, 0.0f));
}

TEST(WavetableBank, TableNames) {
    const char* names[] = {"Basic", "Hollow", "Vocal", "Metallic", "Folded", "Bell",
                           "Glass", "Reed",   "Brass", "Organ",    "Sync",   "Digital"};
    for (std::uint32_t t = 0; t < 12; ++t) EXPECT_EQ(WavetableTableName(t), names[t]);
    // Names follow the same rule as the tables: a number past the end gives the last one.
    EXPECT_EQ(WavetableTableName(12), "Digital");
    EXPECT_EQ(WavetableTableName(255), "Digital");
}

TEST(WavetableBank, ConcurrentFirstUseBuildsOnce) {
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    // Sized before the threads start, so no element moves and each thread writes its own slot
    // without a lock; the joins make the writes visible to the checks.
    std::vector<const Bank*> seen(kThreads, nullptr);
    std::vector<float> samples(kThreads, 0.0f);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // The latch holds each thread until all eight have arrived, so their calls to Instance
            // overlap as closely as possible.
            start.arrive_and_wait();
            seen[i] = &Bank::Instance();
            samples[i] = seen[i]->Read(5, 0.7f, 0.3, 1.5f);
        });
    }
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(seen[i], seen[0]);
        EXPECT_EQ(samples[i], samples[0]);
    }
    // The count stays 1 also when an earlier test in the same process has already built the bank.
    EXPECT_EQ(Bank::BuildCount(), 1u);
    EXPECT_EQ(&Bank::Instance(), seen[0]);
}

// The phase advances at rate, while the band limit is 0.45 of outputRate. Reset puts the position
// straight at its value, so a test that keeps the same position sees no glide.
WavetableOscillator MakeOscillator(std::uint32_t table, float position, double rate = 96000.0, double outputRate = 48000.0) {
    WavetableOscillator osc;
    osc.Prepare(rate, outputRate);
    osc.Reset(table, position);
    return osc;
}

TEST(WavetableOscillator, ReadsTheBankAtTheBandLevelOfItsFrequency) {
    WavetableOscillator osc = MakeOscillator(3, 0.25f);
    const Bank& bank = Bank::Instance();
    // 128 harmonics of 440 Hz reach 56320 Hz against a limit of 21600 Hz, which gives log2(2.607)
    // + 1, a level of about 2.38.
    const double level = std::log2(440.0 * 128.0 / (0.45 * 48000.0)) + 1.0;
    double phase = 0.0;
    for (int i = 0; i < 100; ++i) {
        const float y = osc.Next(3, 0.25f, 440.0f);
        // Next reads at the phase it holds and moves on afterwards, so the first sample is read at
        // phase 0 and the copy here advances after the check.
        EXPECT_EQ(y, bank.Read(3, 0.25f, phase, static_cast<float>(level))) << i;
        phase += 440.0 / 96000.0;
        phase -= std::floor(phase);
    }
    EXPECT_FLOAT_EQ(osc.BandLevel(), static_cast<float>(level));
    // The formula gives about -2.1 for 20 Hz and 7.9 for 20 kHz; both are held to the range of
    // levels, 0 to 7.
    osc.Next(3, 0.25f, 20.0f);
    EXPECT_EQ(osc.BandLevel(), 0.0f);
    osc.Next(3, 0.25f, 20000.0f);
    EXPECT_EQ(osc.BandLevel(), 7.0f);
}

TEST(WavetableOscillator, SilenceAboveTheBandLimitAndForNonFiniteFrequencies) {
    WavetableOscillator osc = MakeOscillator(0, 0.5f);
    osc.Next(0, 0.5f, 1000.0f);
    const double phase = osc.Phase();
    // The limit itself is already silent, not only frequencies above it.
    EXPECT_EQ(osc.Next(0, 0.5f, 21600.0f), 0.0f); // 0.45 of 48 kHz
    EXPECT_NE(osc.Phase(), phase);                // the phase keeps running
    const double running = osc.Phase();
    // A frequency that is not finite stops everything: the output is 0, and neither the phase nor
    // the position moves, though the target is now 0.9.
    for (const float f : {kNaN, std::numeric_limits<float>::infinity()}) {
        EXPECT_EQ(osc.Next(0, 0.9f, f), 0.0f);
        EXPECT_EQ(osc.Phase(), running); // frozen
        EXPECT_EQ(osc.Position(), 0.5f);
    }
    // Without Prepare there is no sample rate to work from, and the oscillator stays silent.
    WavetableOscillator unprepared;
    EXPECT_EQ(unprepared.Next(0, 0.5f, 440.0f), 0.0f);
}

TEST(WavetableOscillator, PositionGlidesAndSnaps) {
    WavetableOscillator osc = MakeOscillator(1, 0.0f, 1000.0, 1000.0);
    // The glide has a time constant of 5 ms, which is 5 samples at 1000 Hz, so each step covers
    // about 0.181 of the remaining distance.
    const float c = static_cast<float>(1.0 - std::exp(-1.0 / 5.0));
    osc.Next(1, 1.0f, 10.0f);
    EXPECT_FLOAT_EQ(osc.Position(), c);
    // After 201 steps in all the distance left would be e^-40.2, far less than a float can show
    // near 1.
    for (int i = 0; i < 200; ++i) osc.Next(1, 1.0f, 10.0f);
    EXPECT_NEAR(osc.Position(), 1.0f, 2e-7f);
    const float settled = osc.Position();
    osc.Next(1, kNaN, 10.0f); // a NaN target glides toward 0
    EXPECT_FLOAT_EQ(osc.Position(), settled * (1.0f - c));
    osc.Reset(1, 0.0f);
    osc.Next(1, 5e-8f, 10.0f); // within 1e-7 of the target: snaps onto it
    EXPECT_EQ(osc.Position(), 5e-8f);
    // Reset applies the same limits to a starting position: 7 becomes 1 and NaN becomes 0.
    osc.Reset(1, 7.0f);
    EXPECT_EQ(osc.Position(), 1.0f);
    osc.Reset(1, kNaN);
    EXPECT_EQ(osc.Position(), 0.0f);
}

TEST(WavetableOscillator, TableChangeCrossfadesWithAFiveMillisecondStep) {
    WavetableOscillator osc = MakeOscillator(2, 0.5f, 48000.0, 48000.0);
    // 5 ms is 240 samples at 48 kHz, so a step is about 0.00416.
    const float c = static_cast<float>(1.0 - std::exp(-1.0 / (48000.0 * 0.005)));
    const Bank& bank = Bank::Instance();
    osc.Next(2, 0.5f, 300.0f);
    // Taken before the table changes, since this is the phase the next sample is read at.
    const double phase = osc.Phase();
    const float level = osc.BandLevel();
    const float y = osc.Next(9, 0.5f, 300.0f);
    // Written as a glide step from 1 towards 0, not as 1 - c, so that it rounds as the expected
    // weight must for an exact comparison. The first sample after the change already carries the
    // step.
    const float oldWeight = 1.0f + (0.0f - 1.0f) * c;
    EXPECT_EQ(osc.TableWeight(2), oldWeight);
    EXPECT_EQ(osc.TableWeight(9), c);
    EXPECT_FLOAT_EQ(y, oldWeight * bank.Read(2, 0.5f, phase, level) + c * bank.Read(9, 0.5f, phase, level));
    // One second is 200 time constants. The old table must then weigh exactly 0, not a small
    // remainder, while the new one need only be close to 1.
    for (int i = 0; i < 48000; ++i) osc.Next(9, 0.5f, 300.0f);
    EXPECT_EQ(osc.TableWeight(2), 0.0f);
    EXPECT_GT(osc.TableWeight(9), 0.9999f);

    // A table above 11 plays Digital.
    WavetableOscillator digital = MakeOscillator(200, 0.5f);
    WavetableOscillator eleven = MakeOscillator(11, 0.5f);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(digital.Next(200, 0.5f, 500.0f), eleven.Next(11, 0.5f, 500.0f));
    EXPECT_EQ(digital.TableWeight(11), 1.0f);
}

// The run form against one sample at a time on every target the processor allows: the same
// samples, phase and position bit for bit while the frequency holds, glides, steps inside a
// run, stops being finite, crosses the band limit, runs backwards, and while the position moves
// or holds from the note's start (where a run whose frequency holds reads at one spot).
TEST(WavetableOscillator, EveryTargetRunsAsSampleBySample) {
    // One way of driving both oscillators through twelve runs. A stepAt of 64 means no step, since
    // no run is longer than 64 samples.
    struct Case {
        const char* name;
        float position;
        float startHz;
        float glidePerSample; // added to the frequency each sample
        std::uint32_t stepAt;   // the frequency doubles from this sample of each run
        std::uint32_t samples;  // per run
        bool positionMoves = true; // else the note starts at the position and it holds
    };
    const Case cases[] = {
        {"held frequency, a whole run", 0.3f, 220.0f, 0.0f, 64, 64},
        {"held frequency, odd runs", 0.7f, 330.0f, 0.0f, 64, 13},
        {"a step inside each run", 0.5f, 110.0f, 0.0f, 5, 16},
        {"a glide, a level per sample", 0.2f, 300.0f, 0.37f, 64, 40},
        {"the position at its end", 1.0f, 440.0f, 0.0f, 64, 64},
        {"a step past the band limit", 0.4f, 12000.0f, 0.0f, 9, 33},
        {"a run of one", 0.6f, 523.25f, 0.0f, 64, 1},
        {"a negative frequency, the phase below 0", 0.35f, -220.0f, 0.0f, 64, 29},
        {"a held position, a whole run", 0.3f, 220.0f, 0.0f, 64, 64, false},
        {"a held position, odd runs", 0.7f, 330.0f, 0.0f, 64, 13, false},
        {"a held position, a step inside each run", 0.55f, 110.0f, 0.0f, 5, 16, false},
        {"a held position, a glide", 0.45f, 300.0f, 0.37f, 64, 40, false},
        {"a held position at its end, past the band limit", 1.0f, 12000.0f, 0.0f, 9, 33, false},
        {"a held position at its start, a low level", 0.0f, 60.0f, 0.0f, 64, 48, false},
    };
    const std::int64_t allowed = AllowedSimdTargets();
    // Visits the allowed targets one bit at a time, lowest first.
    for (std::int64_t t = allowed; t != 0; t &= t - 1) {
        const std::int64_t target = t & -t;
        RestrictSimdTargets(target);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(hwy::TargetName(target)) + ", " + c.name);
            // Starting at 0 makes the position glide towards its targets; starting at the case's
            // own position leaves it nothing to glide.
            const float start = c.positionMoves ? 0.0f : c.position;
            WavetableOscillator run = MakeOscillator(5, start);
            WavetableOscillator single = MakeOscillator(5, start);
            float hertz = c.startHz;
            std::vector<float> frequencies(c.samples), out(c.samples);
            for (int r = 0; r < 12; ++r) {
                // The position moves between runs, then holds for the last ones.
                const float position =
                    r < 8 && c.positionMoves ? c.position * static_cast<float>(r + 1) / 8.0f : c.position;
                for (std::uint32_t k = 0; k < c.samples; ++k) {
                    // The doubling is applied to this sample alone and not kept in hertz, so each
                    // run starts again from the lower frequency. The 12000 Hz cases step to 24000
                    // Hz, past the 21600 Hz limit.
                    frequencies[k] = k >= c.stepAt ? 2.0f * hertz : hertz;
                    // The glide carries over from run to run: 0.37 Hz a sample takes 300 Hz to
                    // about 478 Hz over twelve runs of 40.
                    hertz += c.glidePerSample;
                }
                // One infinite frequency in the middle of the sixth run tests the stop and the
                // restart within a run. For a run of one sample it is the whole run.
                if (r == 5) frequencies[c.samples / 2] = std::numeric_limits<float>::infinity();
                run.Run(5, position, frequencies.data(), out.data(), c.samples);
                for (std::uint32_t k = 0; k < c.samples; ++k) {
                    const float expected = single.Next(5, position, frequencies[k]);
                    // Comparing bytes also tells -0.0 from 0.0.
                    ASSERT_EQ(std::memcmp(&expected, &out[k], sizeof expected), 0)
                        << "run " << r << " sample " << k << ": " << out[k] << " against " << expected;
                }
                // Checking the state after each run shows a difference at the run where it arises,
                // before it can reach later samples.
                ASSERT_EQ(run.Phase(), single.Phase()) << "run " << r;
                ASSERT_EQ(run.Position(), single.Position()) << "run " << r;
            }
        }
    }
    RestrictSimdTargets(allowed);
}

} // namespace
} // namespace kestrune::dsp
