#include "engine/media/ScreenHost.h"

#include <algorithm>
#include <cstring>

namespace {

CScreenHost g_defaultScreenHost;

} // namespace

CScreenHost& GetScreenHost()
{
    CScreenHost* host = GetMediaHosts().screen;
    return host ? *host : g_defaultScreenHost;
}

void BuildRemapTable(uint8_t table[256], const uint8_t* record, int base, size_t size)
{
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(i);
    if (!record)
        return;
    size_t count = size_t(record[0]) | (size_t(record[1]) << 8);
    if (size != 0)
        count = size < 2 ? 0 : std::min(count, (size - 2) / 2);
    for (size_t i = 0; i < count; ++i) {
        const int from = record[2 + 2 * i] + base;
        const int to = record[3 + 2 * i] + base;
        // The record's colours are relative to the module's first entry; a
        // pair that lands past the table is not a colour of this palette.
        if (from < 0 || from > 255 || to < 0 || to > 255)
            continue;
        table[from] = static_cast<uint8_t>(to);
    }
}
