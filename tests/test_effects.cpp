/*
 * Each hook of TestEffect appends one label-tagged entry to a shared journal, so tests can read
 * back the order of updates, renders, ends and deletes. Both test types are registered under their
 * class ids.
 */
#include "tests/test_effects.h"

std::vector<std::string>& TestEffect::Journal() {
    static std::vector<std::string> s_journal;
    return s_journal;
}

TestEffect::~TestEffect() { Journal().push_back("delete " + label); }

void TestEffect::Update(const FrameContext& frame, ShowState& show) {
    // The base update runs first, so the journal entry follows whatever the base class does each
    // frame.
    CEffect::Update(frame, show);
    Journal().push_back("update " + label);
    // Retire comes after the journal entry, so a retiring effect still logs its last update.
    if (retireInUpdate) Retire();
}

void TestEffect::Render(const FrameContext& /*frame*/, const ShowState& /*show*/) const {
    Journal().push_back("render " + label);
}

void TestEffect::End(ShowState& /*show*/) { Journal().push_back("end " + label); }

LUMIVANE_REGISTER_EFFECT(TestEffect, CCTestEffect, TestEffect::kClassId);
LUMIVANE_REGISTER_EFFECT(CountingEffect, CCCountingEffect, CountingEffect::kClassId);
