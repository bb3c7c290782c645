// Patch bay commands on a patch: typing, free slots, messages and what stays untouched.
#include "ui/main/PatchBayCommands.h"

#include "model/ControlTable.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace kestrune::desktop {
namespace {

// Drives the patch bay commands on plain dsp::Patch values and checks both the patch and the
// result each command returns. Cable builds a route aimed at this helper's control, the first
// modulatable one, and the commands place it in patch.route.engine, change it there or switch it
// off. A slot counts as free when its enabled flag is off, whatever else the record holds, and
// adding takes the lowest free one. The result carries an optional status text with its hold, a
// changed flag and a renamesSound flag. Refused commands must leave every byte of the patch as it
// was.
dsp::ControlId Target()
{
    for (int c = 0; c < dsp::kControlCount; ++c)
        if (const auto* d = dsp::FindControlDescriptor(static_cast<dsp::ControlId>(c)); d && d->modulatable)
            return static_cast<dsp::ControlId>(c);
    return 0;
}

// Starts from a ready-made cable and overrides the fields the tests vary, so the remaining ones,
// such as slew, keep the values EngineSignalCable gives them.
dsp::EngineRoute Cable(dsp::EngineSignalSource source, dsp::EngineRouteTarget target, float amount = 0.35f)
{
    auto route = EngineSignalCable(Target(), 0);
    route.enabled = false; // the command sets it
    route.source = source;
    route.target = target;
    route.amount = amount;
    return route;
}

// Collects the on flags in slot order, so that one comparison covers both the number of slots and
// their state.
std::vector<bool> Enabled(const dsp::Patch& patch)
{
    std::vector<bool> flags;
    for (const auto& route : patch.route.engine)
        flags.push_back(route.enabled);
    return flags;
}

using S = dsp::EngineSignalSource;
using T = dsp::EngineRouteTarget;

TEST(PatchBayCommands, AddTypesTheCableAndNamesItsParts)
{
    // Audio sent to a control gains the envelope follower suffix, while Velocity to a control does
    // not. Velocity to master audio is refused for its signal type. The last two rows use a pair
    // that row two accepts, so their refusal comes from the control id alone. A control of 0 here
    // means that the cable keeps its own.
    const struct { S source; T target; bool accepted; const char* text; int hold; dsp::ControlId control = 0; } cases[] = {
        {S::WavetableAudio, T::Control, true, "WAVETABLE AUDIO > CONTROL / ENVELOPE FOLLOWER", 80},
        {S::Velocity, T::Control, true, "VELOCITY > CONTROL", 80},
        {S::FmAudio, T::MasterAudio, true, "FM AUDIO > MASTER AUDIO", 80},
        {S::Velocity, T::MasterAudio, false, "ROUTE REJECTED / INCOMPATIBLE SIGNAL TYPES", 90},
        {S::Retired, T::Control, false, "ROUTE REJECTED / INCOMPATIBLE SIGNAL TYPES", 90},
        {S::Velocity, T::Control, false, "ROUTE REJECTED / INCOMPATIBLE SIGNAL TYPES", 90, dsp::kNoControl},
        {S::Velocity, T::Control, false, "ROUTE REJECTED / INCOMPATIBLE SIGNAL TYPES", 90, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        dsp::Patch patch{};
        const auto before = patch;
        auto cable = Cable(c.source, c.target);
        if (c.control != 0)
            cable.control = c.control;
        const auto result = AddPatchCable(patch, cable);
        ASSERT_TRUE(result.status.has_value());
        EXPECT_EQ(*result.status, (StatusReport{c.text, c.hold}));
        EXPECT_EQ(result.changed, c.accepted);
        // An accepted cable also asks for the sound to be renamed, which an update does not.
        EXPECT_EQ(result.renamesSound, c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(patch.route.engine[0].enabled);
            EXPECT_EQ(patch.route.engine[0].source, c.source);
        } else {
            EXPECT_EQ(std::memcmp(&before, &patch, sizeof patch), 0);
        }
    }
}

TEST(PatchBayCommands, SlotsFillInOrderUntilTheBayIsFull)
{
    const auto add = Cable(S::SubtractiveAudio, T::Control);
    struct Step {
        const char* name;
        std::vector<int> enabledBefore; // slots in use before the step
        int expectSlot;                 // where the cable lands; -1 for FULL
    };
    // The gaps decide the result: with slots 0 to 9 and 11 on, the lowest free one is 10, and with
    // 0, 1, 2 and 4 on it is 3.
    const Step steps[] = {
        {"11 in use: the free slot", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11}, 10},
        {"12 in use: full", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, -1},
        {"slot 3 of 5 removed", {0, 1, 2, 4}, 3},
        {"empty bay", {}, 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        dsp::Patch patch{};
        for (const int slot : step.enabledBefore) {
            // Slots are written directly because AddPatchCable would fill them in order and could
            // not leave a gap. The 0.9 amount and FM source tell these cables from the added one.
            patch.route.engine[slot] = Cable(S::FmAudio, T::FilterBus, 0.9f);
            patch.route.engine[slot].enabled = true;
        }
        const auto before = patch;
        const auto result = AddPatchCable(patch, add);
        if (step.expectSlot < 0) {
            EXPECT_EQ(*result.status, (StatusReport{"PATCH BAY FULL", 90}));
            EXPECT_FALSE(result.changed);
            EXPECT_EQ(std::memcmp(&before, &patch, sizeof patch), 0);
            // The slot is -1 here and must not reach the indexing below.
            continue;
        }
        for (int s = 0; s < dsp::kEngineRouteCount; ++s) {
            // Just the expected slot may differ from the copy; the others must keep both their
            // flag and their source, including slots that were off.
            const bool mine = s == step.expectSlot;
            EXPECT_EQ(patch.route.engine[s].enabled, mine || before.route.engine[s].enabled) << s;
            EXPECT_EQ(patch.route.engine[s].source, mine ? S::SubtractiveAudio : before.route.engine[s].source) << s;
        }
        EXPECT_FLOAT_EQ(patch.route.engine[step.expectSlot].amount, 0.35f);
    }
}

TEST(PatchBayCommands, RemoveKeepsTheRecordAndTheNextAddOverwritesIt)
{
    dsp::Patch patch{};
    for (int i = 0; i < 5; ++i)
        AddPatchCable(patch, Cable(S::FmAudio, T::FilterBus, 0.1f * static_cast<float>(i + 1)));
    // The amounts rise by 0.1 per slot, so slot 3 holds 0.4 and slot 4 holds 0.5. Removing clears
    // the enabled flag and leaves the target and amount readable.
    const auto removed = RemovePatchCable(patch, 3);
    EXPECT_EQ(*removed.status, (StatusReport{"PATCH CABLE REMOVED", 50}));
    EXPECT_FALSE(patch.route.engine[3].enabled);
    EXPECT_EQ(patch.route.engine[3].target, T::FilterBus);
    EXPECT_FLOAT_EQ(patch.route.engine[3].amount, 0.4f);
    // Removing a slot that is already off gives the same message, not a refusal.
    EXPECT_EQ(*RemovePatchCable(patch, 3).status, (StatusReport{"PATCH CABLE REMOVED", 50}));

    // Slot 3 is the lowest free slot again. The new cable replaces the whole record, so the old
    // FilterBus target and 0.4 amount do not leak into it.
    AddPatchCable(patch, EngineSignalCable(Target(), 9));
    EXPECT_TRUE(patch.route.engine[3].enabled);
    EXPECT_EQ(patch.route.engine[3].source, S::WavetableAudio);
    EXPECT_EQ(patch.route.engine[3].target, T::Control);
    EXPECT_FLOAT_EQ(patch.route.engine[3].slew, 0.018f);

    // Slot 12 is the first one past the end. The value 1 << 40 has its low 32 bits all zero, so an
    // index narrowed before the range check would hit slot 0, which holds a cable.
    for (const std::uint64_t slot : {std::uint64_t{12}, std::uint64_t{1} << 40}) {
        const auto before = patch;
        const auto result = RemovePatchCable(patch, slot);
        EXPECT_FALSE(result.changed);
        EXPECT_FALSE(result.status.has_value());
        EXPECT_EQ(std::memcmp(&before, &patch, sizeof patch), 0);
    }
    EXPECT_EQ(*ClearPatchBay(patch).status, (StatusReport{"PATCH BAY CLEARED", 55}));
    EXPECT_EQ(Enabled(patch), std::vector<bool>(12, false));
    // Clearing also just switches the cables off, so slot 4 still has its amount of 0.5.
    EXPECT_FLOAT_EQ(patch.route.engine[4].amount, 0.5f);
}

TEST(PatchBayCommands, UpdateNeedsACableAndKeepsItWhenTheNewOneIsRejected)
{
    dsp::Patch patch{};
    AddPatchCable(patch, Cable(S::FmAudio, T::FilterBus, 0.2f));
    // The patch carries over from row to row. Row one retypes slot 0, row two is refused and must
    // keep row one's cable, and the last two name an empty slot and one past the end. Those two
    // return no status at all, which a null text stands for.
    const struct { std::uint64_t slot; dsp::EngineRoute route; bool changed; const char* text; } cases[] = {
        {0, Cable(S::AdditiveAudio, T::Control, 0.7f), true, "PATCH CABLE UPDATED"},
        {0, Cable(S::Velocity, T::MasterAudio, 0.9f), false, "ROUTE REJECTED / INCOMPATIBLE SIGNAL TYPES"},
        {1, Cable(S::AdditiveAudio, T::Control, 0.9f), false, nullptr},
        {12, Cable(S::AdditiveAudio, T::Control, 0.9f), false, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        const auto before = patch;
        const auto result = UpdatePatchCable(patch, c.slot, c.route);
        EXPECT_EQ(result.changed, c.changed);
        EXPECT_FALSE(result.renamesSound);
        EXPECT_EQ(result.status.has_value(), c.text != nullptr);
        if (c.text != nullptr) {
            EXPECT_EQ(result.status->text, c.text);
        }
        if (!c.changed) {
            EXPECT_EQ(std::memcmp(&before, &patch, sizeof patch), 0);
        }
    }
    EXPECT_EQ(patch.route.engine[0].source, S::AdditiveAudio);
    EXPECT_FLOAT_EQ(patch.route.engine[0].amount, 0.7f);
    // Cable hands over a route with enabled off, so the update itself has to leave the slot
    // switched on.
    EXPECT_TRUE(patch.route.engine[0].enabled);
}

} // namespace
} // namespace kestrune::desktop
