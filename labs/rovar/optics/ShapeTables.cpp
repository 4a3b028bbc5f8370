#include "labs/rovar/optics/ShapeTables.h"

#include "engine/media/CResMgr.h"
#include "framework/EResources.h"

#include <memory>

const CObstacleShapeRows* kObstacleShapeRows = nullptr;
const CObstacleShapeRecords* kObstacleShapeRecords = nullptr;

namespace {

// The item's bytes, bounded by its real size; empty when it is missing.
std::vector<uint8_t> ItemBytes(uint32_t type, int16_t id)
{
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
    FreeObstacleShapes();
    std::string why;
    auto rows = std::make_unique<CObstacleShapeRows>();
    auto records = std::make_unique<CObstacleShapeRecords>();
    const std::vector<uint8_t> rowBytes = ItemBytes(kResTypeIntList, optics::kConicRowsId);
    const std::vector<uint8_t> recordBytes = ItemBytes(kResTypeByteList, optics::kShapeRecordsId);
    bool ok = optics::ParseConicRowItem(rowBytes.data(), rowBytes.size(), rows->rows, &why) &&
              optics::ParseShapeRecordItem(recordBytes.data(), recordBytes.size(), records->records,
                                           &why) &&
              optics::CheckShapeRecordSet(records->records, &why);
    if (!ok) {
        if (error)
            *error = why;
        return false;
    }
    kObstacleShapeRows = rows.release();
    kObstacleShapeRecords = records.release();
    return true;
}

void FreeObstacleShapes()
{
    delete kObstacleShapeRows;
    delete kObstacleShapeRecords;
    ClearObstacleShapes();
}

int16_t FindShapeRecord(int16_t type, int16_t side)
{
    if (!kObstacleShapeRecords || kObstacleShapeRecords->records.empty())
        return -1;
    const auto& list = kObstacleShapeRecords->records;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].type == type && list[i].side == side)
            return static_cast<int16_t>(i);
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

int16_t AllowanceIndex(int16_t type, int16_t colour)
{
    static constexpr int16_t kPlain[] = {10, 4, 5, 0, 1, 6, 7, 2, 3, 8};
    for (int16_t i = 0; i < 10; ++i)
        if (kPlain[i] == type)
            return i;
    if (type == 11 || type == 17) {
        static constexpr int16_t kColours[] = {1, 4, 2, 6, 5, 3};
        for (int16_t i = 0; i < 6; ++i)
            if (kColours[i] == colour)
                return static_cast<int16_t>((type == 11 ? 10 : 16) + i);
    }
    return -1;
}

bool LoadShapeParams(int32_t type, int frames, optics::ShapeParams& out, std::string* error)
{
    out = optics::ShapeParams();
    if (type < 0 || type >= optics::kElementTypeCount) {
        if (error)
            *error = "element type " + std::to_string(type) + " does not exist";
        return false;
    }
    const std::vector<uint8_t> bytes =
        ItemBytes(kResTypeIntList, static_cast<int16_t>(optics::kShapeParamsBaseId + type));
    return optics::ParseShapeParamsItem(bytes.data(), bytes.size(), frames, out, error);
}
