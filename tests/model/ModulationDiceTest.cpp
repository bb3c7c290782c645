/*
 * Exercises the random roll of modulation routes, from its building blocks up to the finished
 * result. Candidate sources and targets are combined into pairs, pairs already made by routes in
 * use are dropped, and each route is classed as one to keep, re-roll or fill. The roll tests then
 * rely on those parts: they take the free pairs of a starting patch as the pool and check what a
 * given seed does with it. Refused rolls are checked by comparing field snapshots.
 */
#include "PatchFieldVisitor.h"
#include "VariationTestSupport.h"

#include "model/ModulationDice.h"
#include "model/ModulationRouteUse.h"
#include "model/SanitizePatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace kestrune::dsp;
using kestrune::dsp::testing::FieldImage;
using kestrune::dsp::testing::SanitisedPatch;

namespace {

// Builds a route that the dice may re-roll: enabled, with no lock, expression text or controller
// source. The depth of 0.3 also serves as a marker, since a later test recognises a re-rolled
// route by its depth having changed.
void PlainRoute(Patch& p, int r, ModSourceKind source, ControlId destination)
{
    p.mod.route[r].enabled = true;
    p.mod.route[r].source = source;
    p.mod.route[r].destination = destination;
    p.mod.route[r].depth = 0.3f;
}

// An expression program of `sent` reads of the given operands.
void SentReads(ModulationRoute& route, std::initializer_list<float> rows, std::uint8_t count)
{
    int i = 0;
    for (float row : rows) {
        route.expression.instructions[i].op = kExpressionOpSent;
        route.expression.instructions[i].value = row;
        ++i;
    }
    route.expression.count = count;
}

// Turns pairs into plain integers, which can be compared with literal lists and are printed
// readably when a check fails. Order is kept, so comparisons also pin the order of the result.
std::vector<std::pair<int, int>> Pairs(const std::vector<FreeModulationPair>& pairs)
{
    std::vector<std::pair<int, int>> out;
    for (const FreeModulationPair& p : pairs)
        out.emplace_back(static_cast<int>(p.source), p.target);
    return out;
}

std::vector<int> Sources(const std::vector<ModSourceKind>& sources)
{
    std::vector<int> out;
    for (ModSourceKind s : sources)
        out.push_back(static_cast<int>(s));
    return out;
}

int EnabledRoutes(const Patch& p)
{
    int n = 0;
    for (const ModulationRoute& r : p.mod.route)
        n += r.enabled ? 1 : 0;
    return n;
}

} // namespace

TEST(ModulationDice, SourceAndTargetCandidates)
{
    auto p = SanitisedPatch();
    // Vectors are compared, so the order of the candidates matters here and not just their
    // presence.
    EXPECT_EQ(Sources(ModulationSourceCandidates(*p)), (std::vector<int>{0, 3, 7, 1, 2}));
    EXPECT_EQ(ModulationTargetCandidates(*p), (std::vector<ControlId>{89, 90, 7, 8, 176, 185, 141}));

    // A depth of 0.001 makes the first LFO too weak to be worth offering, and source 1 leaves the
    // list.
    p->mod.lfo[0].depth = 0.001f;
    EXPECT_EQ(Sources(ModulationSourceCandidates(*p)), (std::vector<int>{0, 3, 7, 2}));

    // Engine 1 supplies 19, 33 and 40, while the locked 26 is missing. Engine 2 has weight but its
    // strip is off, so it supplies nothing. The wavetable targets 212, 213 and 203 come in through
    // the enabled engine route that reads its audio.
    auto hybrid = SanitisedPatch([](Patch& q) {
        q.architecture = Architecture::Hybrid;
        q.hybrid = {0.0f, 0.5f, 0.4f, 0.0f};
        q.mix.engine[1].filter_enabled = false;
        q.mix.engine[2].enabled = false; // weighted but its strip is off
        q.route.engine[0].enabled = true;
        q.route.engine[0].source = EngineSignalSource::WavetableAudio;
        q.fx.saturation_enabled = false;
        q.fx.chorus_mix = 0.2f;
        q.fx.delay_mix = 0.1f;
        q.fx.delay_enabled = false;
        q.fx.reverb_mix = 0.3f;
        q.lock.control[26] = true;
        q.lock.space = true; // locks 141..153, 176, 185
    });
    EXPECT_EQ(ModulationTargetCandidates(*hybrid), (std::vector<ControlId>{19, 33, 40, 212, 213, 203}));
    // Without the space lock the effect targets come back, but only for effects that are active:
    // 141 stays out because saturation is off, and the delay adds nothing because it is disabled
    // despite its mix of 0.1.
    hybrid->lock.space = false;
    EXPECT_EQ(ModulationTargetCandidates(*hybrid),
              (std::vector<ControlId>{19, 33, 40, 212, 213, 203, 176, 185, 145, 150, 152}));
}

