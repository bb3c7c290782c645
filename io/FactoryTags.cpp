/*
 * Works out the tags of a factory sound from its collection, architecture and name.
 * FactoryLibraryTags joins the collection and the architecture word with a comma, passes that text
 * to ParseTagList, appends the tags of the rules that RuleApplies accepts, and returns what
 * NormalizeTags makes of the list.
 */
#include "io/FactoryLibrary.h"
#include "io/PatchTags.h"

#include <array>

namespace kestrune::io {
namespace {

struct TagRule {
    std::string_view nameContains; // empty: the rule is about the collection
    std::string_view collection;
    // A rule may give fewer than three tags; the places left over are empty and are skipped when
    // the tags are gathered.
    std::array<std::string_view, 3> tags;
};

// Applied in this order; name tests are case-sensitive substrings of the whole name.
constexpr TagRule kTagRules[] = {
    {{}, kLadderBassCollection, {"bass", "warm", "mono"}},
    {{}, kEvolvingCollection, {"pad", "slow", "poly"}},
    {{}, kAtmospheresCollection, {"pad", "slow", "poly"}},
    {"TINES", {}, {"keys", "soft", "electric"}},
    {"PORCELAIN", {}, {"bell", "bright", "metallic"}},
    {"BASS", {}, {"bass"}},
    {"WIRE", {}, {"pluck"}},
    {"SEEDS", {}, {"pluck"}},
    {"BRASS", {}, {"brass"}},
    {"REED", {}, {"lead"}},
    {"SILK", {}, {"pad"}},
};

bool RuleApplies(const TagRule& rule, std::string_view collection, std::string_view name)
{
    // This test has to come first: find reports an empty text at position 0, so a collection rule
    // would otherwise match every name.
    if (rule.nameContains.empty())
        return collection == rule.collection;
    return name.find(rule.nameContains) != std::string_view::npos;
}

} // namespace

std::string_view ArchitectureTagWord(dsp::Architecture architecture)
{
    switch (architecture) {
    case dsp::Architecture::Subtractive: return "subtractive";
    case dsp::Architecture::Fm: return "fm";
    case dsp::Architecture::Additive: return "additive";
    case dsp::Architecture::Retired: return "retired";
    case dsp::Architecture::Hybrid: return "hybrid";
    }
    // Reached only by a value that equals none of the enumerators above, since each case returns.
    return "unknown";
}

std::vector<std::string> FactoryLibraryTags(std::string_view collection, dsp::Architecture architecture,
                                            std::string_view name)
{
    std::string base(collection);
    base += ", ";
    base += ArchitectureTagWord(architecture);
    std::vector<std::string> tags = ParseTagList(base);
    // Rules add up, and the first match does not end the search. A ladder bass with "BASS" in its
    // name collects "bass" twice before NormalizeTags sees the list.
    for (const TagRule& rule : kTagRules) {
        if (!RuleApplies(rule, collection, name))
            continue;
        for (std::string_view tag : rule.tags)
            if (!tag.empty())
                tags.emplace_back(tag);
    }
    return NormalizeTags(std::move(tags));
}

} // namespace kestrune::io
