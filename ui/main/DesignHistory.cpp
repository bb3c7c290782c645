/*
 * Grows and prunes a tree of variations stored as a flat list linked by parent ids. AddVariation
 * and UpdateCurrent both finish in Trim, which applies the limits and then closes gaps in the
 * lanes. Nodes are looked up by id each time, because appending and erasing can move them and
 * leave older pointers dangling.
 */
#include "ui/main/DesignHistory.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <utility>

namespace kestrune::desktop {
namespace {

int NextFreeLane(const std::vector<VariationNode>& nodes)
{
    int highest = -1;
    for (const VariationNode& node : nodes)
        highest = std::max(highest, node.lane);
    return highest + 1;
}

} // namespace

void DesignHistory::Reset(std::string sessionText, VariationPreview preview)
{
    nodes_.clear();
    // Ids start at 1, so 0 matches no node and the call below creates a root with parent 0 in lane
    // 0.
    currentId_ = 0;
    AddVariation(std::move(sessionText), "Init", std::move(preview), true);
}

bool DesignHistory::AddVariation(std::string sessionText, std::string label, VariationPreview preview, bool branch)
{
    const VariationNode* current = Current();
    if (current != nullptr && !branch && current->sessionText == sessionText)
        return false;

    int lane = 0;
    if (current != nullptr) {
        const bool hasChild = std::any_of(nodes_.begin(), nodes_.end(),
                                          [this](const VariationNode& node) { return node.parent == currentId_; });
        // With lanes 0 and 1 in use, a branch or a second child gets lane 2.
        lane = branch || hasChild ? NextFreeLane(nodes_) : current->lane;
    }

    VariationNode node;
    node.id = nextId_++;
    node.parent = current != nullptr ? currentId_ : 0;
    node.lane = lane;
    node.sessionText = std::move(sessionText);
    node.label = std::move(label);
    node.preview = std::move(preview);
    // Set before Trim runs, since Trim spares only the current node.
    currentId_ = node.id;
    nodes_.push_back(std::move(node));
    Trim();
    return true;
}

bool DesignHistory::UpdateCurrent(std::string sessionText, VariationPreview preview)
{
    VariationNode* current = FindMutable(currentId_);
    if (current == nullptr || current->sessionText == sessionText)
        return false;
    current->sessionText = std::move(sessionText);
    current->preview = std::move(preview);
    // A longer text can push the total over the byte limit, so older nodes may be dropped here
    // too.
    Trim();
    return true;
}

bool DesignHistory::SetLabel(std::uint64_t id, std::string text)
{
    VariationNode* node = text.empty() ? nullptr : FindMutable(id);
    if (node == nullptr)
        return false;
    node->label = std::move(text);
    return true;
}

bool DesignHistory::SetNotes(std::uint64_t id, std::string text)
{
    VariationNode* node = FindMutable(id);
    if (node == nullptr)
        return false;
    // Unlike a label, notes may be set to an empty text, which clears them.
    node->notes = std::move(text);
    return true;
}

bool DesignHistory::Select(std::uint64_t id)
{
    if (Find(id) == nullptr)
        return false;
    currentId_ = id;
    return true;
}

void DesignHistory::Trim()
{
    // Only the session texts count towards the byte limit, not labels, notes or previews.
    std::size_t bytes = std::accumulate(nodes_.begin(), nodes_.end(), std::size_t{0},
                                        [](std::size_t sum, const VariationNode& n) { return sum + n.sessionText.size(); });
    // The last node stays even when its text alone exceeds the limit.
    while (nodes_.size() > 1 && (nodes_.size() > maxNodes_ || bytes > maxBytes_)) {
        const auto oldest = std::find_if(nodes_.begin(), nodes_.end(),
                                         [this](const VariationNode& node) { return node.id != currentId_; });
        if (oldest == nodes_.end())
            break;
        // Children move up to the dropped node's parent, so dropping root 1 of the chain 1, 2, 3
        // makes 2 a root. This has to happen before the erase, which invalidates `oldest`.
        for (VariationNode& node : nodes_) {
            if (node.parent == oldest->id)
                node.parent = oldest->parent;
        }
        bytes -= oldest->sessionText.size();
        nodes_.erase(oldest);
    }

    std::vector<int> lanes;
    lanes.reserve(nodes_.size());
    std::transform(nodes_.begin(), nodes_.end(), std::back_inserter(lanes), [](const VariationNode& n) { return n.lane; });
    std::sort(lanes.begin(), lanes.end());
    lanes.erase(std::unique(lanes.begin(), lanes.end()), lanes.end());
    // A lane's new number is its position among the distinct lanes in use: 0, 2, 5 become 0, 1, 2.
    for (VariationNode& node : nodes_)
        node.lane = static_cast<int>(std::lower_bound(lanes.begin(), lanes.end(), node.lane) - lanes.begin());
}

const VariationNode* DesignHistory::Find(std::uint64_t id) const
{
    const auto found = std::find_if(nodes_.begin(), nodes_.end(), [id](const VariationNode& n) { return n.id == id; });
    return found != nodes_.end() ? &*found : nullptr;
}

VariationNode* DesignHistory::FindMutable(std::uint64_t id) { return const_cast<VariationNode*>(Find(id)); }

} // namespace kestrune::desktop
