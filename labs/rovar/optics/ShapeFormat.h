#pragma once

// The stored forms of the optics tables: the conic rows, the shape records
// (big-endian, 486 bytes each) and the per-type shape parameters, with
// bounded readers, the writer the resource builder and the tests use, and a
// generator that turns one element's index-0 geometry into the eight
// rotation entries a record holds. No engine dependency, so the builder can
// link it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace optics {

// Item ids in the lab's block (module-relative).
inline constexpr int16_t kShapeParamsBaseId = 50; // + element type
inline constexpr int16_t kConicRowsId = 100;
inline constexpr int16_t kShapeRecordsId = 110;
inline constexpr int16_t kTargetDotTableId = 211;

// Element types: what a part on the table is. Item codes, saved tables and
// shape records carry them.
inline constexpr int kElementTypeCount = 23; // 0 .. 22 have shape items
// Lenses: the first four have conic faces (even types bulge, odd types are
// hollow), the last four round faces of a weak or a strong curve.
inline constexpr int16_t kConvexLensType = 0;
inline constexpr int16_t kConcaveLensType = 1;
inline constexpr int16_t kSmallConvexLensType = 2;
inline constexpr int16_t kSmallConcaveLensType = 3;
inline constexpr int16_t kRoundLensType = 4;
inline constexpr int16_t kStrongLensType = 5;
inline constexpr int16_t kSmallRoundLensType = 6;
inline constexpr int16_t kSmallStrongLensType = 7;
inline constexpr int16_t kMixerType = 8;
inline constexpr int16_t kBlackBlockType = 9;
inline constexpr int16_t kMirrorType = 10;
inline constexpr int16_t kFilterType = 11;
inline constexpr int16_t kTargetType = 12;
// Light sources sending one, three or five parallel beams.
inline constexpr int16_t kBeamSourceType = 13;
inline constexpr int16_t kThreeBeamSourceType = 14;
inline constexpr int16_t kFiveBeamSourceType = 15;
inline constexpr int16_t kBlackCardType = 16;
// A filter that reflects the colours it does not let through.
inline constexpr int16_t kSplittingMirrorType = 17;
inline constexpr int16_t kGlassBlockType = 18;
inline constexpr int16_t kLongMirrorType = 19;
inline constexpr int16_t kWallType = 20;
// The bulb, sending rays all round.
inline constexpr int16_t kPointSourceType = 21;
// A thin clear pane that light passes straight through. No drawer holds it;
// tables may.
inline constexpr int16_t kClearPaneType = 22;

// Light colours are masks of red 1, green 2 and blue 4.
inline constexpr uint8_t kCyanLight = 6;
inline constexpr uint8_t kWhiteLight = 7;

constexpr bool IsLensType(int32_t type)
{
    return type >= kConvexLensType && type <= kSmallStrongLensType;
}
constexpr bool IsRoundLensType(int32_t type)
{
    return type >= kRoundLensType && type <= kSmallStrongLensType;
}
constexpr bool IsBeamSourceType(int32_t type)
{
    return type >= kBeamSourceType && type <= kFiveBeamSourceType;
}
constexpr bool IsLightSourceType(int32_t type)
{
    return IsBeamSourceType(type) || type == kPointSourceType;
}
constexpr bool IsFilterType(int32_t type)
{
    return type == kFilterType || type == kSplittingMirrorType;
}
// The plane elements other than the filters and the wall.
constexpr bool IsPlaneType(int32_t type)
{
    return type == kBlackBlockType || type == kMirrorType || type == kBlackCardType ||
           type == kGlassBlockType || type == kLongMirrorType || type == kClearPaneType;
}

inline constexpr size_t kShapeRecordSize = 486;
inline constexpr int kShapeRotations = 8;
inline constexpr size_t kAnchorEntryOffset = 6;
inline constexpr size_t kAnchorEntrySize = 20;
inline constexpr size_t kSegmentEntryOffset = 166;
inline constexpr size_t kSegmentEntrySize = 40;
// Readers that take the leading length as a signed word stop at this many.
inline constexpr size_t kMaxShapeRecords = 32767 / kShapeRecordSize;

inline constexpr int kConicRowValues = 6;
inline constexpr int kConicRowsNeeded = 4;

inline constexpr int kShapeFrames = 8;
inline constexpr int kMixerFrames = 16;
inline constexpr int kShapeParamValues = 1 + 3 * kShapeFrames + 5; // 30
inline constexpr int kMixerParamValues = 1 + 3 * kMixerFrames + 5; // 54

// Wall anchors and beam origins must stay where the beam drawing is safe.
inline constexpr double kSafeBandLow = -7.0;
inline constexpr double kSafeBandHighX = 406.0;
inline constexpr double kSafeBandHighY = 404.0;

enum class Behaviour : int16_t {
    Absorb = 0,
    Reflect = 1,
    Refract = 2,
    Pass = 3,
    ColourFilter = 4,
};

