/*
 * Tests the effect list a ShowState holds by starting TestEffect instances through the fixture,
 * ticking or clearing the list, and comparing the journal the effects append to with the sequence
 * expected. The journal belongs to TestEffect, not to the fixture, so SetUp empties it before each
 * test. The tests pin the order of updates and renders within a tick, when retired effects are
 * ended and deleted, how children run and leave, and what Clear, an undrawn frame and a fresh
 * state do.
 */
#include <gtest/gtest.h>

#include "tests/effect_frame.h"
#include "tests/test_effects.h"
#include "timeline/active_effects.h"

namespace {

class ActiveEffectsTest : public ::testing::Test {
protected:
    // Without this, entries from an earlier test would come first and every exact comparison of
    // the journal would fail.
    void SetUp() override { TestEffect::Journal().clear(); }

    // The label prefixes every journal entry the effect writes; the default duration of 100
    // outlasts the zero-length ticks used here, so an effect ends only when a test makes it.
    TestEffect* Add(const char* label, uint32_t order, float duration = 100.0f) {
        auto* e = static_cast<TestEffect*>(show.effects.Start(TestEffect::kClassId, order, duration, show));
        e->label = label;
        return e;
    }
    void Tick(float step) { show.effects.Tick(FrameOf(step), show); }
    static std::vector<std::string>& Journal() { return TestEffect::Journal(); }

    ShowState show;
};

}  // namespace

// Order 0 runs before order 5, and among equal keys the effect added first runs first; each effect
// renders right after its own update.
TEST_F(ActiveEffectsTest, SortsByOrderKeepingInsertionOrderForEqualKeys) {
    Add("first-5", 5);
    Add("second-0", 0);
    Add("third-5", 5);
    Add("fourth-0", 0);
    Tick(0.0f);
    std::vector<std::string> expected = {"update second-0", "render second-0", "update fourth-0", "render fourth-0",
                                         "update first-5",  "render first-5",  "update third-5",  "render third-5"};
    EXPECT_EQ(Journal(), expected);
}

// The retired effect is ended and deleted only after every effect has run, so b still runs and
// only a is removed.
TEST_F(ActiveEffectsTest, AnEffectRetiredInItsUpdateStillRendersThatFrame) {
    TestEffect* a = Add("a", 0);
    Add("b", 0);
    a->retireInUpdate = true;
    Tick(0.0f);
    std::vector<std::string> expected = {"update a", "render a", "update b", "render b", "end a", "delete a"};
    EXPECT_EQ(Journal(), expected);
    EXPECT_EQ(show.effects.Count(), 1);
}

// A duration of 0.1 with a step of 0.5 runs a out of time in the same update in which it retires
// itself.
TEST_F(ActiveEffectsTest, RetiringTwiceInOneTickDeletesOnce) {
    // Runs out of time (base Finish retires) and retires itself in the same update.
    TestEffect* a = Add("a", 0, 0.1f);
    a->retireInUpdate = true;
    Tick(0.5f);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "end a"), 1);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "delete a"), 1);
    EXPECT_EQ(show.effects.Count(), 0);
}

// Sorted by order the list is parent, child, other, so child runs three times: after parent, on
// its own entry, and after other.
TEST_F(ActiveEffectsTest, ChildrenRunAfterTheirParentAndLeaveWithRemoval) {
    TestEffect* parent = Add("parent", 0);
    TestEffect* other = Add("other", 1);
    auto* child = static_cast<TestEffect*>(CreateEffect(TestEffect::kClassId, 0, 100.0f));
    child->label = "child";
    parent->children.push_back(child);
    other->children.push_back(child);
    show.effects.Add(child);  // owned by the list like any effect; order 0 sorts it before "other"
    Tick(0.0f);
    std::vector<std::string> expected = {"update parent", "render parent", "update child", "render child",
                                         "update child",  "render child",  "update other", "render other",
                                         "update child",  "render child"};
    EXPECT_EQ(Journal(), expected);

    Journal().clear();
    child->retireInUpdate = true;
    // Retiring the child takes it out of both parents' lists as well as out of the effect list.
    Tick(0.0f);
    EXPECT_TRUE(parent->children.empty());
    EXPECT_TRUE(other->children.empty());
    EXPECT_EQ(show.effects.Count(), 2);
}

TEST_F(ActiveEffectsTest, CountClassQueryAndClear) {
    EXPECT_EQ(show.effects.Count(), 0);
    EXPECT_FALSE(show.effects.IsClassActive(TestEffect::kClassId));
    Add("a", 0);
    Add("b", 3);
    EXPECT_EQ(show.effects.Count(), 2);
    EXPECT_TRUE(show.effects.IsClassActive(TestEffect::kClassId));
    // No effect of class 0 was started.
    EXPECT_FALSE(show.effects.IsClassActive(0));
    show.effects.Clear(show);
    EXPECT_EQ(show.effects.Count(), 0);
    // Clear ends and deletes each effect in list order.
    std::vector<std::string> expected = {"end a", "delete a", "end b", "delete b"};
    EXPECT_EQ(Journal(), expected);
}

// A frame that is not drawn updates every effect and renders none.
TEST_F(ActiveEffectsTest, AFrameNotDrawnUpdatesWithoutRendering) {
    Add("a", 0);
    // The third argument false marks the frame as not drawn.
    show.effects.Tick(FrameOf(0.0f), show, false);
    std::vector<std::string> expected = {"update a"};
    EXPECT_EQ(Journal(), expected);
}

// Going back to the start is assigning a fresh state: the effects go with
// the old one, without giving anything back to the state being replaced.
TEST_F(ActiveEffectsTest, AssigningAFreshStateDeletesTheEffectsWithoutEndingThem) {
    Add("a", 0);
    Add("b", 1);
    // The assignment replaces the list: its effects are deleted but never ended.
    show = ShowState();
    EXPECT_EQ(show.effects.Count(), 0);
    std::vector<std::string> expected = {"delete a", "delete b"};
    EXPECT_EQ(Journal(), expected);
}
