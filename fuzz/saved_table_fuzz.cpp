// The saved-table parser, the layout resources and the word swap on any
// bytes.
#include "labs/rovar/table/LayoutRecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CLayout layout;
    std::string error;
    if (ParseSavedTable(data, size, layout, &error)) {
        const std::vector<uint8_t> image = WriteSavedTable(layout);
        CLayout again;
        ParseSavedTable(image.data(), image.size(), again, &error);
    }
    ParseLayoutResource(data, size, layout, &error);
    std::vector<uint8_t> copy(data, data + size);
    SwapLayoutWords(copy.data(), copy.size());
    return 0;
}
