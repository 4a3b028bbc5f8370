// Challenge hints as the builder writes them, read back by the lab, and the
// validator's check that every hint belongs to a challenge.

#include "labs/rovar/challenge/ChallengeItems.h"
#include "tools/resbuild/Error.h"
#include "tools/resbuild/Items.h"
#include "tools/resbuild/Validator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using resbuild::BuiltBlock;
using resbuild::BuiltItem;

TEST(ResbuildHintsTest, AHintReadsBackAsTheLabsLabelTable)
{
    // Twelve numbers make three entries of four, which the lab's loader must return in the same
    // order, negative values included.
    const auto item = resbuild::EncodeHint({-100, -3, 0, 1, -1, 0, 0, 0, 4500, 2, -2, 0}, "m", 1);
    SChallengeLabels labels;
    ASSERT_TRUE(labels.Load(item.data.data(), item.data.size()));
    EXPECT_EQ(labels.entries[0], (std::array<int16_t, 4>{-100, -3, 0, 1}));
    EXPECT_EQ(labels.entries[1], (std::array<int16_t, 4>{-1, 0, 0, 0}));
    EXPECT_EQ(labels.entries[2], (std::array<int16_t, 4>{4500, 2, -2, 0}));
    // The lab's table has room for more entries than the hint gave; an entry that was not given
    // reads as four times -1.
    EXPECT_EQ(labels.entries[3], (std::array<int16_t, 4>{-1, -1, -1, -1})) << "not in the hint";

    // Each list breaks one rule: three numbers do not fill an entry, 44 make eleven entries, and
    // the others put a bad value in the first, second or fourth place of an otherwise plain entry.
    const struct
    {
        std::vector<int64_t> values;
        const char* message;
    } refused[] = {
        {{-100, 0, 0}, "four numbers"}, {std::vector<int64_t>(44, 0), "hint entry count"},
        {{-50, 0, 0, 1}, "hint angle"}, {{-100, 19, 0, 1}, "hint dx"},
        {{-100, 0, 0, 2}, "hint flag"},
    };
    // ADD_FAILURE is reached when EncodeHint returns without throwing, so a list that is wrongly
    // accepted fails the test as well.
    for (const auto& c : refused) {
        try {
            resbuild::EncodeHint(c.values, "m", 1);
            ADD_FAILURE() << c.message;
        } catch (const resbuild::BuildError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(ResbuildHintsTest, EveryHintBelongsToAChallengeOfTheTable)
{
    // A challenge table of one record: challenge 12.
    std::vector<int64_t> table = {1, 12, 1, 1, 1, 0};
    // The leading 1 is the record count; zeros fill the list up to 32 numbers after it.
    table.resize(1 + 32, 0);
    BuiltBlock block;
    block.block = 4;
    BuiltItem challenges;
    challenges.type = "IN#";
    challenges.id = 4450;
    challenges.data = resbuild::EncodeNumbers(table, "m", 1).data;
    block.items.push_back(challenges);
    // Appends to the one shared block, so the second Validate call below sees the first two hints
    // as well as the last two.
    auto hint = [&](int id) {
        BuiltItem h;
        h.type = "HNF";
        h.id = id;
        h.data = resbuild::EncodeHint({-100, 0, 0, 1}, "m", 1).data;
        h.file = "m";
        h.line = id;
        block.items.push_back(h);
    };
    // The id holds challenge and hint: 4000 + 10 * 12 + 1 is hint 1 of challenge 12, and 4126 is
    // its hint 6, the last one allowed.
    hint(4121);
    hint(4126);
    EXPECT_TRUE(resbuild::Validate({block}, {}).empty());

    hint(4127); // hint 7
    hint(4131); // challenge 13 is not in the table
    const std::vector<std::string> faults = resbuild::Validate({block}, {});
    // Just the two later hints are at fault, and they are reported in the order they were added.
    // 4131 splits into challenge 13, hint 1, so its hint number is fine and its challenge is not.
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_NE(faults[0].find("hints 1 to 6"), std::string::npos) << faults[0];
    EXPECT_NE(faults[1].find("challenge 13"), std::string::npos) << faults[1];
}

} // namespace
