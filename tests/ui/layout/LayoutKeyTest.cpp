// Layout keys and paths on small synthetic component trees.
#include "ui/layout/LayoutIdentity.h"
#include "ui/layout/LayoutProperties.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace kestrune::desktop {
namespace {

// A component that names its own layout parent.
struct OwnerComponent : juce::Component, LayoutIdentityOwner {
    // Not owned. Left null, the owner names no layout parent and its path follows the real parent.
    juce::Component* layoutParent = nullptr;
    juce::Component* LayoutParent() const override { return layoutParent; }
};

// A parent with `count` plain children.
struct Siblings {
    // Each child lives on the heap, so the pointer the parent keeps stays valid while the vector
    // grows.
    explicit Siblings(int count)
    {
        for (int i = 0; i < count; ++i)
            parent.addAndMakeVisible(*children.emplace_back(std::make_unique<juce::Component>()));
    }
    juce::Component& operator[](int i) { return *children[static_cast<size_t>(i)]; }
    // Declared before the children, so they are destroyed first and each one leaves a parent that
    // still exists.
    juce::Component parent;
    std::vector<std::unique_ptr<juce::Component>> children;
};

// The rows remove one source at a time: with an ID, a control number and a stored key present the
// ID wins, without the ID the control number does, and the stored key comes last. With none of
// them the key is built from an index, which is 0 for a component without a parent.
TEST(LayoutKey, FollowsIdThenControlThenStoredKey)
{
    struct Row {
        const char* name;
        const char* componentId;
        // A void value means the property is not set at all, which differs from setting it to 0 or
        // to an empty text.
        juce::var control;
        juce::var storedKey;
        const char* expected;
    };
    const Row rows[] = {
        {"nothing, no parent", "", {}, {}, "item-0"},
        {"component id", "cutoff", 9, "item-4", "cutoff"},
        {"control", "", 9, "item-4", "control-9"},
        {"stored key", "", {}, "item-4", "item-4"},
        {"stored key of any text", "", {}, "rack-knob", "rack-knob"},
    };
    for (const auto& row : rows) {
        // A fresh component for each row, because LayoutKey stores a key it has made up and a
        // reused component would carry it into the next row.
        juce::Component c;
        c.setComponentID(row.componentId);
        if (!row.control.isVoid())
            c.getProperties().set("kestruneControl", row.control);
        if (!row.storedKey.isVoid())
            c.getProperties().set("kestruneLayoutKey", row.storedKey);
        EXPECT_EQ(LayoutKey(c), row.expected) << row.name;
    }
}

TEST(LayoutKey, UnnamedSiblingsGetTheirIndexAndStepPastStoredKeys)
{
    Siblings three(3);
    EXPECT_EQ(LayoutKey(three[0]), "item-0");
    EXPECT_EQ(LayoutKey(three[1]), "item-1");
    EXPECT_EQ(LayoutKey(three[2]), "item-2");

    Siblings taken(4);
    // Stored before any key is asked for. Child 1 then finds item-1 taken and steps to item-2,
    // which pushes child 2 on to item-3. Child 3 holds item-1, so item-3 is free.
    taken[3].getProperties().set("kestruneLayoutKey", "item-1");
    EXPECT_EQ(LayoutKey(taken[1]), "item-2");
    EXPECT_EQ(LayoutKey(taken[2]), "item-3"); // asked afterwards: item-2 is now taken too
    EXPECT_EQ(LayoutKey(taken[0]), "item-0");
    EXPECT_EQ(taken[1].getProperties()["kestruneLayoutKey"].toString(), "item-2") << "the key is stored";

    // Only the siblings' stored keys count, not their component IDs.
    Siblings named(2);
    named[0].setComponentID("item-1");
    EXPECT_EQ(LayoutKey(named[1]), "item-1");
}

// A made-up key belongs to the component from the first time it is asked for, not to its position.
TEST(LayoutKey, SurvivesAReorder)
{
    Siblings three(3);
    // Called for the side effect of storing the keys. Without this pass the moved child would
    // first be asked at index 0 and would answer item-0.
    for (int i = 0; i < 3; ++i)
        LayoutKey(three[i]);
    three.parent.removeChildComponent(&three[2]);
    three.parent.addChildComponent(three[2], 0); // now the first child
    EXPECT_EQ(LayoutKey(three[2]), "item-2");
    EXPECT_EQ(LayoutKey(three[0]), "item-0");
}

// The tree of the path table:
//   root
//   ├── p (id "p")            ── control (kestruneControl 9), legacy (id "l", legacy sibling)
//   ├── g (id "g") ── box (owner naming x) ── inBox (id "b", legacy sibling)
//   ├── x (id "x")
//   └── owned (id "o", owner naming x), plain (no id), nulled (id "n", owner naming nothing)
//   window (another top level) ── k (id "k")
struct PathTree {
    PathTree()
    {
        // The order in which children join root matters: p, g and x take indices 0 to 2 and owned
        // takes 3, so plain gets index 4 and the key item-4. Adding a child ahead of plain changes
        // the expected path.
        for (auto* c : {&p, &g, &x})
            root.addAndMakeVisible(*c);
        p.setComponentID("p");
        g.setComponentID("g");
        x.setComponentID("x");
        p.addAndMakeVisible(control);
        // The control has no component ID, so its key comes from this number.
        control.getProperties().set("kestruneControl", 9);
        p.addAndMakeVisible(legacy);
        legacy.setComponentID("l");
        legacy.getProperties().set("layoutLegacySibling", true);
        g.addAndMakeVisible(box);
        box.setComponentID("box");
        // The box sits inside g but names x, so g appears neither in the box's path nor in that of
        // its legacy child.
        box.layoutParent = &x;
        box.addAndMakeVisible(inBox);
        inBox.setComponentID("b");
        inBox.getProperties().set("layoutLegacySibling", true);
        root.addAndMakeVisible(owned);
        owned.setComponentID("o");
        owned.layoutParent = &x;
        root.addAndMakeVisible(plain);
        root.addAndMakeVisible(nulled);
        nulled.setComponentID("n");
        // The window is never added to root, so a walk up from k cannot reach root and the path
        // starts with "detached".
        window.addAndMakeVisible(k);
        k.setComponentID("k");
        // The orphan has no parent, which leaves its legacy child without a grandparent to count
        // as its layout parent.
        orphan.addAndMakeVisible(orphanChild);
        orphanChild.setComponentID("c");
        orphanChild.getProperties().set("layoutLegacySibling", true);
    }
    juce::Component root, p, g, x, control, legacy, inBox, plain, window, k, orphan, orphanChild;
    // Declared after x, so the owners are destroyed before the component that two of them point
    // to.
    OwnerComponent box, owned, nulled;
};

TEST(LayoutPath, JoinsKeysFromTheRoot)
{
    // One tree serves all rows; a key that an earlier row stores must not change what a later row
    // expects.
    PathTree t;
    struct Row {
        juce::Component* component;
        const char* expected;
    };
    const Row rows[] = {
        {&t.root, "root"},
        {&t.p, "root/p"},
        {&t.control, "root/p/control-9"},
        {&t.legacy, "root/l"},          // a legacy sibling counts as a child of its grandparent
        {&t.inBox, "root/x/b"},         // ... or of what its parent names as layout parent
        {&t.box, "root/x/box"},         // an owner names its own layout parent
        {&t.owned, "root/x/o"},
        {&t.nulled, "root/n"},          // an owner naming nothing has its real parent
        {&t.plain, "root/item-4"},      // index 4 among root's children
        {&t.window, "detached"},        // another window
        {&t.k, "detached/k"},
        {&t.orphanChild, "detached/c"}, // a legacy sibling whose parent has no parent
    };
    // The expected path doubles as the failure message, since the rows have no names.
    for (const auto& row : rows)
        EXPECT_EQ(LayoutPath(t.root, *row.component), row.expected) << row.expected;
}

// The walk from a goes to b and back to a without meeting root, so it has to end by itself.
// Although a is a real child of root, the layout parent it names takes precedence. Only the start
// of the path is checked, which leaves open how many keys follow.
TEST(LayoutPath, OwnersNamingEachOtherEndDetached)
{
    juce::Component root;
    OwnerComponent a, b;
    root.addAndMakeVisible(a);
    a.setComponentID("a");
    b.setComponentID("b");
    a.layoutParent = &b;
    b.layoutParent = &a;
    EXPECT_TRUE(LayoutPath(root, a).startsWith("detached"));
}

TEST(LayoutProperties, ControlUnitIsOneUuidSharedWithItsCaptions)
{
    juce::Component control, name, value, later;
    const std::array<juce::Component*, 2> captions{&name, &value};
    MarkLayoutControlUnit(control, captions);
    const auto unit = control.getProperties()["layoutControlUnit"].toString();
    // The unit is a UUID written as 32 lowercase hex digits without dashes.
    EXPECT_EQ(unit.length(), 32);
    EXPECT_TRUE(unit.containsOnly("0123456789abcdef")) << unit;
    for (auto* caption : captions) {
        const auto& properties = caption->getProperties();
        EXPECT_EQ(properties["layoutControlUnit"].toString(), unit);
        EXPECT_TRUE(static_cast<bool>(properties["layoutControlCaption"]));
        // Captions get a minimum size of 24 by 12 along with the unit and the caption flag.
        EXPECT_EQ(static_cast<int>(properties["layoutMinWidth"]), 24);
        EXPECT_EQ(static_cast<int>(properties["layoutMinHeight"]), 12);
    }
    // The control shares the unit but is not a caption itself, which is how the two can be told
    // apart.
    EXPECT_FALSE(control.getProperties().contains("layoutControlCaption"));

    // A second call for the same control must reuse its unit; a new one would cut the first two
    // captions off from it.
    const std::array<juce::Component*, 1> more{&later};
    MarkLayoutControlUnit(control, more);
    EXPECT_EQ(control.getProperties()["layoutControlUnit"].toString(), unit) << "the unit is kept";
    EXPECT_EQ(later.getProperties()["layoutControlUnit"].toString(), unit);

    juce::Component other;
    // An empty caption list is valid and still gives the control a unit.
    MarkLayoutControlUnit(other, {});
    EXPECT_NE(other.getProperties()["layoutControlUnit"].toString(), unit) << "each control gets its own unit";
}

// Kinds 0 and 1 set the item flag and kind 3 the box flag. The rows check both flags, so an
// element that carried both would fail.
TEST(LayoutProperties, ElementKindDecidesItemOrBox)
{
    struct Row {
        // The values are kind, name, minimum width, minimum height and whether the element belongs
        // to the palette.
        LayoutElementSpec element;
        bool item;
        bool box;
        const char* name;
    };
    const Row rows[] = {
        {{0, "", 40, 32, false}, true, false, "before"},
        {{1, "Wave strip", 220, 160, true}, true, false, "Wave strip"},
        {{3, "Source editor", 320, 220, false}, false, true, "Source editor"},
    };
    for (const auto& row : rows) {
        // Starts with a name of its own, so the row with an empty name can show that the existing
        // one is kept.
        juce::Component c("before");
        SetLayoutElement(c, row.element);
        const auto& properties = c.getProperties();
        EXPECT_EQ(static_cast<int>(properties["layoutElementKind"]), row.element.kind);
        EXPECT_EQ(static_cast<int>(properties["layoutMinWidth"]), row.element.minWidth);
        EXPECT_EQ(static_cast<int>(properties["layoutMinHeight"]), row.element.minHeight);
        EXPECT_EQ(static_cast<bool>(properties["layoutPalette"]), row.element.palette);
        EXPECT_EQ(static_cast<bool>(properties["layoutItem"]), row.item);
        EXPECT_EQ(static_cast<bool>(properties["layoutBox"]), row.box);
        EXPECT_EQ(c.getName(), row.name);
    }
}

TEST(LayoutProtection, FixedLayoutsProtectedElementsAndViewportContents)
{
    // Declared ahead of the viewport, so the content outlives the viewport that shows it.
    juce::Component fixed, insideFixed, marked, plain, content;
    fixed.getProperties().set("fixedInstrumentLayout", true);
    fixed.addAndMakeVisible(insideFixed);
    marked.getProperties().set("layoutProtected", true);
    juce::Viewport viewport;
    // The false keeps ownership here; with true the viewport would delete a stack object.
    viewport.setViewedComponent(&content, false);

    EXPECT_TRUE(IsLayoutProtected(fixed));
    EXPECT_TRUE(IsLayoutProtected(insideFixed));
    EXPECT_TRUE(IsLayoutProtected(marked));
    EXPECT_TRUE(IsLayoutProtected(content));
    EXPECT_FALSE(IsLayoutProtected(plain));
    // Protection covers what a viewport shows, not the viewport itself.
    EXPECT_FALSE(IsLayoutProtected(viewport));

    // "layoutProtected" protects only the component itself.
    marked.addAndMakeVisible(plain);
    // A fixed layout, by contrast, passes its protection on to its children, as insideFixed shows
    // above.
    EXPECT_FALSE(IsLayoutProtected(plain));
    marked.removeChildComponent(&plain);
    viewport.setViewedComponent(nullptr, false);
}

} // namespace
} // namespace kestrune::desktop
