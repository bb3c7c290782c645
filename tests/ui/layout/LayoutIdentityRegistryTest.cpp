// The registry of layout paths: rebuilt only when a listener marked it dirty or a scan finds a
// changed identity, and never touching a component deleted while registered.
#include "ui/layout/LayoutIdentityRegistry.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kestrune::desktop {
namespace {

// root ── panel "p" ── knob (kestruneControl 9), spare (unnamed)
//      └─ overlay (excluded) ── tool "t"
struct Window {
    // Adding a child does not pass ownership in JUCE. The components stay members of this struct,
    // and the tests may change or remove them directly.
    Window()
    {
        root.addAndMakeVisible(panel);
        panel.setComponentID("p");
        panel.addAndMakeVisible(knob);
        knob.getProperties().set("kestruneControl", 9);
        // With neither a component ID nor a control number, this one is named by its place among
        // the panel's children. The knob is child 0, so it becomes "item-1".
        panel.addAndMakeVisible(spare);
        root.addAndMakeVisible(overlay);
        overlay.setComponentID("overlay");
        overlay.addAndMakeVisible(tool);
        tool.setComponentID("t");
    }
    // Members are destroyed in reverse order, so the children go before their parents and the root
    // goes last.
    juce::Component root, panel, knob, spare, overlay, tool;
};

TEST(LayoutIdentityRegistry, RebuildsOnlyWhenDirtyOrStale)
{
    Window w;
    LayoutIdentityRegistry registry(w.root, &w.overlay);
    // A new registry starts dirty and empty, so lookups find nothing until the first Rebuild,
    // which also takes the revision from 0 to 1.
    EXPECT_TRUE(registry.IsDirty());
    EXPECT_EQ(registry.Revision(), 0);
    EXPECT_EQ(registry.Find("root"), nullptr) << "nothing before the first rebuild";

    registry.Rebuild();
    EXPECT_EQ(registry.Revision(), 1);
    EXPECT_FALSE(registry.IsDirty());
    EXPECT_EQ(registry.Find("root"), &w.root);
    EXPECT_EQ(registry.Find("root/p"), &w.panel);
    EXPECT_EQ(registry.Find("root/p/control-9"), &w.knob);
    EXPECT_EQ(registry.Find("root/p/item-1"), &w.spare);
    EXPECT_EQ(registry.Find("root/overlay"), nullptr) << "the excluded component is not registered";
    EXPECT_EQ(registry.Find("root/overlay/t"), nullptr) << "nor anything below it";
    // The four are the root, the panel, the knob and the spare.
    EXPECT_EQ(registry.Entries().size(), 4u);

    registry.Rebuild();
    EXPECT_EQ(registry.Revision(), 1) << "nothing changed";

    // A listener callback: a new child of a registered component.
    juce::Component added;
    // The panel already holds the knob and the spare, so the new child is number 2 and gets the
    // path "root/p/item-2".
    w.panel.addAndMakeVisible(added);
    EXPECT_TRUE(registry.IsDirty());
    registry.Rebuild();
    EXPECT_EQ(registry.Revision(), 2);
    EXPECT_EQ(registry.Find("root/p/item-2"), &added);
    registry.Rebuild();
    EXPECT_EQ(registry.Revision(), 2);

    // No callback reports a new component ID: the staleness scan finds it.
    w.knob.setComponentID("cutoff");
    // The two checks differ: the dirty flag is set by callbacks alone, while IsStale compares the
    // stored identities with the present ones. Rebuild has to act on either.
    EXPECT_FALSE(registry.IsDirty());
    EXPECT_TRUE(registry.IsStale());
    registry.Rebuild();
    EXPECT_EQ(registry.Revision(), 3);
    // The knob still has its control number, so this shows that a component ID takes precedence
    // over it. The old path must go, or the knob would be found under two names.
    EXPECT_EQ(registry.Find("root/p/cutoff"), &w.knob);
    EXPECT_EQ(registry.Find("root/p/control-9"), nullptr);
    EXPECT_FALSE(registry.IsStale());
    w.panel.removeChildComponent(&added);
}

TEST(LayoutIdentityRegistry, IdentityChangesThatMakeItStale)
{
    struct Row {
        const char* name;
        void (*change)(Window&);
    };
    // Each change alters an identity through a property or an ID, without adding or removing a
    // component. The spare was "item-1" by position, so a stored key of "item-7" no longer matches
    // what was registered.
    const Row rows[] = {
        {"control property changes", [](Window& w) { w.knob.getProperties().set("kestruneControl", 10); }},
        {"control property removed", [](Window& w) { w.knob.getProperties().remove("kestruneControl"); }},
        {"stored key rewritten", [](Window& w) { w.spare.getProperties().set("kestruneLayoutKey", "item-7"); }},
        {"legacy sibling set", [](Window& w) { w.knob.getProperties().set("layoutLegacySibling", true); }},
        {"panel id changes", [](Window& w) { w.panel.setComponentID("q"); }},
    };
    for (const auto& row : rows) {
        // A new window and registry for each row keep one change from hiding another.
        Window w;
        LayoutIdentityRegistry registry(w.root, &w.overlay);
        registry.Rebuild();
        ASSERT_FALSE(registry.IsStale()) << row.name;
        row.change(w);
        EXPECT_TRUE(registry.IsStale()) << row.name;
        registry.Rebuild();
        // The first build made this 1, and one changed identity adds exactly one.
        EXPECT_EQ(registry.Revision(), 2) << row.name;
        EXPECT_FALSE(registry.IsStale()) << row.name;
    }
}

TEST(LayoutIdentityRegistry, DeletedComponentsAreGoneNotTouched)
{
    Window w;
    auto doomed = std::make_unique<juce::Component>();
    doomed->setComponentID("doomed");
    w.panel.addAndMakeVisible(*doomed);
    {
        // The inner scope ends the registry before the panel gets another child. A listener left
        // on the panel would then be called on a destroyed object.
        LayoutIdentityRegistry registry(w.root, nullptr);
        registry.Rebuild();
        ASSERT_EQ(registry.Find("root/p/doomed"), doomed.get());
        EXPECT_NE(registry.Find("root/overlay/t"), nullptr) << "no excluded component";
        // Deletes the component while it is registered. Find must then give null and not the old
        // pointer, even before the next Rebuild.
        doomed.reset();
        EXPECT_EQ(registry.Find("root/p/doomed"), nullptr);
        EXPECT_TRUE(registry.IsStale());
        registry.Rebuild();
        EXPECT_EQ(registry.Revision(), 2);
    }
    // Components that outlive the registry no longer report to it.
    w.panel.addAndMakeVisible(*(doomed = std::make_unique<juce::Component>()));

    // Held by pointer so that the root can be deleted while the registry that watches it is still
    // alive.
    auto shortLived = std::make_unique<juce::Component>();
    LayoutIdentityRegistry registry(*shortLived, nullptr);
    registry.Rebuild();
    shortLived.reset(); // the root itself goes first
    EXPECT_EQ(registry.Find("root"), nullptr);
    // Rebuilding with no root left must be harmless and leave nothing to find.
    registry.Rebuild();
    EXPECT_EQ(registry.Find("root"), nullptr);
}

TEST(LayoutIdentityRegistry, ALaterComponentWithTheSamePathWins)
{
    Window w;
    juce::Component first, second;
    first.setComponentID("twin");
    second.setComponentID("twin");
    w.panel.addAndMakeVisible(first);
    w.panel.addAndMakeVisible(second);
    LayoutIdentityRegistry registry(w.root, &w.overlay);
    registry.Rebuild();
    // Both children have the path "root/p/twin", and the lookup gives the one that was added last.
    EXPECT_EQ(registry.Find("root/p/twin"), &second);
    // The six are the root, the panel, the knob, the spare and the two twins. Entries therefore
    // counts components and not distinct paths, so its size can exceed the number of paths that
    // Find can answer.
    EXPECT_EQ(registry.Entries().size(), 6u) << "both stay registered";
    w.panel.removeChildComponent(&first);
    w.panel.removeChildComponent(&second);
}

} // namespace
} // namespace kestrune::desktop
