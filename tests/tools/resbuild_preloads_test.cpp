// The validator's check that every sequence of the lab's clip bank has the
// preload list the lab loads before playing it.

#include "tools/resbuild/Items.h"
#include "tools/resbuild/Validator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using resbuild::BuiltBlock;
using resbuild::BuiltItem;

BuiltItem Item(const std::string& type, int id, std::vector<uint8_t> data = {})
{
    BuiltItem item;
    item.type = type;
    item.id = id;
    item.data = std::move(data);
    item.file = "gags.txt";
    item.line = id;
    return item;
}

TEST(ResbuildPreloadsTest, EverySequenceOfTheClipBankHasItsPreloadList)
{
    // Three sequences: 467 of one script, 557 of two, 628 of one.
    const auto bank = resbuild::EncodeNumbers({3, 467, 1, 557, 2, 628, 1}, "gags.txt", 1).data;
    struct
    {
        std::vector<int> lists; // the AN_ items present
        int block;
        std::vector<std::string> missing;
    } cases[] = {
        {{4467, 4557, 4628}, 4, {}},
        {{4467, 4628}, 4, {"sequence 4557"}},
        {{4558}, 4, {"sequence 4467", "sequence 4557", "sequence 4628"}},
        {{}, 5, {}}, // another block's item of that id is no clip bank
    };
    for (const auto& c : cases) {
        BuiltBlock block;
        block.block = c.block;
        block.items.push_back(Item("IN#", c.block * 1000 + 453, bank));
        for (int id : c.lists)
            block.items.push_back(
                Item("AN_", id, resbuild::EncodeAnimResources({629, 0}, "m", 1).data));
        const std::vector<std::string> faults = resbuild::Validate({block}, {});
        ASSERT_EQ(faults.size(), c.missing.size()) << (faults.empty() ? "" : faults[0]);
        for (size_t i = 0; i < faults.size(); ++i) {
            EXPECT_NE(faults[i].find(c.missing[i]), std::string::npos) << faults[i];
            EXPECT_NE(faults[i].find("no preload list"), std::string::npos) << faults[i];
        }
    }
}

} // namespace
