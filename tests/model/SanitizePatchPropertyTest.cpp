/*
 * Feeds random patches to SanitizePatch and checks that each result obeys the rules of a valid
 * patch and that a second pass changes nothing. GarbagePatch builds the input from a seed, with
 * GarbageWriter giving each field a value of its own type, and CheckSanitised collects broken
 * rules in a Violations object. ForEachPatchField is used both to write the garbage and to inspect
 * the result, so a field it missed would go unnoticed. A separate test therefore checks its
 * coverage against the memory layout of Patch.
 */
#include "PatchFieldVisitor.h"
#include "SplitMix64.h"

#include "model/ControlAccess.h"
#include "model/ControlTable.h"
#include "model/EngineRouteTyping.h"
#include "model/ModulationRouteUse.h"
#include "model/SanitizePatch.h"
#include "model/TempoSync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

using namespace kestrune::dsp;
using kestrune::dsp::testing::FieldImage;
using kestrune::dsp::testing::ForEachPatchField;
using kestrune::dsp::testing::SplitMix64;

namespace {

// Writes a random value of the right type into each field: floats include NaN, both
// infinities and raw bit patterns; integers lean towards the small values where the
// interesting ids and enum values lie; bools are only ever 0 or 1.
struct GarbageWriter {
    // Held by reference, so a copy of the writer draws from the same stream instead of repeating
    // values.
    SplitMix64& rng;

    void operator()(float& v)
    {
        const std::uint64_t r = rng();
        // The low three bits pick the kind, so half of all floats are special values or raw bit
        // patterns. The others use higher bits of the same number: 16 bits spread over -3..3, then
        // a scale, which reaches 90000 in size and falls both inside and outside the ranges of
        // controls.
        switch (r % 8) {
        case 0: v = std::numeric_limits<float>::quiet_NaN(); break;
        case 1: v = std::numeric_limits<float>::infinity(); break;
        case 2: v = -std::numeric_limits<float>::infinity(); break;
        case 3: v = std::bit_cast<float>(static_cast<std::uint32_t>(r >> 32)); break;
        default: {
            constexpr float kScales[4] = {1.0f, 10.0f, 1000.0f, 30000.0f};
            const float unit = static_cast<float>((r >> 11) & 0xFFFF) / 65535.0f * 6.0f - 3.0f;
            v = unit * kScales[(r >> 40) % 4];
        }
        }
    }
    // A plain overload is preferred to the template below, which would also accept bool. That
    // matters because a bool holding a byte other than 0 or 1 is not valid to read.
    void operator()(bool& b) { b = (rng() & 1) != 0; }