constexpr bool IsBehaviour(int32_t word)
{
    return word >= int32_t(Behaviour::Absorb) && word <= int32_t(Behaviour::ColourFilter);
}

struct ShapePoint
{
    double x = 0.0;
    double y = 0.0;
};

struct ShapeRecord
{
    int16_t type = 0;
    int16_t side = 0;
    int16_t perpendicular = 0;
    std::array<ShapePoint, kShapeRotations> anchor{};
    std::array<ShapePoint, kShapeRotations> start{};
    std::array<ShapePoint, kShapeRotations> end{};
};

using ConicRow = std::array<int16_t, kConicRowValues>;

struct ShapeFrame
{
    int16_t sprite = 0;
    int16_t x = 0;
    int16_t y = 0;
};

// The block copied from 'IN#' type + 50: 8 frames, or 16 for the mixer.
struct ShapeParams
{
    int16_t baseSprite = 0;
    int frameCount = kShapeFrames;
    std::array<ShapeFrame, kMixerFrames> frames{};
    int16_t behaviour = -1; // no valid behaviour: the element answers no ray
    int16_t param2 = 0;
    int16_t defaultAngle100 = 0;
    int16_t handleDistance = 0;
    int16_t param5 = 0;
};

// Record image <-> record. The unread 4-byte fields are written as zero.
void EncodeShapeRecord(const ShapeRecord& record, uint8_t* out);
ShapeRecord DecodeShapeRecord(const uint8_t* in);

// Whole items as the resource file holds them: the little-endian leading
// word (byte length or value count), then the data.
std::vector<uint8_t> EncodeShapeRecordItem(const std::vector<ShapeRecord>& records);
std::vector<uint8_t> EncodeConicRowItem(const std::vector<ConicRow>& rows);
std::vector<uint8_t> EncodeShapeParamsItem(const ShapeParams& params);

// Bounded readers: a short, oversized or inconsistent item is refused with a
// message in `error`; nothing is read past `size`.
bool ParseShapeRecordItem(const uint8_t* data, size_t size, std::vector<ShapeRecord>& out,
                          std::string* error);
bool ParseConicRowItem(const uint8_t* data, size_t size, std::vector<ConicRow>& out,
                       std::string* error);
bool ParseShapeParamsItem(const uint8_t* data, size_t size, int frames, ShapeParams& out,
                          std::string* error);
// 'IN#' 211: (key, value) pairs of 16-bit words after the count of words.
bool ParseShortPairItem(const uint8_t* data, size_t size,
                        std::vector<std::pair<int16_t, int16_t>>& out, std::string* error);

// The (type, side) pairs the element kinds build sides from.
std::vector<std::pair<int16_t, int16_t>> RequiredShapeSides();
// Checks that every required pair is present, once.
bool CheckShapeRecordSet(const std::vector<ShapeRecord>& records, std::string* error);

// The side angle a side of an element at `elementAngle` takes.
double SideAngleFor(double elementAngle, bool perpendicular);
// The element angle whose side lands on rotation entry `entry`.
double ElementAngleForEntry(int entry, bool perpendicular, double angleStep);

// A record whose entry k holds the index-0 geometry (relative to the element
// point) turned counter-clockwise by the element angle that gives the side's
// rotation index k, following the perpendicular rule.
ShapeRecord RotatedShapeRecord(int16_t type, int16_t side, bool perpendicular, ShapePoint anchor,
                               ShapePoint start, ShapePoint end, double angleStep = 22.5);

// The four sides of a rectangle element, half length `halfLength` along its
// axis and `halfThickness` across, centred on the element point. Sides 0
// and 1 are the long faces on the +w and -w side, 2 and 3 the ends at +u
// and -u, as the element kinds' fixed normal marks expect.
std::vector<ShapeRecord> BoxShapeRecords(int16_t type, double halfLength, double halfThickness);
// A lens across the element axis: two curved faces (sides 0 and 1) whose
// vertices lie `centreHalf` from the element point and whose ends lie
// `edgeHalf` from the axis at `halfAperture` along it, and two flat rims.
// For a circle lens the faces' anchors are the circle centres, `radius`
// away from the vertices; for a conic lens the anchors are the vertices.
std::vector<ShapeRecord> ConicLensRecords(int16_t type, double halfAperture, double centreHalf,
                                          double edgeHalf);
std::vector<ShapeRecord> CircleLensRecords(int16_t type, double halfAperture, double centreHalf,
                                           double radius, bool convex = true);
// The one circle side of a mixer or a target, centred on the element point.
ShapeRecord CircleShapeRecord(int16_t type, double radius, double angleStep);

// The table's wall record: entries 0, 2, 4, 6 hold the walls at 0, 90, 180
// and 270 degrees (bottom, right, top, left) with absolute anchors on the
// wall lines; their segments, relative to the anchor, reach `overhang` past
// the corners and `halfThickness` to either side of the line.
ShapeRecord WallShapeRecord(double tableSize, double halfThickness, double overhang);

} // namespace optics
