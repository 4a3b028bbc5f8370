/*
 * Checks how a page record and a demo number become a row of picture and script slots, and how
 * button states pack into one number. Page builds a record whose ids tell where a slot came from,
 * and Slots flattens a plan into a short string, so a table row can state a whole plan. No book
 * screen is started; the plans are compared as plain data.
 */
#include "book/DemoPlan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Kind = FBSlotFill::Kind;

// The used slots as text: "P5120" a picture, "S5130" a script; blanks after
// the last used slot are left out.
std::string Slots(const FBDemoPlan& plan)
{
    // A blank between used slots still shows as a dash, so a gap changes the string.
    size_t used = plan.slots.size();
    while (used > 0 && plan.slots[used - 1].kind == Kind::Blank)
        --used;
    std::string s;
    for (size_t i = 0; i < used; ++i) {
        const FBSlotFill& f = plan.slots[i];
        s += (s.empty() ? "" : " ");
        s += f.kind == Kind::Blank ? "-" : (f.kind == Kind::Picture ? "P" : "S");
        if (f.kind != Kind::Blank)
            s += std::to_string(f.id);
    }
    return s;
}

// The demos' ids lie ten apart and their counts differ, so a slot's number gives its demo and
// step: 5151 is the second script of demo 3. The fourth demo keeps its defaults, which the "demo
// without entry" case relies on.
FBPageRecord Page(int16_t type)
{
    FBPageRecord r;
    r.demoType = type;
    r.basePicture = 5120;
    r.demos[0] = {5130, 2, 1};
    r.demos[1] = {5140, 1, 2};
    r.demos[2] = {5150, 3, 3};
    r.introId = 5160;
    r.introCount = 2;
    return r;
}

TEST(DemoPlan, EachTypeFillsTheSlots)
{
    struct Case
    {
        const char* name;
        int16_t type;
        int16_t n;
        int16_t previous;
        int16_t baseHidden;
        bool plays;
        bool waits;
        const char* slots;
    };
    // Type 6 depends on direction: going from demo 2 to 3 plays the intro first, while going from
    // 3 to 2 leaves it out and shows the base picture, even with baseHidden set.
    const Case cases[] = {
        {"type 0 does nothing", 0, 1, -1, 0, false, false, ""},
        {"type 5 plays when asked; its buttons never ask", 5, 1, -1, 0, true, true,
         "P5120 S5130 S5131"},
        {"type 7 does nothing", 7, 1, -1, 0, false, false, ""},
        {"type 1 stills", 1, 1, -1, 0, true, false, "P5120 P5130 P5130"},
        {"type 1 same demo again", 1, 1, 1, 0, false, false, ""},
        {"type 1 base hidden", 1, 2, 1, 1, true, false, "P5140"},
        {"type 2 base + pattern", 2, 2, -1, 0, true, false, "P5120 P5123"},
        {"type 3 scripts", 3, 3, -1, 0, true, true, "P5120 S5150 S5151 S5152"},
        {"type 4 scripts", 4, 1, 2, 1, true, true, "S5130 S5131"},
        {"type 6 first play has the intro", 6, 2, -1, 0, true, true, "P5120 S5160 S5161 S5140"},
        {"type 6 up has the intro", 6, 3, 2, 1, true, true, "S5160 S5161 S5150 S5151 S5152"},
        {"type 6 down has the base", 6, 2, 3, 1, true, true, "P5120 S5140"},
        {"type 6 demo without entry", 6, 4, -1, 1, true, true, "S5160 S5161"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FBPageRecord r = Page(c.type);
        r.baseHidden = c.baseHidden;
        // The last argument is the button combination. Only the type 2 row shows it, as base
        // picture 5120 + 3 = 5123.
        const FBDemoPlan plan = PlanDemo(r, c.n, c.previous, 3);
        EXPECT_EQ(plan.plays, c.plays);
        EXPECT_EQ(plan.waits, c.waits);
        EXPECT_EQ(Slots(plan), c.slots);
        EXPECT_LE(plan.slots.size(), size_t(kBookDemoSlots));
    }
}

TEST(DemoPlan, NeverMoreThanFifteenSlots)
{
    FBPageRecord r = Page(6);
    r.introCount = 9;
    r.demos[0] = {5130, 30000, 1};
    const FBDemoPlan plan = PlanDemo(r, 1, -1, 0);
    ASSERT_EQ(plan.slots.size(), size_t(kBookDemoSlots));
    EXPECT_EQ(plan.slots[14].id, 5134) << "base, 9 intro scripts, then the demo's first five";
}

TEST(DemoPlan, CombinationHasButtonOneAsTheHighBit)
{
    struct Case
    {
        bool on[kBookDemoCount];
        int16_t count;
        int16_t pattern;
    };
    // With three buttons, one and three pressed read as binary 101, so 5. Counts 0 and 5 give 0
    // even with every button on.
    const Case cases[] = {
        {{true, false, false, false}, 1, 1}, {{true, true, false, false}, 2, 3},
        {{false, true, false, false}, 2, 1}, {{true, false, true, false}, 3, 5},
        {{true, true, true, true}, 4, 15},   {{false, false, false, true}, 4, 1},
        {{true, true, true, true}, 0, 0},    {{true, true, true, true}, 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DemoCombination(c.on, c.count), c.pattern) << c.count;
}

} // namespace
