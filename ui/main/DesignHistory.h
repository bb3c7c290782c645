#pragma once
#include "ui/design/VariationPreview.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrune::desktop {

// One variation of the sound: a node of the tree that randomize and mutate grow.
struct VariationNode {
    std::uint64_t id = 0;     // unique for the session's lifetime, never reused
    std::uint64_t parent = 0; // the node it grew from; 0 for a root
    int lane = 0;             // its row in the tree view
    std::string sessionText;  // the session state as host-state text
    std::string label;        // "Init", the edit that made it, or a name the user gave it
    VariationPreview preview;
    std::string notes; // the user's own notes; empty at first
};

// The tree of variations, kept as a list in creation order (a parent always before its
// children) with one current node. Bounded by node count and by the bytes of the stored
// states; the current node is never dropped, and the lanes in use are always 0..k without gaps.
class DesignHistory {
public:
    static constexpr std::size_t kDefaultMaxNodes = 128;
    static constexpr std::size_t kDefaultMaxBytes = 0x2000000;

    explicit DesignHistory(std::size_t maxNodes = kDefaultMaxNodes, std::size_t maxBytes = kDefaultMaxBytes)
        : maxNodes_(maxNodes), maxBytes_(maxBytes)
    {
    }

    // The tree becomes one root labelled "Init"; ids keep counting from where they were.
    void Reset(std::string sessionText, VariationPreview preview);
    // A child of the current node, made current. `branch` opens a new lane; otherwise the child
    // continues its parent's lane unless the parent already has a child. Without `branch`, a
    // text identical to the current node's adds nothing (false).
    bool AddVariation(std::string sessionText, std::string label, VariationPreview preview, bool branch);
    // The current node follows the sound being edited; false when there is none or the text is
    // unchanged (the preview then stays as it was).
    bool UpdateCurrent(std::string sessionText, VariationPreview preview);
    // Renames a node; an empty name is refused.
    bool SetLabel(std::uint64_t id, std::string text);
    bool SetNotes(std::uint64_t id, std::string text);
    // Makes an existing node current; false (nothing changes) for an unknown id.
    bool Select(std::uint64_t id);
    // Enforces the limits, dropping the oldest nodes that are not current, and renumbers the
    // lanes densely.
    void Trim();

    const std::vector<VariationNode>& Nodes() const { return nodes_; }
    std::uint64_t CurrentId() const { return currentId_; }
    const VariationNode* Find(std::uint64_t id) const;
    const VariationNode* Current() const { return Find(currentId_); }

private:
    VariationNode* FindMutable(std::uint64_t id);

    std::vector<VariationNode> nodes_;
    std::uint64_t currentId_ = 0;
    std::uint64_t nextId_ = 1;
    std::size_t maxNodes_;
    std::size_t maxBytes_;
};

} // namespace kestrune::desktop