    template <typename T>
        requires std::is_integral_v<T> || std::is_enum_v<T>
    void operator()(T& v)
    {
        const std::uint64_t r = rng();
        std::uint64_t raw = r >> 8;
        switch (r % 4) {
        case 0: raw %= 16; break;
        case 1: raw %= 300; break;
        case 2: raw = raw % 8 == 0 ? 1000000 + raw % 4 : raw; break;
        default: break;
        }
        // Casting to a narrower type keeps only the low bits, so 299 becomes 43 in an unsigned
        // 8-bit field. Enums go through their underlying type and can therefore hold values that
        // no enumerator names.
        if constexpr (std::is_enum_v<T>)
            v = static_cast<T>(static_cast<std::underlying_type_t<T>>(raw));
        else
            v = static_cast<T>(raw);
    }
};

// A patch whose padding is random too, with every field overwritten by a typed garbage value.
std::unique_ptr<Patch> GarbagePatch(std::uint64_t seed)
{
    SplitMix64 rng{seed};
    auto patch = std::make_unique<Patch>();
    auto* bytes = reinterpret_cast<unsigned char*>(patch.get());
    // The raw fill must come before the typed fields, or it would overwrite them and leave invalid
    // bools. The last copy is shortened when fewer than eight bytes remain, so it does not run
    // past the patch.
    for (std::size_t i = 0; i < sizeof(Patch); i += sizeof(std::uint64_t)) {
        const std::uint64_t word = rng();
        std::memcpy(bytes + i, &word, std::min(sizeof word, sizeof(Patch) - i));
    }
    ForEachPatchField(*patch, GarbageWriter{rng});
    return patch;
}

struct Violations {
    std::ostringstream text;
    int count = 0;
    void Add(const std::string& what)
    {
        // Every violation is counted but only the first eight are written out, which keeps the
        // message short while the count still decides the test.
        if (count++ < 8)
            text << what << "; ";
    }
};

void CheckControlId(Violations& v, const std::string& where, ControlId id)
{
    if (IsRetiredControl(id))
        v.Add(where + " names retired control " + std::to_string(id));
}

void CheckSanitised(const Patch& s, Violations& v)
{
    // Floats: the absent rhythm lanes are free slots that sanitising leaves alone, and the
    // compiled expression programs are compiler output that no repair step touches.
    auto floats = std::make_unique<Patch>(s);
    // Changes are made on a copy because the checks further down need the lanes and expressions as
    // the sanitiser left them.
    for (RhythmLane& lane : floats->rhythm)
        if (!lane.present)
            lane = RhythmLane{};
    for (ModulationRoute& route : floats->mod.route)
        route.expression = ExpressionProgram{};
    // The visitor hands over a field without its name, so the message can give only a number of
    // bad floats.
    int nonFinite = 0;
    ForEachPatchField(*floats, [&](auto& field) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, float>)
            nonFinite += std::isfinite(field) ? 0 : 1;
    });
    if (nonFinite > 0)
        v.Add(std::to_string(nonFinite) + " non-finite floats");

    for (int i = 0; i < kControlCount; ++i) {
        const ControlId id = static_cast<ControlId>(i);
        if (IsRetiredControl(id) && (s.tempo.control[i] != 0 || s.lock.control[i]))
            v.Add("retired control " + std::to_string(i) + " keeps a division or lock");
        if (s.tempo.control[i] >= kTempoDivisionCount)
            v.Add("impossible division at " + std::to_string(i));
        // Ids without a descriptor have no range to test, but the division and lock checks above
        // have already run for them.
        const ControlDescriptor* d = FindControlDescriptor(id);
        if (d == nullptr)
            continue;
        const bool lfoRate = i == 154 || i == 156; // the sanitiser allows the LFOs 0.001..80 Hz
        const float lo = lfoRate ? 0.001f : d->min;
        const float hi = lfoRate ? 80.0f : d->max;
        const float value = GetControlValue(s, id);
        // Written as a negated "inside" test so that NaN is reported: every comparison with NaN is
        // false, and "value < lo || value > hi" would let it through.
        if (!(value >= lo && value <= hi))
            v.Add("control " + std::to_string(i) + " = " + std::to_string(value));
    }

    if (s.architecture == Architecture::Retired || static_cast<int>(s.architecture) > 4)
        v.Add("architecture");
    if (static_cast<int>(s.quality) > 2 || static_cast<int>(s.performance.mode) > 2 ||
        s.performance.mode == PerformanceMode::Arpeggio)
        v.Add("quality or performance mode");
    if (s.compat.voice_random_skips != 0 && s.compat.voice_random_skips != 24)
        v.Add("voice random skips");
    // The spare slot must be silent twice over, switched off and at a level of exactly 0.
    const SourceLayer& spare = s.mix.engine[kSlotSpare];
    if (spare.enabled || spare.level != 0.0f)
        v.Add("spare slot sounds");
    if (s.lock.source[kSlotSpare] || s.lock.filter[kSlotSpare] || s.lock.shape[kSlotSpare] ||
        s.lock.mix[kSlotSpare] || s.lock.panel[10] || s.lock.panel[14])
        v.Add("spare slot lock");

    for (const RelativeMacro& m : s.macro) {
        if (m.name[kMacroNameBytes - 1] != '\0')
            v.Add("macro name unterminated");
        // An empty slot holds kNoControl, which is not targetable but is allowed.
        for (const MacroTarget& t : m.target)
            if (t.control != kNoControl && !IsMacroTargetable(t.control))
                v.Add("macro target " + std::to_string(t.control));
    }
    for (const auto& label : s.keyboard.labels)
        if (label[kChordLabelBytes - 1] != '\0')
            v.Add("pad label unterminated");
    for (const ModulationRoute& r : s.mod.route) {
        CheckControlId(v, "modulation route", r.destination);
        if (r.expression.text[kExpressionTextBytes - 1] != '\0')
            v.Add("expression text unterminated");
        // The range of the destination and source matters only while a route is enabled. A
        // disabled route may keep odd values, though not a retired control.
        if (r.enabled && (r.destination >= kNoControl || IsMacroControl(r.destination) ||
                          static_cast<int>(r.source) > 9))
            v.Add("enabled modulation route to " + std::to_string(r.destination));
        // The flag has one right value for each route: an enabled route is never bypassed, and a
        // disabled one is bypassed exactly when it is still in use.
        if (r.bypassed != (!r.enabled && IsModulationRouteInUse(r)))
            v.Add("bypassed flag differs from off and in use");
    }
    for (const EngineRoute& r : s.route.engine) {
        CheckControlId(v, "engine route", r.control);
        if (r.enabled && (!IsEngineRouteValid(r) || (r.target == EngineRouteTarget::Control && IsMacroControl(r.control))))
            v.Add("enabled engine route is invalid");
    }
    // Retired destinations and enabled routes to macros are rejected in absent lanes as well. Only
    // the descriptor and id checks are limited to present lanes.
    for (const RhythmLane& lane : s.rhythm) {
        for (const RhythmRoute& r : lane.route) {
            CheckControlId(v, "lane route", r.destination);
            if (lane.present && FindControlDescriptor(r.destination) == nullptr)
                v.Add("present lane route to " + std::to_string(r.destination));
            if (r.enabled && IsMacroControl(r.destination))
                v.Add("lane route to a macro");
        }
        if (lane.present && (lane.id == 0 || lane.id > 1000000))
            v.Add("lane id " + std::to_string(lane.id));
    }
}

} // namespace