TEST(ModulationDice, FreePairsSkipPairingsThatRoutesInUseAlreadyMake)
{
    // Silencing both LFOs leaves sources 0, 3 and 7, and the locks plus disabled saturation leave
    // targets 176 and 185. Of those six pairings two are taken: source 3 on 176 by route 0, and
    // source 7 on 185 by route 3. Four remain, listed target by target.
    auto p = SanitisedPatch([](Patch& q) {
        q.mod.lfo[0].depth = 0.0f;
        q.mod.lfo[1].depth = 0.0f;
        q.lock.control[89] = q.lock.control[90] = q.lock.control[7] = q.lock.control[8] = true;
        q.fx.saturation_enabled = false;
        PlainRoute(q, 0, ModSourceKind::Velocity, 176);
        q.mod.route[3].source = ModSourceKind::Random; // off but in use
        q.mod.route[3].destination = 185;
    });
    ASSERT_EQ(ModulationTargetCandidates(*p), (std::vector<ControlId>{176, 185}));
    const std::vector<std::pair<int, int>> expected = {{0, 176}, {7, 176}, {0, 185}, {3, 185}};
    EXPECT_EQ(Pairs(CollectFreeModulationPairs(*p)), expected);
    EXPECT_TRUE(HasFreeModulationPair(*p));

    // With the last two targets locked the list is empty, and the yes-or-no query has to agree
    // with it.
    for (ControlId id : {176, 185})
        p->lock.control[id] = true;
    EXPECT_TRUE(CollectFreeModulationPairs(*p).empty());
    EXPECT_FALSE(HasFreeModulationPair(*p));
}

TEST(ModulationDice, RoutesReadBySentInstructions)
{
    // Operands that are not a route number must be ignored: 24 is one past the last route, -1 is
    // negative, and 1.5 must not mark route 1.
    Patch p;
    SentReads(p.mod.route[5], {2.0f, 23.0f, 24.0f, 1.5f, -1.0f, 7.0f}, 5); // the read of 7 lies past count
    SentReads(p.mod.route[9], {11.0f}, 1);
    p.mod.route[9].expression.instructions[1] = {kExpressionOpSent, 12.0f}; // past count
    p.mod.route[10].expression.instructions[0] = {0, 3.0f};                // a constant 3, not a read
    p.mod.route[10].expression.count = 1;
    SentReads(p.mod.route[12], {4.0f}, 200); // counts above 64 read all 64 instructions
    p.mod.route[12].expression.instructions[63] = {kExpressionOpSent, 6.0f};
    const auto read = RoutesReadByExpressions(p);
    std::vector<int> flagged;
    for (int r = 0; r < kModulationRouteCount; ++r)
        if (read[r])
            flagged.push_back(r);
    // Routes 2 and 23 come from route 5, 11 from route 9, and 4 and 6 from the first and last
    // instruction of route 12.
    EXPECT_EQ(flagged, (std::vector<int>{2, 4, 6, 11, 23}));
}

