// The validator's check that a required string list holds every text a box
// names by number.

#include "tools/resbuild/Validator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ResbuildStringsTest, ARequiredListHoldsEveryTextItCounts)
{
    // One block is shared by all the cases and holds both lists, so each requirement has to pick
    // its list by id.
    resbuild::BuiltBlock block;
    block.block = 4;
    auto list = [&](int id, std::vector<uint8_t> data) {
        resbuild::BuiltItem item;
        item.type = "IST";
        item.id = id;
        item.data = std::move(data);
        block.items.push_back(item);
    };
    // The leading 3, 0 is a little-endian count. The texts 'A', ' ' and 'C' follow it, each ended
    // by a zero byte.
    list(4100, {3, 0, 'A', 0, ' ', 0, 'C', 0}); // text 2 is a blank
    // The count says 2, but the data stops right after 'B'. The cases expect such a text to be
    // reported as absent.
    list(4101, {2, 0, 'A', 0, 'B'});            // text 2 has no end

    const struct
    {
        int id;
        const char* strings;
        const char* fault; // null: none
    } cases[] = {
        {4100, "1", nullptr}, {4100, "2", "text 2 is blank"}, {4100, "4", "has no text 4"},
        {4101, "1", nullptr}, {4101, "2", "has no text 2"},
    };
    for (const auto& c : cases) {
        resbuild::Requirement r;
        r.type = "IST";
        r.id = c.id;
        r.checks["strings"] = c.strings;
        r.file = "required.txt";
        const std::vector<std::string> faults = resbuild::Validate({block}, {r});
        if (!c.fault) {
            // The message after << is evaluated only when the expectation fails, so faults[0] is
            // read only when there is a fault.
            EXPECT_TRUE(faults.empty()) << c.id << " " << c.strings << ": " << faults[0];
            continue;
        }
        // ASSERT leaves the test here on an empty result, because back() needs an element.
        ASSERT_FALSE(faults.empty()) << c.id << " " << c.strings;
        EXPECT_NE(faults.back().find(c.fault), std::string::npos) << faults.back();
    }
}

} // namespace
