// Which committed edits grow the tree of variations, and what the morph end points follow.
#include "SessionTestSupport.h"

#include <ostream>

#include "model/Morph.h"

#include <cctype>
#include <utility>

namespace kestrune::desktop::test {
namespace {

// One row gives the state after a single commit on a fresh session, whose tree holds just its
// root. Two nodes mean the edit grew a variation; one node means it stayed on the root, and
// rootRewritten then tells a rewritten root from an untouched one.
struct LabelCase {
    const char* label;
    std::size_t nodes;       // after the edit from the root
    bool rootRewritten;      // the root's text now holds the edited sound
    bool variationsNotified; // the views were told
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type. Without it a failing row would be printed as raw bytes.
void PrintTo(const LabelCase& c, std::ostream* out) { *out << c.label; }

class CommittedLabel : public testing::TestWithParam<LabelCase> {};

TEST_P(CommittedLabel, GrowsOrRewritesTheTreeAsItsLabelSays)
{
    const LabelCase& c = GetParam();
    SessionFixture f;
    // Held as a copy: the commit may rewrite this node or move the nodes, and a reference would
    // then compare the new text with itself.
    const std::string rootText = f.session->Variations().Nodes()[0].sessionText;
    f.Command(c.label, 0.5f);
    EXPECT_EQ(f.session->Variations().Nodes().size(), c.nodes);
    // Checked in both directions: a row with false demands that the root's text is exactly what it
    // was before the edit.
    EXPECT_EQ(f.session->Variations().Nodes()[0].sessionText != rootText, c.rootRewritten);
    EXPECT_EQ(f.client.Calls("Variations") > 0, c.variationsNotified);
    EXPECT_EQ(f.Labels().back(), c.label); // an undo step either way
}

// The rows fall into three groups: Randomize and Mutate add a node, plain edits are written into
// the current node, and the A/B labels leave both the tree and the views alone. "Set variation" is
// a prefix of "Set variation as A" yet lands in the second group, so matching labels by prefix
// would fail here.
INSTANTIATE_TEST_SUITE_P(EditSession, CommittedLabel,
                         testing::Values(LabelCase{"Randomize", 2, false, true}, LabelCase{"Mutate", 2, false, true},
                                         LabelCase{"Sound edit", 1, true, true}, LabelCase{"Load A as B", 1, true, true},
                                         LabelCase{"Morph A/B", 1, false, false}, LabelCase{"Store A", 1, false, false},
                                         LabelCase{"Store B", 1, false, false}, LabelCase{"Swap A/B", 1, false, false},
                                         LabelCase{"Set variation as A", 1, false, false},
                                         LabelCase{"Set variation as B", 1, false, false},
                                         // Exact labels only.
                                         LabelCase{"Set variation", 1, true, true}),
                         [](const auto& param) {
                             // Test names may hold just letters, digits and underscores, and must
                             // differ within the suite: "Morph A/B" becomes Morph_A_B. The cast
                             // matters because isalnum is undefined for a negative char.
                             std::string name;
                             for (const char ch : std::string(param.param.label))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

TEST(EditSessionVariations, ThreeRandomizesFromTheRootOpenLanesOneToThree)
{
    SessionFixture f;
    for (const float gain : {0.3f, 0.4f, 0.5f})
        f.Command("Randomize", gain);
    const auto& nodes = f.session->Variations().Nodes();
    // Stops the test here on a wrong count, since the loop below indexes up to nodes[3].
    ASSERT_EQ(nodes.size(), 4u);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(nodes[i].lane, static_cast<int>(i));
        // Each Randomize makes its node the current one, so the next hangs from it and not from
        // the root. The nodes form a chain 1, 2, 3, 4 even though each opens a lane of its own.
        EXPECT_EQ(nodes[i].parent, nodes[i - 1].id);
        // Repeats the gains committed above: i = 1 expects 0.3 and i = 3 expects 0.5. A preview
        // shared between nodes, or taken before the edit, would miss one of them.
        EXPECT_FLOAT_EQ(nodes[i].preview.outline[0], 0.2f + 0.1f * static_cast<float>(i)); // its own preview
    }
}

TEST(EditSessionVariations, AMutateThatChangesNothingIsDropped)
{
    SessionFixture f;
    f.Command("Mutate", 0.3f);
    // The first Mutate has already notified the views, so the log is emptied to let the zero below
    // count the second one alone.
    f.client.log.clear();
    f.session->BeginEdit("Mutate");
    // The edit is marked although the sound stayed the same. The commit therefore has to find out
    // for itself that nothing changed; the mark alone must not grow a node.
    f.session->MarkEdited("Mutate"); // the mutation moved nothing
    f.session->CommitPendingEdit();
    EXPECT_EQ(f.session->Variations().Nodes().size(), 2u);
    EXPECT_EQ(f.client.Calls("Variations"), 0u);
}

TEST(EditSessionVariations, NoVariationIsRecordedDuringARecall)
{
    SessionFixture f;
    f.Command("Randomize", 0.3f);
    {
        // The hold lasts as long as this object lives, so it needs a name, and both the selection
        // and the commit must sit inside the block.
        const auto recalling = f.session->HoldRecalling();
        f.session->SelectVariation(1);
        // Outside a hold, a label like this would be written into the current node. Here the
        // commit still adds its undo step, as the last check shows, while the tree keeps its two
        // nodes and stays on node 1.
        f.Command("Recall variation", kStartGain);
    }
    EXPECT_EQ(f.session->Variations().Nodes().size(), 2u);
    EXPECT_EQ(f.session->Variations().CurrentId(), 1u);
    EXPECT_EQ(f.Labels().back(), "Recall variation");
}

TEST(EditSessionVariations, LabelVariationRenamesOrAnnotatesAndAlwaysNotifies)
{
    SessionFixture f;
    // The last argument picks the target: false sets the label, true the notes. This empty label
    // counts towards the three notifications expected below, so it reaches the views like the
    // other two.
    f.session->LabelVariation(1, "", false);
    f.session->LabelVariation(1, "Warm", false);
    f.session->LabelVariation(1, "soft attack", true);
    EXPECT_EQ(f.session->Variations().Nodes()[0].label, "Warm");
    EXPECT_EQ(f.session->Variations().Nodes()[0].notes, "soft attack");
    EXPECT_EQ(f.client.Calls("Variations"), 3u);
}

TEST(EditSessionVariations, ARestartAfterALoadNamesTheRootAfterTheSound)
{
    SessionFixture f;
    f.Command("Randomize", 0.3f);
    // Each round starts from whatever tree the last one left: first two nodes, then a lone root
    // named "Glass Bells". The second round shows that an empty window name falls back to "Init"
    // and does not keep the earlier label.
    for (const auto& [name, root] : {std::pair{"Glass Bells", "Glass Bells"}, std::pair{"", "Init"}}) {
        f.client.window->name = name;
        f.session->RestartHistory();
        ASSERT_EQ(f.session->Variations().Nodes().size(), 1u);
        EXPECT_EQ(f.session->Variations().Nodes()[0].label, root);
    }
}

// ---- session text

TEST(SessionText, WindowSettingsNeverReachTheText)
{
    auto a = std::make_unique<HostState>();
    // Copied from a, so the fields set below are the sole differences between the two states.
    auto b = std::make_unique<HostState>(*a);
    b->view = 4;
    b->width = 2000;
    b->height = 1200;
    b->keyboardShown = true;
    EXPECT_EQ(EditSession::WriteSessionText(*a), EditSession::WriteSessionText(*b));

    // Read from b, which was changed, yet the defaults come back: the settings are absent from the
    // text, not merely equal in both.
    const HostState read = plugin::ReadHostState(EditSession::WriteSessionText(*b));
    EXPECT_EQ(read.view, 0);
    EXPECT_EQ(read.width, 1280);
    EXPECT_EQ(read.height, 800);
    EXPECT_FALSE(read.keyboardShown);

    b->octave = 6; // what a sound carries with it still counts
    EXPECT_NE(EditSession::WriteSessionText(*a), EditSession::WriteSessionText(*b));
}

TEST(SessionText, ABadDesignTextThrowsBeforeAnythingChanges)
{
    SessionFixture f;
    f.Command("Randomize", 0.3f);
    const std::string before = f.session->Variations().Current()->sessionText;
    // The call asks for node 1 and for preview, and neither may be applied when the text fails to
    // parse. The text must be read before the selection moves, or the checks below would find node
    // 1 current or the preview flag set.
    EXPECT_THROW(f.session->RestoreSessionText(0, 1, std::string_view("KESTRUNE_AU_STATE 2\n"), true),
                 std::runtime_error);
    EXPECT_EQ(f.session->Variations().CurrentId(), 2u);
    EXPECT_EQ(f.session->Variations().Current()->sessionText, before);
    EXPECT_FALSE(f.session->IsMorphPreview());
}

TEST(SessionText, AnotherEpochLeavesTheTreeAloneUntilTheStepEnds)
{
    SessionFixture f;
    f.Command("Randomize", 0.3f);
    // Epoch 7 is not the session's own, so the node id and text are left unused; parsing this text
    // would fail. The epoch and the preview flag are taken at once, while node 2 stays current.
    f.session->RestoreSessionText(7, 1, std::string_view("not read"), true);
    EXPECT_EQ(f.session->DesignEpoch(), 7u);
    EXPECT_EQ(f.session->Variations().CurrentId(), 2u);
    EXPECT_EQ(f.session->Variations().Nodes().size(), 2u);
    EXPECT_TRUE(f.session->IsMorphPreview());
}

// The design part of an undo state of the same epoch: which node ends up current, holding what.
struct DesignPartCase {
    const char* name;
    // The node named by the undo state. The fixture holds ids 1 and 2, so 9 plays a node that is
    // gone, and 0 means that no node was named.
    std::uint64_t nodeId;
    bool withText;
    std::uint64_t currentId;
    bool currentTakesText;
};

void PrintTo(const DesignPartCase& c, std::ostream* out) { *out << c.name; }

class DesignPart : public testing::TestWithParam<DesignPartCase> {};

TEST_P(DesignPart, RestoresTheNodeOfItsEpoch)
{
    const DesignPartCase& c = GetParam();
    SessionFixture f;
    f.Command("Randomize", 0.3f); // node 2, current
    auto stored = std::make_unique<HostState>();
    stored->patch.gain = 0.7f;
    const std::string text = EditSession::WriteSessionText(*stored);

    // Without a text the call just moves the selection, and the node keeps the sound it had. The
    // view points into the local string, which outlives the call.
    f.session->RestoreSessionText(0, c.nodeId, c.withText ? std::optional<std::string_view>(text) : std::nullopt,
                                  false);
    EXPECT_EQ(f.session->Variations().CurrentId(), c.currentId);
    const VariationNode& current = *f.session->Variations().Current();
    if (c.currentTakesText) {
        EXPECT_EQ(current.sessionText, text);
        EXPECT_FLOAT_EQ(current.preview.outline[0], 0.7f); // the preview of the restored sound
    } else {
        EXPECT_NE(current.sessionText, text);
    }
    // Restoring selects or rewrites nodes; even for an id that is gone, it adds none.
    EXPECT_EQ(f.session->Variations().Nodes().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(EditSession, DesignPart,
                         testing::Values(DesignPartCase{"NodeWithText", 1, true, 1, true},
                                         DesignPartCase{"NodeWithoutText", 1, false, 1, false},
                                         // A node trimmed away meanwhile: the current one takes the text.
                                         DesignPartCase{"GoneNodeWithText", 9, true, 2, true},
                                         // Written while the tree was empty.
                                         DesignPartCase{"NoNodeNoText", 0, false, 2, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- the A/B end points

struct EndpointCase {
    const char* name;
    float morph;
    bool preview;        // the sound was detached from its pair
    bool updateEndpoint; // the caller asks for the end point to follow
    // The hold in force while the edit is made.
    enum Held { None, Restoring, Recalling } held;
    bool changesA, changesB;
};

void PrintTo(const EndpointCase& c, std::ostream* out) { *out << c.name; }

class EndpointUpdate : public testing::TestWithParam<EndpointCase> {};

TEST_P(EndpointUpdate, FollowsTheEditOnlyAtAnExactEnd)
{
    const EndpointCase& c = GetParam();
    SessionFixture f;
    auto b = std::make_unique<dsp::Patch>();
    b->gain = 0.9f;
    // Three distinct gains make the outcome readable: A starts at kStartGain, B at 0.9, and the
    // edit brings 0.5, which then shows up in whichever end followed it.
    f.session->SetEndpoints(f.client.window->patch, *b);
    f.client.window->morphPosition = c.morph;
    if (c.preview)
        f.session->MarkMorphPreview();
    // The edit is repeated in each branch because a hold ends with its scope; one shared call
    // after the branches would run with no hold at all.
    if (c.held == EndpointCase::Restoring) {
        const auto restoring = f.session->HoldRestoring();
        f.Edit(0.5f, c.updateEndpoint);
    } else if (c.held == EndpointCase::Recalling) {
        const auto recalling = f.session->HoldRecalling();
        f.Edit(0.5f, c.updateEndpoint);
    } else {
        f.Edit(0.5f, c.updateEndpoint);
    }
    EXPECT_FLOAT_EQ(f.session->Current().patchA.gain, c.changesA ? 0.5f : kStartGain);
    EXPECT_FLOAT_EQ(f.session->Current().patchB.gain, c.changesB ? 0.5f : 0.9f);
}

// 0.99999994 is the largest float below 1, so the end is tested by exact comparison and a
// tolerance would break that row. The two held rows sit at exact ends, where the same edit would
// otherwise change B or A.
INSTANTIATE_TEST_SUITE_P(
    EditSession, EndpointUpdate,
    testing::Values(EndpointCase{"AtA", 0.0f, false, true, EndpointCase::None, true, false},
                    EndpointCase{"AtB", 1.0f, false, true, EndpointCase::None, false, true},
                    EndpointCase{"InABlend", 0.37f, false, true, EndpointCase::None, false, false},
                    EndpointCase{"JustShortOfB", 0.99999994f, false, true, EndpointCase::None, false, false},
                    EndpointCase{"InPreview", 0.0f, true, true, EndpointCase::None, false, false},
                    EndpointCase{"NotAsked", 0.0f, false, false, EndpointCase::None, false, false},
                    EndpointCase{"WhileRestoring", 1.0f, false, true, EndpointCase::Restoring, false, false},
                    EndpointCase{"WhileRecalling", 0.0f, false, true, EndpointCase::Recalling, false, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(EditSessionMorph, LocatingASoundOnTheAxis)
{
    SessionFixture f;
    auto a = std::make_unique<dsp::Patch>(), b = std::make_unique<dsp::Patch>(), other = std::make_unique<dsp::Patch>();
    b->gain = 0.9f;
    other->gain = 0.5f;
    f.session->SetEndpoints(*a, *b);
    // An exact match with an end returns that end and clears the preview flag; a sound equal to
    // neither gets 0.5 and sets it. Asking for A last shows that a match also clears a flag set by
    // the call before.
    EXPECT_EQ(f.session->LocateOnMorphAxis(*b), 1.0f);
    EXPECT_FALSE(f.session->IsMorphPreview());
    EXPECT_EQ(f.session->LocateOnMorphAxis(*other), 0.5f);
    EXPECT_TRUE(f.session->IsMorphPreview());
    EXPECT_EQ(f.session->LocateOnMorphAxis(*a), 0.0f);
    EXPECT_FALSE(f.session->IsMorphPreview());
    f.session->SetEndpoints(*b, *b); // A wins when both match
    EXPECT_EQ(f.session->LocateOnMorphAxis(*b), 0.0f);
}

TEST(EditSessionMorph, ALoadedPairThatDoesNotBlendToItsSoundIsAPreview)
{
    SessionFixture f;
    io::PatchSnapshots pair;
    pair.b.gain = 0.9f;
    pair.position = 0.5f;
    // Made with the same function, ends and position as the pair describes, so the loaded sound
    // equals the blend and no preview is needed.
    const auto blend = std::make_unique<dsp::Patch>(dsp::MorphPatches(pair.a, pair.b, 0.5f));
    f.session->LoadSoundWithSnapshots(*blend, pair);
    EXPECT_FALSE(f.session->IsMorphPreview());
    EXPECT_EQ(f.session->Current().morphPosition, 0.5f);
    // The position is still 0.5 but the sound is B itself, which the blend at 0.5 does not give.
    // The sound is kept and flagged as detached from its pair.
    f.session->LoadSoundWithSnapshots(pair.b, pair);
    EXPECT_TRUE(f.session->IsMorphPreview());
    f.session->LoadSound(pair.b);
    EXPECT_FALSE(f.session->IsMorphPreview());
    EXPECT_EQ(f.session->Current().morphPosition, 0.0f);
}

TEST(EditSessionMorph, StoreAndSwapMoveThePosition)
{
    SessionFixture f;
    auto sound = std::make_unique<dsp::Patch>();
    sound->gain = 0.6f;
    f.session->MarkMorphPreview();
    // True stores into B. Storing ties the sound to that end again, so the position jumps to 1 and
    // the preview flag set above is cleared.
    f.session->StoreEndpoint(*sound, true);
    EXPECT_FALSE(f.session->IsMorphPreview());
    EXPECT_EQ(f.session->Current().morphPosition, 1.0f);
    EXPECT_FLOAT_EQ(f.session->Current().patchB.gain, 0.6f);
    // Ends and position turn over together: the 0.6 sound moves from B at 1 to A at 0, so the
    // current patch stays the same.
    f.session->SwapEndpoints();
    EXPECT_EQ(f.session->Current().morphPosition, 0.0f);
    EXPECT_FLOAT_EQ(f.session->Current().patchA.gain, 0.6f);
    EXPECT_FLOAT_EQ(f.session->Current().patch.gain, 0.6f);
    // Position 1 is the B end in full, despite the variable's name. After the swap B holds what A
    // held at the start, hence kStartGain.
    const dsp::Patch half = f.session->SetMorphPosition(1.0f);
    EXPECT_FLOAT_EQ(half.gain, kStartGain);
}

} // namespace
} // namespace kestrune::desktop::test
