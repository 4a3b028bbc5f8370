/*
 * Drives animation scripts through a MediaEnv and compares status, position and sprite after each
 * step. The scripted cases are a table: instructions are appended to a new animation, then every
 * check sets the tick, may send a signal and steps the list once. The other tests cover callbacks
 * that delete or rewrite animations in the middle of a step, scripts loaded from items, list
 * order, hit tests and colour remapping.
 */
#include "media_env.h"

#include <optional>

namespace {

using screentest::MediaEnv;
using screentest::SolidSprite;

struct Instr
{
    int16_t op;
    uint32_t arg;
};

// Packs two signed 16-bit values into one argument. Both pass through uint16_t first, otherwise
// the sign bits of a negative low value would spread over the high half: Halves(-3, 4) is
// 0x0004FFFD.
uint32_t Halves(int16_t low, int16_t high)
{
    return (uint32_t(uint16_t(high)) << 16) | uint16_t(low);
}

// Packs a loop word: the count from bit 0, the remaining passes from bit 12 and the signed jump in
// the top byte, so Loop(3, 3, -3) is 0xFD003003. Nothing is masked; a count or remainder above
// 4095 would spill into the next field.
uint32_t Loop(uint32_t count, uint32_t remaining, int8_t jump)
{
    return count | (remaining << 12) | (uint32_t(uint8_t(jump)) << 24);
}

// One step and the state expected after it. Two checks may share a tick, which steps the script
// again without time passing.
struct Check
{
    uint32_t tick;
    int16_t status;
    int x;
    int y;
    // Empty means that no signal is sent, which differs from sending the value 0.
    std::optional<int32_t> signalFirst = std::nullopt;
    int32_t sprite = 0; // 0: not checked
};

struct ScriptCase
{
    const char* name;
    std::vector<Instr> script;
    std::vector<Check> checks;
};

class AnimScriptTest : public ::testing::TestWithParam<ScriptCase>
{
protected:
    void SetUp() override
    {
        reswriter::ResFileWriter w;
        // Neighbouring ids, so a script can get from the first sprite to the second by id or by an
        // offset of 1.
        w.Add("SPR", 1003, SolidSprite(4, 4, 5));
        w.Add("SPR", 1004, SolidSprite(4, 4, 6));
        env.Block(1, w);
    }
    MediaEnv env;
};

TEST_P(AnimScriptTest, RunsAsScripted)
{
    const ScriptCase& c = GetParam();
    CCorAnim* anim = env.anims->NewAnim(1003, {0, 0});
    for (const Instr& in : c.script)
        anim->AddInstruction(in.op, in.arg);
    for (const Check& check : c.checks) {
        env.ticks = check.tick;
        // Sent ahead of the step, so a script waiting for this value moves on within the same
        // step.
        if (check.signalFirst)
            env.anims->SignalAll(*check.signalFirst);
        env.anims->StepAll(env.ticks);
        SCOPED_TRACE(testing::Message() << c.name << " at tick " << check.tick);
        EXPECT_EQ(anim->GetStatus(), check.status);
        EXPECT_EQ(anim->GetPosition().x, check.x);
        EXPECT_EQ(anim->GetPosition().y, check.y);
        if (check.sprite) {
            EXPECT_EQ(anim->GetSpriteId(), check.sprite);
        }
        if (check.status == CCorAnim::kFinished) {
            EXPECT_TRUE(anim->GetScript().empty()) << "a finished animation keeps no script";
        }
    }
}

// Scripts are {opcode, argument} pairs; checks are {tick, status, x, y, signal, sprite}. A jump
// counts from the instruction after the jumping one: in the three-pass loop, opcode 12 stands at
// index 2 and jumps by -3, to 3 - 3 = 0. Its count includes the first pass, so the body's moves
// add up to (3, 3). In the timed repeat the jump of -2 leads to index 1, past the mark, so the
// mark keeps its age; at tick 30 the move still runs once before the script goes on, hence x = 3.
INSTANTIATE_TEST_SUITE_P(
    Opcodes, AnimScriptTest,
    ::testing::Values(
        ScriptCase{"wait then no-op runs for the wait",
                   {{1, 1004}, {3, 10}, {0, 0}},
                   {{0, 0, 0, 0, {}, 1004}, {9, 0, 0, 0}, {10, 1, 0, 0}}},
        ScriptCase{"a trailing wait finishes at once", {{1, 1004}, {3, 10}}, {{0, 1, 0, 0}}},
        ScriptCase{"loop runs its body three times",
                   {{2, Halves(1, 0)}, {2, Halves(0, 1)}, {12, Loop(3, 3, -3)}},
                   {{0, 1, 3, 3}}},
        ScriptCase{"a loop taken again counts afresh",
                   {{2, Halves(1, 0)}, {12, Loop(3, 3, -2)}, {3, 1}, {7, 0}},
                   {{0, -1, 3, 0}, {1, -1, 6, 0}}},
        ScriptCase{"restart starts over and is endless",
                   {{2, Halves(1, 0)}, {3, 1}, {7, 0}},
                   {{0, -1, 1, 0}, {1, -1, 2, 0}, {2, -1, 3, 0}}},
        ScriptCase{"endless loop word reports endless",
                   {{2, Halves(1, 0)}, {3, 1}, {12, Loop(0, 4095, -3)}},
                   {{0, -1, 1, 0}, {1, -1, 2, 0}}},
        ScriptCase{"signal releases only its own value",
                   {{13, 5}, {2, Halves(1, 0)}, {3, 1}, {0, 0}},
                   {{0, -2, 0, 0}, {0, -2, 0, 0, 4}, {0, 0, 1, 0, 5}}},
        ScriptCase{"timed repeat until the mark is old enough",
                   {{18, 0}, {2, Halves(1, 0)}, {19, Halves(30, -2)}, {0, 0}},
                   {{0, 0, 1, 0}, {29, 0, 2, 0}, {30, 1, 3, 0}}},
        ScriptCase{
            "move to and move by", {{8, Halves(10, 20)}, {2, Halves(-3, 4)}}, {{0, 1, 7, 24}}},
        ScriptCase{"sprite offset", {{20, 1}}, {{0, 1, 0, 0, {}, 1004}}},
        ScriptCase{"yield ends the step",
                   {{2, Halves(1, 0)}, {17, 0}, {2, Halves(1, 0)}},
                   {{0, 0, 1, 0}, {0, 1, 2, 0}}},
        ScriptCase{"unknown opcodes do nothing",
                   {{9, 7}, {99, 1}, {0, 0}, {2, Halves(1, 0)}},
                   {{0, 1, 1, 0}}},
        ScriptCase{"a jump before the start stops the script",
                   {{2, Halves(1, 0)}, {3, 1}, {12, Loop(2, 2, -100)}, {2, Halves(50, 0)}},
                   {{0, 0, 1, 0}, {1, 1, 1, 0}}},
        ScriptCase{"a jump past the end stops the script",
                   {{18, 0}, {19, Halves(30, 100)}, {2, Halves(1, 0)}},
                   {{0, 1, 0, 0}}}),
    [](const ::testing::TestParamInfo<ScriptCase>& info) {
        // Test names may hold letters, digits and underscores, so other characters become
        // underscores: "sprite offset" turns into "sprite_offset". Two cases must not end up with
        // the same name. The cast is needed because isalnum is undefined for negative char values.
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// --- opcode 10 --------------------------------------------------------------

int g_calls = 0;
// Takes no argument, so the count lives in a global that the test clears before use.
void CountCall()
{
    ++g_calls;
}

// Registering the same function twice gives the same handle, and null gives 0. What decides
// whether opcode 10 calls out is where the instruction came from, not the number it carries.
TEST(AnimCallback, OnlyCodeBuiltScriptsCallOut)
{
    MediaEnv env;
    g_calls = 0;
    const uint32_t handle = RegisterAnimCallback(CountCall);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(RegisterAnimCallback(CountCall), handle);
    EXPECT_EQ(RegisterAnimCallback(nullptr), 0u);

    // The same instruction as an 'ANI' item: its argument is data, never a
    // function to call, even when it happens to match a handle.
    std::vector<uint8_t> item{10, 0, uint8_t(handle), uint8_t(handle >> 8), 0, 0, 0xFF, 0xFF, 0, 0,
                              0,  0};
    reswriter::ResFileWriter w;
    w.Add("ANI", 1010, item);
    env.Block(1, w);

    CCorAnim* fromItem = env.anims->NewAnim(2, {0, 0});
    fromItem->LoadScript(1010);
    // A record is six bytes, a two-byte opcode and a four-byte argument, low byte first. The
    // second record here has opcode 0xFFFF, which ends the script and is not kept.
    ASSERT_EQ(fromItem->GetScript().size(), 1u);
    env.anims->StepAll(0);
    EXPECT_EQ(g_calls, 0);

    CCorAnim* fromCode = env.anims->NewAnim(2, {0, 0});
    fromCode->AddInstruction(10, handle);
    fromCode->AddInstruction(10, handle + 1000); // no such handle: nothing
    env.anims->StepAll(0);
    // One call in total: the unknown handle adds nothing, and neither does the animation loaded
    // from the item, which is in the same list.
    EXPECT_EQ(g_calls, 1);
}

TEST(AnimScript, ItemRecordsEndAtTerminatorOrItemEnd)
{
    MediaEnv env;
    reswriter::ResFileWriter w;
    // Two records, a terminator, one record after it.
    w.Add("ANI", 1011,
          {2, 0, 1, 0, 0, 0, 2, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 2, 0, 1, 0, 0, 0});
    // One record and a partial one.
    w.Add("ANI", 1012, {2, 0, 1, 0, 0, 0, 2, 0, 1});
    env.Block(1, w);
    CCorAnim* a = env.anims->NewAnim(2, {0, 0});
    a->LoadScript(1011);
    EXPECT_EQ(a->GetScript().size(), 2u);
    // Loading adds to the script that is already there, so the two old instructions have to go
    // before the next count.
    a->ClearScript();
    a->LoadScript(1012);
    EXPECT_EQ(a->GetScript().size(), 1u);
    a->LoadScript(1099); // missing: nothing appended
    EXPECT_EQ(a->GetScript().size(), 1u);
}

// --- callbacks that change the list -------------------------------------------

TEST(AnimCallback, DeletingAnimationsWhileSteppingIsSafe)
{
    MediaEnv env;
    CCorAnim* first = env.anims->NewAnim(2, {0, 0});
    CCorAnim* second = env.anims->NewAnim(2, {0, 0});
    CCorAnim* third = env.anims->NewAnim(2, {0, 0});
    // Opcode 16 raises animEvent, so the handler runs while this animation is still being stepped.
    first->AddInstruction(16, 1);
    first->AddInstruction(2, Halves(1, 0));
    second->AddInstruction(2, Halves(1, 0));
    third->AddInstruction(2, Halves(7, 0));
    env.animEvent = [&](CCorAnim* anim, int32_t) {
        env.anims->DeleteAnim(anim);   // itself, in the middle of its step
        env.anims->DeleteAnim(second); // and one the walk has not reached
    };
    env.anims->StepAll(0);
    // The walk has to get past both deleted entries and still reach the third animation, which
    // moves by 7.
    ASSERT_EQ(env.anims->GetCount(), 1u);
    EXPECT_EQ(env.anims->Anims()[0], third);
    EXPECT_EQ(third->GetPosition().x, 7);
}

// Three animations would each raise an event, but the first one empties the list, so the walk has
// to stop after a single event. A list without animations reports kFinished.
TEST(AnimCallback, DestroyingEverythingWhileSteppingIsSafe)
{
    MediaEnv env;
    for (int i = 0; i < 3; ++i)
        env.anims->NewAnim(2, {0, 0})->AddInstruction(16, i);
    int events = 0;
    env.animEvent = [&](CCorAnim*, int32_t) {
        ++events;
        env.anims->DestroyAll();
    };
    env.anims->StepAll(0);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(env.anims->GetCount(), 0u);
    EXPECT_EQ(env.anims->GetStatus(), CCorAnim::kFinished);
}

// The list is disposed of from inside its own StepAll. The walk still needs it at that moment, so
// the freeing has to wait until the walk is over, and the second animation must not raise its
// event.
TEST(AnimCallback, ListDisposedWhileSteppingGoesWhenTheWalkEnds)
{
    MediaEnv env;
    auto* list = new CAnimList;
    list->NewAnim(2, {0, 0})->AddInstruction(16, 0);
    list->NewAnim(2, {0, 0})->AddInstruction(16, 0);
    int events = 0;
    env.animEvent = [&](CCorAnim*, int32_t) {
        ++events;
        CAnimList::Dispose(list); // a module switch replacing the lists
    };
    // The list is gone once this returns, so nothing after it may use the pointer.
    list->StepAll(0);
    EXPECT_EQ(events, 1);
}

// The handler replaces the script while the step is running it. The old move by 1 must be dropped
// and the new one run in the same step, so x ends at 5, not at 1 or 6.
TEST(AnimCallback, CallbackRewritingTheScriptRunsTheNewOne)
{
    MediaEnv env;
    CCorAnim* anim = env.anims->NewAnim(2, {0, 0});
    anim->AddInstruction(16, 0);
    anim->AddInstruction(2, Halves(1, 0));
    env.animEvent = [](CCorAnim* a, int32_t) {
        a->ClearScript();
        // Takes the two halves of the argument separately, so this is a move by (5, 0).
        a->AddInstruction2(2, 5, 0);
    };
    env.anims->StepAll(0);
    EXPECT_EQ(anim->GetPosition().x, 5);
    EXPECT_EQ(anim->GetStatus(), CCorAnim::kFinished);
}

// Both animations cover (11, 11), and the later one is in front. The handler returns 0, which
// would pass the click on to the one behind, but it has destroyed the list by then, so no second
// offer may follow.
TEST(AnimCallback, ClickHandlerDeletingTheAnimationIsSafe)
{
    MediaEnv env;
    reswriter::ResFileWriter w;
    w.Add("SPR", 1003, SolidSprite(4, 4, 5));
    env.Block(1, w);
    CCorAnim* back = env.anims->NewAnim(1003, {10, 10});
    CCorAnim* front = env.anims->NewAnim(1003, {10, 10});
    std::vector<CCorAnim*> offered;
    env.animClicked = [&](CCorAnim* anim, int16_t id) {
        offered.push_back(anim);
        EXPECT_EQ(id, 3);
        env.anims->DestroyAll();
        return int16_t(0);
    };
    EXPECT_FALSE(env.anims->HitTest({11, 11}, true));
    EXPECT_EQ(offered, std::vector<CCorAnim*>{front}) << "hit-tested front first";
    (void)back;
}

// --- list order and hit tests -----------------------------------------------------

TEST(AnimList, OrderAndIndexes)
{
    MediaEnv env;
    CCorAnim* a = env.anims->NewAnim(2, {0, 0});
    CCorAnim* b = env.anims->NewAnim(2, {0, 0});
    CCorAnim* c = env.anims->NewAnim(2, {0, 0});
    // Indexes count from 1 at the back; 0 means that the animation is not in the list.
    EXPECT_EQ(env.anims->IndexOf(a), 1);
    EXPECT_EQ(env.anims->IndexOf(c), 3);
    CCorAnim stranger;
    EXPECT_EQ(env.anims->IndexOf(&stranger), 0);
    // From a, b, c this gives c, a, b. MoveInFront then puts c directly after b, and MoveBehind
    // puts it directly before a.
    env.anims->SendToBack(c);
    EXPECT_EQ(env.anims->IndexOf(c), 1);
    env.anims->MoveInFront(c, b);
    EXPECT_EQ(env.anims->Anims(), (std::vector<CCorAnim*>{a, b, c}));
    env.anims->MoveBehind(c, a);
    EXPECT_EQ(env.anims->Anims(), (std::vector<CCorAnim*>{c, a, b}));
}

// At (20, 20) the sprite is opaque from x = 24 on, so (20, 21) is a transparent pixel inside its
// rectangle: the exact test misses it and the tolerant one hits. The point (25, 21) is opaque, so
// its miss can come from SetClickable alone.
TEST(AnimHitTest, TransparentPixelMissesExactlyButNotTolerantly)
{
    MediaEnv env;
    reswriter::ResFileWriter w;
    // Opaque only in the right half.
    w.Add("SPR", 1003, screentest::SpriteItem(8, 8, [](int x, int) { return x >= 4 ? 5 : 0; }));
    env.Block(1, w);
    CCorAnim* anim = env.anims->NewAnim(1003, {20, 20});
    int clicks = 0;
    // A nonzero answer takes the click, and the counter is at least 1 after the increment.
    env.animClicked = [&](CCorAnim*, int16_t) { return int16_t(++clicks); };
    EXPECT_FALSE(env.anims->HitTest({20, 21}, false));
    EXPECT_TRUE(env.anims->HitTest({20, 21}, true));
    anim->SetClickable(false);
    EXPECT_FALSE(env.anims->HitTest({25, 21}, true));
}

TEST(AnimRemap, PairsPastTheTableAreSkipped)
{
    MediaEnv env;
    uint8_t table[256];
    // Colours count from entry 10: 250 + 10 lies past the table.
    const uint8_t record[] = {3, 0, 250, 1, 3, 4, 1, 250};
    // The record is a two-byte count of 3 and then pairs of from and to. The pair (3, 4) maps 13
    // to 14; (250, 1) starts past the table and (1, 250) leads past it, so entry 11 keeps its own
    // value.
    BuildRemapTable(table, record, 10);
    for (int i = 0; i < 256; ++i) {
        if (i == 13)
            EXPECT_EQ(table[i], 14);
        else
            EXPECT_EQ(table[i], i) << i;
    }
    CCorAnim* anim = env.anims->NewAnim(2, {0, 0});
    anim->SetColorRemap(record);
    ASSERT_NE(anim->GetRemapTable(), nullptr);
    // The animation's own table uses the same base of 10; a null record takes the table away
    // again.
    EXPECT_EQ(anim->GetRemapTable()[13], 14);
    anim->SetColorRemap(nullptr);
    EXPECT_EQ(anim->GetRemapTable(), nullptr);
}

} // namespace
