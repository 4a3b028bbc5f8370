/*
 * Loads a list from a resource; parsing copies the words out, so the resource copy can be freed
 * before the list returns.
 */
#include "engine/runtime/IntList.h"

#include "engine/media/ResTypes.h"
#include "engine/runtime/CoreApi.h"

IntList LoadIntList(int16_t id)
{
    void* copy = LoadResourceCopy(kResTypeIntList, id);
    if (!copy)
        return {};
    IntList list =
        ParseIntList(static_cast<const uint8_t*>(copy), GetResourceSize(kResTypeIntList, id));
    FreeResourceCopy(copy);
    list.found = true;
    return list;
}
