// The file dialog's type lists on any bytes.
#include "labs/rovar/files/FileTypes.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (auto table = ParseFileTypeList(data, size)) {
        SplitFilterText(WithAllFiles(table->filterText));
        table->GetEntry(size);
    }
    return 0;
}