TEST(ModulationDice, RouteClasses)
{
    // The read flag is handed to the classifier as an argument, so a case can claim that the route
    // is read without building an expression that does so.
    struct Case {
        std::string name;
        std::function<void(Patch&)> setup;
        bool read;
        RouteDiceClass expected;
    };
    // Each Keep row starts from a route that would be re-rolled or filled and adds one reason
    // against it. The locked destination works through a section: bus_filter covers 9 to 13 and so
    // protects a route aimed at 9.
    const std::vector<Case> cases = {
        {"plain enabled route", [](Patch& p) { PlainRoute(p, 0, ModSourceKind::Lfo1, 9); }, false,
         RouteDiceClass::Reroll},
        {"read by an expression", [](Patch& p) { PlainRoute(p, 0, ModSourceKind::Lfo1, 9); }, true,
         RouteDiceClass::Keep},
        {"random-locked", [](Patch& p) { PlainRoute(p, 0, ModSourceKind::Lfo1, 9); p.mod.route[0].random_locked = true; },
         false, RouteDiceClass::Keep},
        {"empty slot", [](Patch&) {}, false, RouteDiceClass::Free},
        {"empty slot read by an expression", [](Patch&) {}, true, RouteDiceClass::Keep},
        {"off but in use", [](Patch& p) { p.mod.route[0].depth = 0.9f; }, false, RouteDiceClass::Keep},
        {"controller route", [](Patch& p) { PlainRoute(p, 0, ModSourceKind::MidiCc, 9); }, false,
         RouteDiceClass::Keep},
        {"expression source", [](Patch& p) { PlainRoute(p, 0, ModSourceKind::Expression, 9); }, false,
         RouteDiceClass::Keep},
        {"expression text", [](Patch& p) { PlainRoute(p, 0, ModSourceKind::Lfo2, 9); std::strcpy(p.mod.route[0].expression.text, "x"); },
         false, RouteDiceClass::Keep},
        {"locked destination", [](Patch& p) { PlainRoute(p, 0, ModSourceKind::Lfo2, 9); p.lock.bus_filter = true; }, false,
         RouteDiceClass::Keep},
    };
    for (const Case& c : cases) {
        Patch p;
        c.setup(p);
        EXPECT_EQ(ClassifyRouteForDice(p, 0, c.read), c.expected) << c.name;
    }
    Patch p;
    // Numbers outside the route array, 24 and -1, are classed as Keep, so a caller that acts on
    // the class leaves them alone.
    EXPECT_EQ(ClassifyRouteForDice(p, 24, false), RouteDiceClass::Keep);
    EXPECT_EQ(ClassifyRouteForDice(p, -1, false), RouteDiceClass::Keep);
}

TEST(ModulationDice, LockedPanelsOfferAndChangeNothing)
{
    const std::vector<std::function<void(Patch&)>> locks = {
        [](Patch& p) { p.lock.panel[1] = true; },
        [](Patch& p) { p.lock.panel[4] = true; },
        [](Patch& p) { p.lock.motion = true; },
    };
    for (const auto& lock : locks) {
        // Route 2 is plain and would otherwise be re-rolled, so the refusal has to come from the
        // lock. RandomizeModulationRoutes is called anyway, because it must honour the lock
        // without relying on the caller to ask CanRandomizeModulation first.
        auto p = SanitisedPatch([&](Patch& q) {
            PlainRoute(q, 2, ModSourceKind::Lfo1, 9);
            lock(q);
        });
        EXPECT_FALSE(CanRandomizeModulation(*p));
        const auto before = FieldImage(*p);
        RandomizeModulationRoutes(*p, 12345);
        EXPECT_TRUE(FieldImage(*p) == before);
    }
}

TEST(ModulationDice, OnlyFreeSlotsAndNoFreePairsMeansNothingToRoll)
{
    // These are the seven default targets found by the first test, so locking them empties the
    // pool of pairs. No route is enabled either; a plain one would still be re-rolled, since it
    // can get a new depth without a free pair.
    auto p = SanitisedPatch([](Patch& q) {
        for (ControlId id : {89, 90, 7, 8, 176, 185, 141})
            q.lock.control[id] = true;
    });
    EXPECT_FALSE(CanRandomizeModulation(*p));
    const auto before = FieldImage(*p);
    RandomizeModulationRoutes(*p, 9);
    EXPECT_TRUE(FieldImage(*p) == before);
}

