/*
 * Feeds arbitrary bytes to the page text, page record and contents table readers, and aborts when
 * parsed page text breaks its size or link rules.
 */
#include "book/BookFormat.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FBPageText text = ParsePageText(data, size, 21);
    if (text.title.size() > kPageTitleMax || text.body.size() > kPageBodyMax ||
        text.links.size() > static_cast<size_t>(kPageLinkMax))
        std::abort();
    // With a 10-byte body and 2 links, a text position of 12 passes and 13 aborts.
    for (const FBLinkTag& link : text.links) {
        if (link.picture <= 0 || link.target <= 0 ||
            link.textPosition > static_cast<int32_t>(text.body.size() + text.links.size()))
            std::abort();
    }
    if (const auto record = ReadPageRecord(data, size))
        CheckPageRecord(*record, 4);
    ReadContentsTable(data, size);
    return 0;
}