// Every byte the visitor skips must be alignment padding: a gap of less than eight bytes
// that ends where the next field's alignment (or a record's, at least four) puts it.
TEST(SanitizePatchProperty, FieldVisitorLeavesOnlyPaddingUnvisited)
{
    struct Field {
        std::size_t offset, size, align;
    };
    auto patch = std::make_unique<Patch>();
    const auto* base = reinterpret_cast<const unsigned char*>(patch.get());
    std::vector<Field> fields;
    ForEachPatchField(*patch, [&](auto& field) {
        fields.push_back({static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(&field) - base),
                          sizeof field, alignof(std::remove_cvref_t<decltype(field)>)});
    });
    // Gaps are measured between neighbours in memory, and the order of visiting need not be the
    // order of offsets.
    std::sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) { return a.offset < b.offset; });
    std::size_t end = 0;
    for (const Field& f : fields) {
        // This has to stop the test, because the unsigned subtraction below would wrap to a huge
        // gap if the fields overlapped.
        ASSERT_GE(f.offset, end) << "fields overlap at " << f.offset;
        const std::size_t gap = f.offset - end;
        // Records are 4-aligned; only the modulation routes (with their 64-bit hash) are 8-aligned.
        const bool inRoutes = f.offset >= offsetof(Patch, mod) && f.offset <= offsetof(Patch, route);
        // For example, a field ending at 13 before a record at 16 leaves 3 bytes, accepted even if
        // the record starts with a single byte. Five bytes before a 4-aligned float outside the
        // routes fail, which points to an unvisited field. The range for 8-byte gaps includes the
        // first field of route, since padding at the end of mod shows up there.
        const bool padding = gap < f.align || (gap < 4 && f.offset % 4 == 0) ||
                             (inRoutes && gap < 8 && f.offset % 8 == 0);
        EXPECT_TRUE(padding) << gap << " unvisited bytes before offset " << f.offset;
        end = f.offset + f.size;
    }
    EXPECT_LT(sizeof(Patch) - end, 8u) << "unvisited bytes at the end";
}

TEST(SanitizePatchProperty, GarbagePatchesComeOutValidAndStable)
{
    // The seeds are fixed, so a seed named in a failure rebuilds the same patch.
    constexpr std::uint64_t kSeeds = 2000;
    for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
        std::unique_ptr<Patch> once = GarbagePatch(seed);
        SanitizePatch(*once);
        Violations v;
        CheckSanitised(*once, v);
        ASSERT_EQ(v.count, 0) << "seed " << seed << ": " << v.text.str();

        // The second pass works on a copy, so the first result stays available for comparison.
        // Copying an object need not preserve its padding, which is why unequal bytes alone do not
        // fail the test.
        auto twice = std::make_unique<Patch>(*once);
        SanitizePatch(*twice);
        // Equal bytes settle it at once; otherwise only padding may differ.
        const bool same = std::memcmp(once.get(), twice.get(), sizeof(Patch)) == 0 ||
                          FieldImage(*once) == FieldImage(*twice);
        ASSERT_TRUE(same) << "seed " << seed << ": a second sanitise changed it";
    }
}
