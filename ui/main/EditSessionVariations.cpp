// The tree of variations as the session grows it, and the design part of an undo state.
#include "ui/main/EditSession.h"

#include "plugin/state/HostStateText.h"

#include <array>
#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

namespace kestrune::desktop {
namespace {

// Moving along the A/B axis or filling an end point is not a new variation.
constexpr std::array<std::string_view, 6> kMorphBookkeepingLabels = {
    "Morph A/B", "Store A", "Store B", "Swap A/B", "Set variation as A", "Set variation as B",
};

constexpr std::string_view kRandomizeLabel = "Randomize";
constexpr std::string_view kMutateLabel = "Mutate";
constexpr const char* kRootLabel = "Init";

} // namespace

// View, window size and keyboard visibility are overwritten with constants in a copy, so states
// that differ only in those give the same text and resizing the window does not count as a design
// change.
std::string EditSession::WriteSessionText(const plugin::HostState& state)
{
    auto normalised = std::make_unique<plugin::HostState>(state);
    normalised->view = 0;
    normalised->width = 1280;
    normalised->height = 800;
    normalised->keyboardShown = false;
    return plugin::WriteHostState(*normalised);
}

void EditSession::RecordVariation(const std::string& label)
{
    if (!recording_ || recalling_)
        return;
    // Labels are matched by exact text, so an edit whose label is reworded elsewhere would start
    // to be recorded here.
    if (std::find(kMorphBookkeepingLabels.begin(), kMorphBookkeepingLabels.end(), label) !=
        kMorphBookkeepingLabels.end())
        return;

    VariationPreview preview = client_.BuildVariationPreview(current_);
    std::string text = WriteSessionText(current_);
    // Only Randomize and Mutate add a variation, and the last argument tells the two apart. Any
    // other label rewrites the current variation in place, so a run of knob edits does not grow
    // the tree.
    const bool changed = label == kRandomizeLabel || label == kMutateLabel
                             ? designHistory_.AddVariation(std::move(text), label, std::move(preview),
                                                           label == kRandomizeLabel)
                             : designHistory_.UpdateCurrent(std::move(text), std::move(preview));
    if (changed)
        client_.VariationsChanged();
}

void EditSession::RestartVariations(const plugin::HostState& state, bool nameRoot)
{
    VariationPreview preview = client_.BuildVariationPreview(state);
    designHistory_.Reset(WriteSessionText(state), std::move(preview));
    // Naming has to follow the reset, since CurrentId must refer to the new root. A state without
    // a name gets the label Init.
    if (nameRoot)
        designHistory_.SetLabel(designHistory_.CurrentId(), state.name.empty() ? std::string(kRootLabel) : state.name);
    client_.VariationsChanged();
}

void EditSession::LabelVariation(std::uint64_t id, std::string text, bool notes)
{
    if (notes)
        designHistory_.SetNotes(id, std::move(text));
    else
        designHistory_.SetLabel(id, std::move(text));
    client_.VariationsChanged();
}

// The design text is parsed before any member changes, so a text that fails to parse throws and
// leaves the session as it was. A text from another epoch is not parsed at all.
void EditSession::RestoreSessionText(std::uint64_t epoch, std::uint64_t nodeId,
                                     std::optional<std::string_view> designText, bool morphPreview)
{
    const bool sameEpoch = epoch == designEpoch_;
    std::unique_ptr<plugin::HostState> designState;
    if (designText && sameEpoch)
        designState = std::make_unique<plugin::HostState>(plugin::ReadHostState(*designText)); // throws first

    // A different epoch means the node id belongs to another tree, so the present tree stays
    // untouched and a restart is marked as pending instead.
    restartPending_ = !sameEpoch;
    designEpoch_ = epoch;
    if (sameEpoch) {
        // Selecting comes first because the update writes to the current node; in the other order
        // the restored text would land on the node being left.
        designHistory_.Select(nodeId);
        if (designState)
            designHistory_.UpdateCurrent(std::string(*designText), client_.BuildVariationPreview(*designState));
    }
    morphPreview_ = morphPreview;
}

} // namespace kestrune::desktop
