/*
 * Loads the conic rows and shape records from resource items, keeps them in two module-wide
 * tables, and answers lookups by index or by type and side. Nothing is published until both items
 * parse and the required set is present, so readers see two checked tables or null. Loading again
 * or freeing destroys the old tables, so pointers handed out earlier must be dropped first. Shape
 * parameters are read from their item on each call and are not kept here.
 */
#include "labs/rovar/optics/ShapeTables.h"

#include "engine/media/CResMgr.h"
#include "framework/EResources.h"

#include <iterator>
#include <memory>
#include <utility>

const CObstacleShapeRows* kObstacleShapeRows = nullptr;
const CObstacleShapeRecords* kObstacleShapeRecords = nullptr;

namespace {

// The loaded tables, which the two names above view.
std::unique_ptr<const CObstacleShapeRows> g_rows;
std::unique_ptr<const CObstacleShapeRecords> g_records;

// The item's bytes, bounded by its real size; empty when it is missing.
std::vector<uint8_t> ItemBytes(uint32_t type, int16_t id)
{
    // The bytes are copied into the vector because `copy` goes out of scope on return.
    const CResourceCopy copy(type, id);
    const auto* p = static_cast<const uint8_t*>(copy.Data());
    return p ? std::vector<uint8_t>(p, p + copy.Size()) : std::vector<uint8_t>();
}

} // namespace

void ClearObstacleShapes()
{
    kObstacleShapeRows = nullptr;
    kObstacleShapeRecords = nullptr;
}

bool LoadObstacleShapes(std::string* error)
{
    // Old tables go first, so a failed load leaves none rather than the previous ones.
    FreeObstacleShapes();
    std::string why;
    auto rows = std::make_unique<CObstacleShapeRows>();
    auto records = std::make_unique<CObstacleShapeRecords>();
    const std::vector<uint8_t> rowBytes = ItemBytes(kResTypeIntList, optics::kConicRowsId);
    const std::vector<uint8_t> recordBytes = ItemBytes(kResTypeByteList, optics::kShapeRecordsId);
    // The chain stops at the first failure, so `why` holds that step's reason. The set check needs
    // the parsed records and has to come last.
    bool ok = optics::ParseConicRowItem(rowBytes.data(), rowBytes.size(), rows->rows, &why) &&
              optics::ParseShapeRecordItem(recordBytes.data(), recordBytes.size(), records->records,
                                           &why) &&
              optics::CheckShapeRecordSet(records->records, &why);
    if (!ok) {
        if (error)
            *error = why;
        return false;
    }
    // Both tables move into place only now; on the failure path above, the local pointers free
    // whatever was parsed.
    g_rows = std::move(rows);
    g_records = std::move(records);
    kObstacleShapeRows = g_rows.get();
    kObstacleShapeRecords = g_records.get();
    return true;
}

void FreeObstacleShapes()
{
    // The public pointers are cleared before the storage goes, so they never point at freed
    // tables.
    ClearObstacleShapes();
    g_rows.reset();
    g_records.reset();
}

int16_t FindShapeRecord(int16_t type, int16_t side)
{
    if (!kObstacleShapeRecords || kObstacleShapeRecords->records.empty())
        return -1;
    const auto& list = kObstacleShapeRecords->records;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].type == type && list[i].side == side)
            return static_cast<int16_t>(i);
    // Index 0 is also a real record, so this answer alone does not tell a miss from a match on the
    // first one.
    return 0;
}

const optics::ShapeRecord* GetShapeRecord(int16_t index)
{
    if (!kObstacleShapeRecords || index < 0 ||
        size_t(index) >= kObstacleShapeRecords->records.size())
        return nullptr;
    return &kObstacleShapeRecords->records[size_t(index)];
}

const optics::ConicRow* GetConicRow(int16_t index)
{
    if (!kObstacleShapeRows || index < 0 || size_t(index) >= kObstacleShapeRows->rows.size())
        return nullptr;
    return &kObstacleShapeRows->rows[size_t(index)];
}

// The position in kPlain is the index itself, so reordering either list renumbers the allowances.
// Plain parts take 0 to 9, filters 10 to 15 and splitting mirrors 16 to 21. A splitting mirror of
// colour 6 starts at 16 and finds 6 at position 3, giving 19; a filter of colour 7 is in no slot
// and gives -1.
int16_t AllowanceIndex(int16_t type, int16_t colour)
{
    using namespace optics;
    // The uncoloured parts first, then the filters and the splitting mirrors
    // in the same six colours each.
    static constexpr int16_t kPlain[] = {
        kMirrorType,           kRoundLensType,      kStrongLensType,      kConvexLensType,
        kConcaveLensType,      kSmallRoundLensType, kSmallStrongLensType, kSmallConvexLensType,
        kSmallConcaveLensType, kMixerType};
    static constexpr int16_t kColours[] = {1, 4, 2, 6, 5, 3};
    constexpr int16_t kPlainCount = int16_t(std::size(kPlain));
    constexpr int16_t kColourCount = int16_t(std::size(kColours));
    for (int16_t i = 0; i < kPlainCount; ++i)
        if (kPlain[i] == type)
            return i;
    if (IsFilterType(type)) {
        const int16_t first = type == kFilterType ? kPlainCount : kPlainCount + kColourCount;
        for (int16_t i = 0; i < kColourCount; ++i)
            if (kColours[i] == colour)
                return static_cast<int16_t>(first + i);
    }
    return -1;
}

bool LoadShapeParams(int32_t type, int frames, optics::ShapeParams& out, std::string* error)
{
    // Resetting first means a refused type leaves the defaults, whose behaviour of -1 answers no
    // ray.
    out = optics::ShapeParams();
    // This check keeps the item id between 50 and 72, clear of the ids of the other tables.
    if (type < 0 || type >= optics::kElementTypeCount) {
        if (error)
            *error = "element type " + std::to_string(type) + " does not exist";
        return false;
    }
    const std::vector<uint8_t> bytes =
        ItemBytes(kResTypeIntList, static_cast<int16_t>(optics::kShapeParamsBaseId + type));
    return optics::ParseShapeParamsItem(bytes.data(), bytes.size(), frames, out, error);
}