TEST(ModulationDice, EmptySlotsGetAtMostTwoNewPairings)
{
    const auto p = SanitisedPatch();
    ASSERT_TRUE(CanRandomizeModulation(*p));
    const auto pairs = Pairs(CollectFreeModulationPairs(*p));
    // The pool is taken before rolling, because a filled slot uses up its pair.
    const std::set<std::pair<int, int>> free(pairs.begin(), pairs.end());
    std::set<int> counts;
    for (std::uint64_t seed = 1; seed <= 24; ++seed) {
        auto rolled = std::make_unique<Patch>(*p);
        RandomizeModulationRoutes(*rolled, seed);
        const int n = EnabledRoutes(*rolled);
        counts.insert(n);
        std::set<std::pair<int, int>> used;
        // Running only up to the number of enabled routes checks the placement as well: with two
        // filled, they must be routes 0 and 1.
        for (int r = 0; r < n; ++r) {
            const ModulationRoute& route = rolled->mod.route[r];
            ASSERT_TRUE(route.enabled) << "the lowest free slots are filled first";
            const std::pair<int, int> pair{static_cast<int>(route.source), route.destination};
            EXPECT_TRUE(free.count(pair) == 1) << "a free pairing";
            EXPECT_TRUE(used.insert(pair).second) << "each pairing once";
            // Depth may have either sign, so the range from 0.12 up to but not including 0.67
            // applies to its magnitude.
            EXPECT_GE(std::fabs(route.depth), 0.12f);
            EXPECT_LT(std::fabs(route.depth), 0.67f);
            EXPECT_GE(route.slew, 0.005f);
            EXPECT_LT(route.slew, 0.085f);
            EXPECT_EQ(route.mode, ModMode::Add);
            EXPECT_EQ(route.bias, 0.0f);
        }
        // Starts again from the untouched patch, since rolling the already rolled one would meet
        // different free slots and pairs.
        auto again = std::make_unique<Patch>(*p);
        RandomizeModulationRoutes(*again, seed);
        EXPECT_TRUE(FieldImage(*again) == FieldImage(*rolled)) << "same seed, same routes";
    }
    // Over the 24 seeds both outcomes must occur, and a roll that fills nothing must not.
    EXPECT_EQ(counts, (std::set<int>{1, 2}));
}

TEST(ModulationDice, RerolledRoutesRunOutOfPairsAndKeepTheirPairing)
{
    // One target left (176) gives five pairs; eight plain routes into 10 share what one or
    // two filled slots leave.
    const auto p = SanitisedPatch([](Patch& q) {
        // Locks the default targets except 176, which leaves one target for the five default
        // sources.
        for (ControlId id : {89, 90, 7, 8, 185, 141})
            q.lock.control[id] = true;
        // Uses the odd slots 1 to 15, so free slots lie between the plain routes. Control 10 is
        // not among the default targets, so a route still on Key and 10 afterwards has kept its
        // pairing.
        for (int r = 0; r < 8; ++r)
            PlainRoute(q, 2 * r + 1, ModSourceKind::Key, 10);
        q.mod.route[5].slew_division = 9; // tempo-synced slew
        q.mod.route[5].slew = 0.3f;
        SentReads(q.mod.route[3], {15.0f}, 1); // route 15 is read: kept, although plain
        q.mod.route[15].depth = 0.444f;
    });
    ASSERT_EQ(CollectFreeModulationPairs(*p).size(), 5u);
    for (std::uint64_t seed : {3ULL, 4ULL, 5ULL, 6ULL}) {
        auto rolled = std::make_unique<Patch>(*p);
        RandomizeModulationRoutes(*rolled, seed);
        int filled = 0;
        for (int r : {0, 2}) // the free slots before the first plain route
            filled += rolled->mod.route[r].enabled ? 1 : 0;
        int repaired = 0;
        int kept = 0;
        for (int r = 1; r < 16; r += 2) {
            const ModulationRoute& route = rolled->mod.route[r];
            if (r == 15) {
                EXPECT_EQ(route.depth, 0.444f) << "read by an expression";
                continue;
            }
            EXPECT_NE(route.depth, 0.3f) << "every re-rolled route gets a new depth";
            if (route.destination == 176)
                ++repaired;
            else if (route.destination == 10 && route.source == ModSourceKind::Key)
                ++kept;
        }
        // Slots are filled before routes are re-rolled, and both draw on the same five pairs. If
        // two slots are filled, three routes get a new pairing and the other four of the seven
        // keep theirs. Re-rolling first would break this sum.
        EXPECT_EQ(repaired, 5 - filled) << "pairs left after the filled slots";
        EXPECT_EQ(kept, 7 - repaired);
        // Compared with the starting patch and not with the 0.3 written in the setup, because that
        // patch has been through SanitisedPatch in the meantime.
        EXPECT_EQ(rolled->mod.route[5].slew, p->mod.route[5].slew) << "a tempo-synced slew stays";
        EXPECT_EQ(rolled->mod.route[5].slew_division, 9);
    }
}
