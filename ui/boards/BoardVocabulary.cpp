/*
 * Holds the fixed names and ranking of board sections and control groups, and builds and splits
 * the module paths made from them. Control ids map to group names by plain id ranges, and a name's
 * rank is its index in a table, so the spelling in the mapping and in the table has to match
 * exactly. Groups absent from the table, such as "Delay" or "LFO 1", share the last rank.
 */
#include "ui/boards/BoardVocabulary.h"

#include "model/ControlAccess.h"

#include <array>
#include <string_view>

namespace kestrune::desktop {
namespace {

// The array size is also the rank of unknown names, so a new name needs the constant raised with
// it. A constant larger than the list would leave empty entries that match an empty name. The
// first four positions double as accent numbers in SectionAccent.
constexpr std::array<std::string_view, kUnrankedSection> kSectionOrder = {
    "SUBTRACTIVE", "FM", "ADDITIVE", "WAVETABLE", "VOICE", "WHOLE SOUND", "FX", "MODULATION"};

constexpr std::array<std::string_view, kUnrankedGroup> kGroupOrder = {
    "Macros", "Oscillator 1", "Oscillator 2", "Waveform mix", "Operator 1", "Operator 2", "Operator 3",
    "Operator 4", "Modulation into operator 1", "Modulation into operator 2", "Modulation into operator 3",
    "Modulation into operator 4", "Harmonics", "Amp envelope", "Filter", "Filter envelope", "Vibrato",
    "Character", "Layer weight", "Level and sends", "Analog drift", "Unison", "Shared amp envelope",
    "Shared filter", "Velocity response", "Output character", "Output", "Chorus"};

template <std::size_t N>
int PositionIn(const std::array<std::string_view, N>& table, const juce::String& name)
{
    const std::string text = name.toStdString();
    for (std::size_t i = 0; i < N; ++i)
        if (table[i] == text)
            return static_cast<int>(i);
    return static_cast<int>(N);
}

bool InRange(int id, int first, int last) { return id >= first && id <= last; }

} // namespace

int SectionRank(const juce::String& section) { return PositionIn(kSectionOrder, section); }

int GroupRank(const juce::String& group) { return PositionIn(kGroupOrder, group); }

int SectionAccent(const juce::String& section)
{
    if (section == "WAVETABLE")
        return 3;
    const int rank = SectionRank(section);
    if (rank <= 3)
        return rank;
    return section == "FX" ? 5 : 4;
}

juce::String SectionDisplayName(const juce::String& section)
{
    if (section == "FM")
        return section;
    if (section == "FX")
        return "Effects";
    if (section == "WHOLE SOUND")
        return "Whole sound";
    return section.substring(0, 1) + section.substring(1).toLowerCase();
}

juce::String ControlGroupName(dsp::ControlId control)
{
    // The first matching test wins, so an id caught by an earlier range never reaches the macro
    // test further down.
    const int id = control;
    if (id == 1)
        return "Velocity response";
    if (InRange(id, 2, 6))
        return "Waveform mix";
    if (id == 7 || InRange(id, 158, 160))
        return "Oscillator 1";
    if (id == 8)
        return "Analog drift";
    if (InRange(id, 9, 13))
        return "Shared filter";
    if (InRange(id, 14, 17))
        return "Shared amp envelope";
    // Seven ids per operator: 18 to 24 give 1, and 45 gives 27 / 7 + 1 = 4.
    if (InRange(id, 18, 45))
        return "Operator " + juce::String((id - 18) / 7 + 1);
    if (InRange(id, 46, 57))
        return "Modulation into operator " + juce::String((id - 46) / 3 + 1);
    if (InRange(id, 58, 62))
        return "Harmonics";
    if (InRange(id, 69, 71) || id == 204)
        return "Layer weight";
    if (InRange(id, 73, 75) || InRange(id, 129, 135) || id == 205 || id == 219 || id == 220)
        return "Level and sends";
    if (InRange(id, 77, 83) || id == 206 || id == 207 || id == 225)
        return "Character";
    // Three blocks of 11 ids, each split 4, 2 and 5: id 100 has stage 15 % 11 = 4 and lands in
    // "Filter". Ids 208 to 218 follow the same split as separate ranges below.
    if (InRange(id, 85, 117)) {
        const int stage = (id - 85) % 11;
        return stage <= 3 ? "Amp envelope" : stage <= 5 ? "Filter" : "Filter envelope";
    }
    if (InRange(id, 137, 140))
        return "Unison";
    if (id == 141 || id == 142 || id == 176)
        return "Output character";
    if (InRange(id, 143, 145))
        return "Chorus";
    if (InRange(id, 146, 148))
        return "Delay";
    if (InRange(id, 149, 153))
        return "Reverb";
    if (id == 154 || id == 155)
        return "LFO 1";
    if (id == 156 || id == 157)
        return "LFO 2";
    if (InRange(id, 161, 164))
        return "Oscillator 2";
    if (dsp::IsMacroControl(id))
        return "Macros";
    if (InRange(id, 186, 191) || id == 221 || id == 222)
        return "Vibrato";
    if (id == 202 || id == 203)
        return "Wavetable";
    if (InRange(id, 208, 211))
        return "Amp envelope";
    if (id == 212 || id == 213)
        return "Filter";
    if (InRange(id, 214, 218))
        return "Filter envelope";
    return "Output";
}

juce::String ControlModulePath(dsp::ControlId id)
{
    return juce::String(dsp::ControlSectionName(id)) + " / " + ControlGroupName(id);
}

juce::String ModulePathSection(const juce::String& path)
{
    const int at = path.indexOf(" / ");
    return at < 0 ? path : path.substring(0, at);
}

juce::String ModulePathGroup(const juce::String& path)
{
    const int at = path.indexOf(" / ");
    // 3 is the length of " / "; a second separator would stay inside the group.
    return at < 0 ? juce::String() : path.substring(at + 3);
}

juce::String ModuleComponentId(const juce::String& prefix, const juce::String& path)
{
    // The separator has to be replaced before single spaces: "FM / Operator 2" gives
    // "fm-operator-2" after the prefix, whereas spaces first would give "fm-/-operator-2".
    return prefix + path.toLowerCase().replace(" / ", "-").replace(" ", "-");
}

} // namespace kestrune::desktop
