/*
 * Writes a block of string-list and byte items to a resource file, opens it and runs the engine's
 * string and resource lookups against it. The fixture's constructor does both steps, so a test
 * finds the items in place. Damaged lists sit beside sound ones to show that a false count or a
 * missing list ends in a plain failure.
 */
#include "runtime_fixture.h"

#include "engine/runtime/CoreApi.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The count goes in low byte first and is not compared with the body, so a test can write a count
// that lies.
std::vector<uint8_t> StringList(uint16_t count, const std::string& body)
{
    std::vector<uint8_t> item(2 + body.size());
    item[0] = static_cast<uint8_t>(count);
    item[1] = static_cast<uint8_t>(count >> 8);
    std::copy(body.begin(), body.end(), item.begin() + 2);
    return item;
}

class StringListTest : public kvtest::AppTest
{
protected:
    StringListTest()
    {
        using namespace std::string_literals;
        reswriter::ResFileWriter w;
        // The s suffix keeps the embedded zeros; a plain literal would end at the first one.
        w.Add("IST", 4010, StringList(3, "first\0second\0third\0"s));
        // Claims more strings than it holds.
        w.Add("IST", 4011, StringList(5, "only\0two\0"s));
        // The last string lacks its terminator.
        w.Add("IST", 4012, StringList(2, "one\0unterminated"s));
        w.Add("IST", 4013, StringList(0, ""));
        w.Add("IST", 4014, {7}); // too short for a count
        w.Add("BY#", 4020, {1, 2, 3, 4, 5});
        WriteBlock(4, w);
        // With module 4 current, the short id 10 finds item 4010.
        app.SetCurrentModule(4);
        EXPECT_TRUE(app.OpenResourceFile(4, 0));
    }

    std::string Get(int16_t list, int16_t index, size_t capacity = 64, bool* ok = nullptr)
    {
        std::vector<char> buffer(capacity + 8, '#');
        bool found = GetIndexedString(buffer.data(), capacity, list, index);
        if (ok)
            *ok = found;
        // Nothing is written past the capacity the caller gave.
        for (size_t i = capacity; i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], '#') << "list " << list << " index " << index;
        // Reads up to the first zero, so even a failed lookup has to leave a terminated string.
        return std::string(buffer.data());
    }
};

TEST_F(StringListTest, LookUpsStayInsideTheItemAndTheBuffer)
{
    struct
    {
        int16_t list;
        int16_t index;
        size_t capacity;
        const char* expected;
        bool found;
    } cases[] = {
        {10, 1, 64, "first", true},    {10, 3, 64, "third", true},
        {4010, 2, 64, "second", true}, // a global id works as well
        {10, 0, 64, "", false},        {10, 4, 64, "", false},
        {10, -1, 64, "", false},       {10, 2, 4, "sec", true}, // cut to the buffer
        {10, 2, 1, "", true},          {11, 2, 64, "two", true},
        {11, 3, 64, "", false}, // the count promises more than there is
        {11, 5, 64, "", false},        {12, 2, 64, "unterminated", true},
        {13, 1, 64, "", false},        {14, 1, 64, "", false},
        {99, 1, 64, "", false}, // no such list
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so a flag that was never set fails the
        // check.
        bool ok = !c.found;
        EXPECT_EQ(Get(c.list, c.index, c.capacity, &ok), c.expected) << c.list << " #" << c.index;
        EXPECT_EQ(ok, c.found) << c.list << " #" << c.index;
    }
    // Failed lookups are reported through the result alone, without a message box.
    EXPECT_TRUE(box.Log().empty());
}

TEST_F(StringListTest, CountsAndWholeItems)
{
    EXPECT_EQ(CountIndexedStrings(10), 3);
    // An empty list, one too short for a count and a missing one all count as 0.
    EXPECT_EQ(CountIndexedStrings(13), 0);
    EXPECT_EQ(CountIndexedStrings(14), 0);
    EXPECT_EQ(CountIndexedStrings(99), 0);

    EXPECT_TRUE(ResourceExists(MakeResType("BY#"), 20));
    EXPECT_FALSE(ResourceExists(MakeResType("BY#"), 21));
    EXPECT_EQ(GetResourceSize(MakeResType("BY#"), 20), 5u);
    EXPECT_EQ(GetResourceSize(MakeResType("BY#"), 21), 0u);

    auto* copy = static_cast<uint8_t*>(LoadResourceCopy(MakeResType("BY#"), 20));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::memcmp(copy, "\x01\x02\x03\x04\x05", 5), 0);
    FreeResourceCopy(copy);
    EXPECT_EQ(LoadResourceCopy(MakeResType("BY#"), 21), nullptr);
}

} // namespace
