/*
 * Writes and reads the binary items for shape records, conic rows, shape parameters and number
 * pairs, and computes the geometry the records hold. Each item opens with a little-endian 16-bit
 * length, in bytes for shape records and in 16-bit words for the others; the numbers inside a
 * shape record are big-endian. The parsers check lengths before reading, and on failure leave the
 * output empty or reset. Most builders describe a shape at angle 0 and let RotatedShapeRecord turn
 * it for each entry. CheckShapeRecordSet is a separate step, as parsing does not look for
 * duplicate or absent records.
 */
#include "labs/rovar/optics/ShapeFormat.h"

#include "labs/rovar/LabAngles.h"

#include <cmath>
#include <cstring>
#include <set>

namespace optics {

namespace {

uint16_t LoadU16LE(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void StoreU16LE(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

int16_t LoadI16BE(const uint8_t* p)
{
    return static_cast<int16_t>((p[0] << 8) | p[1]);
}

void StoreI16BE(uint8_t* p, int16_t v)
{
    // The cast to unsigned comes before the shift, so a negative value gives plain bytes: -2 is
    // stored as FF FE.
    p[0] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
    p[1] = static_cast<uint8_t>(v);
}

double LoadDoubleBE(const uint8_t* p)
{
    // The bytes are gathered into an integer, highest first, and then copied over the double, so
    // the result does not depend on the machine's byte order.
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | p[i];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void StoreDoubleBE(uint8_t* p, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<uint8_t>(bits);
        bits >>= 8;
    }
}

bool Fail(std::string* error, const std::string& message)
{
    // The error text is optional. The constant false lets a parser report and return in one
    // statement.
    if (error)
        *error = message;
    return false;
}

ShapePoint Turn(ShapePoint p, double degrees)
{
    // A positive angle turns the x axis towards the y axis: (1, 0) turned by 90 degrees becomes
    // (0, 1).
    const double a = LabRadians(static_cast<float>(degrees));
    const double c = std::cos(a);
    const double s = std::sin(a);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

} // namespace

void EncodeShapeRecord(const ShapeRecord& record, uint8_t* out)
{
    // The fields below leave gaps between them; clearing first makes the same record always give
    // the same bytes. The caller provides kShapeRecordSize bytes at out.
    std::memset(out, 0, kShapeRecordSize);
    StoreI16BE(out + 0, record.type);
    StoreI16BE(out + 2, record.side);
    StoreI16BE(out + 4, record.perpendicular);
    for (int k = 0; k < kShapeRotations; ++k) {
        uint8_t* a = out + kAnchorEntryOffset + kAnchorEntrySize * k;
        StoreDoubleBE(a + 4, record.anchor[k].x);
        StoreDoubleBE(a + 12, record.anchor[k].y);
        // The start point fills bytes 4 to 19 of the entry and the end point bytes 24 to 39, with
        // four unused bytes between them.
        uint8_t* s = out + kSegmentEntryOffset + kSegmentEntrySize * k;
        StoreDoubleBE(s + 4, record.start[k].x);
        StoreDoubleBE(s + 12, record.start[k].y);
        StoreDoubleBE(s + 24, record.end[k].x);
        StoreDoubleBE(s + 32, record.end[k].y);
    }
}

// Mirrors EncodeShapeRecord and skips the gaps. It checks no bounds, so the caller must have made
// sure that a whole record can be read.
ShapeRecord DecodeShapeRecord(const uint8_t* in)
{
    ShapeRecord r;
    r.type = LoadI16BE(in + 0);
    r.side = LoadI16BE(in + 2);
    r.perpendicular = LoadI16BE(in + 4);
    for (int k = 0; k < kShapeRotations; ++k) {
        const uint8_t* a = in + kAnchorEntryOffset + kAnchorEntrySize * k;
        r.anchor[k] = {LoadDoubleBE(a + 4), LoadDoubleBE(a + 12)};
        const uint8_t* s = in + kSegmentEntryOffset + kSegmentEntrySize * k;
        r.start[k] = {LoadDoubleBE(s + 4), LoadDoubleBE(s + 12)};
        r.end[k] = {LoadDoubleBE(s + 24), LoadDoubleBE(s + 32)};
    }
    return r;
}

std::vector<uint8_t> EncodeShapeRecordItem(const std::vector<ShapeRecord>& records)
{
    std::vector<uint8_t> item(2 + kShapeRecordSize * records.size());
    // This length counts bytes and has 16 bits, so the records together must stay within 65535
    // bytes.
    StoreU16LE(item.data(), static_cast<uint16_t>(kShapeRecordSize * records.size()));
    for (size_t i = 0; i < records.size(); ++i)
        EncodeShapeRecord(records[i], item.data() + 2 + kShapeRecordSize * i);
    return item;
}

std::vector<uint8_t> EncodeConicRowItem(const std::vector<ConicRow>& rows)
{
    std::vector<uint8_t> item(2 + 12 * rows.size());
    // Here the length counts values, not bytes: four rows give 24, in an item of 2 + 48 = 50
    // bytes.
    StoreU16LE(item.data(), static_cast<uint16_t>(kConicRowValues * rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (int i = 0; i < kConicRowValues; ++i)
            StoreU16LE(item.data() + 2 + 12 * r + 2 * i, static_cast<uint16_t>(rows[r][i]));
    return item;
}

std::vector<uint8_t> EncodeShapeParamsItem(const ShapeParams& params)
{
    // The order is the base sprite, three words for each frame, then five closing words. Eight
    // frames make 1 + 24 + 5 = 30 words; ParseShapeParamsItem relies on the same order.
    std::vector<int16_t> v;
    v.push_back(params.baseSprite);
    for (int k = 0; k < params.frameCount; ++k) {
        v.push_back(params.frames[k].sprite);
        v.push_back(params.frames[k].x);
        v.push_back(params.frames[k].y);
    }
    for (int16_t w : {params.behaviour, params.param2, params.defaultAngle100,
                      params.handleDistance, params.param5})
        v.push_back(w);
    std::vector<uint8_t> item(2 + 2 * v.size());
    StoreU16LE(item.data(), static_cast<uint16_t>(v.size()));
    for (size_t i = 0; i < v.size(); ++i)
        StoreU16LE(item.data() + 2 + 2 * i, static_cast<uint16_t>(v[i]));
    return item;
}

bool ParseShapeRecordItem(const uint8_t* data, size_t size, std::vector<ShapeRecord>& out,
                          std::string* error)
{
    out.clear();
    if (!data || size < 2)
        return Fail(error, "the shape records are missing or too short for their length");
    // The length is an unsigned byte count; it must match what the item holds.
    const size_t length = LoadU16LE(data);
    // Sizes under 2 were turned away above, so size - 2 cannot wrap. Bytes beyond the stated
    // length are ignored.
    if (length > size - 2)
        return Fail(error, "the shape records claim " + std::to_string(length) +
                               " bytes but the item holds " + std::to_string(size - 2));
    if (length == 0 || length % kShapeRecordSize != 0)
        return Fail(error, "the shape records' length " + std::to_string(length) +
                               " is not a whole number of records");
    const size_t count = length / kShapeRecordSize;
    if (count > kMaxShapeRecords)
        return Fail(error, "the shape records hold " + std::to_string(count) +
                               " records, more than " + std::to_string(kMaxShapeRecords));
    out.reserve(count);
    for (size_t i = 0; i < count; ++i)
        out.push_back(DecodeShapeRecord(data + 2 + kShapeRecordSize * i));
    // The records are checked once all are decoded, and a single bad one empties the whole list,
    // so a caller never gets part of a set. The type is not checked here.
    for (size_t i = 0; i < count; ++i) {
        const ShapeRecord& r = out[i];
        auto finite = [](ShapePoint p) { return std::isfinite(p.x) && std::isfinite(p.y); };
        bool ok = r.side >= 0 && r.side <= 3;
        for (int k = 0; k < kShapeRotations && ok; ++k)
            ok = finite(r.anchor[k]) && finite(r.start[k]) && finite(r.end[k]);
        if (!ok) {
            out.clear();
            return Fail(error, "shape record " + std::to_string(i) +
                                   " has a side number outside 0-3 or a number that is not finite");
        }
    }
    return true;
}

bool ParseConicRowItem(const uint8_t* data, size_t size, std::vector<ConicRow>& out,
                       std::string* error)
{
    out.clear();
    if (!data || size < 2)
        return Fail(error, "the conic rows are missing or too short for their count");
    const size_t values = LoadU16LE(data);
    // Halving the size drops an odd last byte, so the count is compared with whole values only.
    if (values > (size - 2) / 2)
        return Fail(error, "the conic rows claim " + std::to_string(values) +
                               " values but the item holds " + std::to_string((size - 2) / 2));
    // The values must form whole rows: 20 would be refused, since 20 % 6 leaves 2.
    if (values % kConicRowValues != 0 || values / kConicRowValues < kConicRowsNeeded)
        return Fail(error, "the conic rows hold " + std::to_string(values) + " values, not " +
                               std::to_string(kConicRowsNeeded) + " or more rows of six");
    for (size_t r = 0; r < values / kConicRowValues; ++r) {
        ConicRow row;
        for (int i = 0; i < kConicRowValues; ++i)
            row[i] = static_cast<int16_t>(LoadU16LE(data + 2 + 12 * r + 2 * i));
        out.push_back(row);
    }
    return true;
}

bool ParseShapeParamsItem(const uint8_t* data, size_t size, int frames, ShapeParams& out,
                          std::string* error)
{
    // The output is reset at once and filled from a local copy only at the end, so a failure
    // leaves the defaults. The caller must keep frames within what ShapeParams can hold.
    out = ShapeParams();
    const size_t needed = 1 + 3 * size_t(frames) + 5;
    if (!data || size < 2)
        return Fail(error, "the shape parameters are missing");
    const size_t count = LoadU16LE(data);
    // Both the stated count and the real size must cover the needed words. A longer item is
    // accepted and its extra words are not read.
    if (count < needed || (size - 2) / 2 < needed)
        return Fail(error, "the shape parameters hold " +
                               std::to_string(std::min(count, (size - 2) / 2)) +
                               " values, fewer than " + std::to_string(needed));
    auto word = [&](size_t i) { return static_cast<int16_t>(LoadU16LE(data + 2 + 2 * i)); };
    ShapeParams p;
    p.frameCount = frames;
    p.baseSprite = word(0);
    for (int k = 0; k < frames; ++k)
        p.frames[k] = {word(1 + 3 * k), word(2 + 3 * k), word(3 + 3 * k)};
    // The closing words start after the last frame: with 8 frames at word 25, so param5 is word
    // 29.
    const size_t tail = 1 + 3 * size_t(frames);
    p.behaviour = word(tail);
    p.param2 = word(tail + 1);
    p.defaultAngle100 = word(tail + 2);
    p.handleDistance = word(tail + 3);
    p.param5 = word(tail + 4);
    out = p;
    return true;
}

bool ParseShortPairItem(const uint8_t* data, size_t size,
                        std::vector<std::pair<int16_t, int16_t>>& out, std::string* error)
{
    out.clear();
    if (!data || size < 2)
        return Fail(error, "the pair table is missing");
    const size_t words = LoadU16LE(data);
    // The length counts words, two for each pair, so 3 is refused. Zero is accepted and gives an
    // empty table.
    if (words % 2 != 0 || words > (size - 2) / 2)
        return Fail(error, "the pair table claims " + std::to_string(words) +
                               " words, not an even number it holds");
    for (size_t i = 0; i < words / 2; ++i)
        out.emplace_back(static_cast<int16_t>(LoadU16LE(data + 2 + 4 * i)),
                         static_cast<int16_t>(LoadU16LE(data + 4 + 4 * i)));
    return true;
}

std::vector<std::pair<int16_t, int16_t>> RequiredShapeSides()
{
    // Sixteen types with four sides each, plus three with a single side, make 67 records that have
    // to be present.
    std::vector<std::pair<int16_t, int16_t>> sides;
    for (int16_t type : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 16, 17, 18, 19, 22})
        for (int16_t side = 0; side < 4; ++side)
            sides.emplace_back(type, side);
    sides.emplace_back(kMixerType, 0);
    sides.emplace_back(kTargetType, 0);
    sides.emplace_back(kWallType, 0);
    return sides;
}

bool CheckShapeRecordSet(const std::vector<ShapeRecord>& records, std::string* error)
{
    // Records are told apart by type and side together. Repeats are refused first, then absent
    // ones; records beyond the required set are allowed.
    std::set<std::pair<int16_t, int16_t>> seen;
    for (const ShapeRecord& r : records)
        if (!seen.insert({r.type, r.side}).second)
            return Fail(error, "two shape records for type " + std::to_string(r.type) + " side " +
                                   std::to_string(r.side));
    for (auto [type, side] : RequiredShapeSides())
        if (!seen.count({type, side}))
            return Fail(error, "no shape record for type " + std::to_string(type) + " side " +
                                   std::to_string(side));
    return true;
}

// A perpendicular side stands a quarter turn off its element. The result stays in the half turn
// from 0 up to 180: 0 gives 90, and 112.5 gives 22.5.
double SideAngleFor(double elementAngle, bool perpendicular)
{
    if (!perpendicular)
        return elementAngle;
    return elementAngle >= 90.0 ? elementAngle - 90.0 : elementAngle + 90.0;
}

// The inverse of SideAngleFor. With a step of 22.5, entry 2 is a side angle of 45 and an element
// angle of 135, which SideAngleFor takes back to 45.
double ElementAngleForEntry(int entry, bool perpendicular, double angleStep)
{
    const double sideAngle = entry * angleStep;
    if (!perpendicular)
        return sideAngle;
    return sideAngle < 90.0 ? sideAngle + 90.0 : sideAngle - 90.0;
}

// The points are given for the element at angle 0, but entries are numbered by the side's own
// angle. Entry 0 of a perpendicular side therefore holds the element turned by 90 degrees. Each
// entry is turned from the original points, so rounding does not build up.
ShapeRecord RotatedShapeRecord(int16_t type, int16_t side, bool perpendicular, ShapePoint anchor,
                               ShapePoint start, ShapePoint end, double angleStep)
{
    ShapeRecord r;
    r.type = type;
    r.side = side;
    r.perpendicular = perpendicular ? 1 : 0;
    for (int k = 0; k < kShapeRotations; ++k) {
        const double angle = ElementAngleForEntry(k, perpendicular, angleStep);
        r.anchor[k] = Turn(anchor, angle);
        r.start[k] = Turn(start, angle);
        r.end[k] = Turn(end, angle);
    }
    return r;
}

std::vector<ShapeRecord> BoxShapeRecords(int16_t type, double halfLength, double halfThickness)
{
    // The box is centred on the origin. Sides 0 and 1 are its long faces and sides 2 and 3 its
    // ends, the order in which BuildSides reverses them.
    const double L = halfLength;
    const double T = halfThickness;
    return {
        RotatedShapeRecord(type, 0, false, {0, T}, {-L, T}, {L, T}),
        RotatedShapeRecord(type, 1, false, {0, -T}, {-L, -T}, {L, -T}),
        RotatedShapeRecord(type, 2, true, {L, 0}, {L, -T}, {L, T}),
        RotatedShapeRecord(type, 3, true, {-L, 0}, {-L, -T}, {-L, T}),
    };
}

namespace {

// The anchor of a curved face is passed in separately because it does not lie on the chord: conic
// lenses give the middle of the face, circle lenses the centre of the arc. Here edgeHalf is half
// the thickness at the rims.
std::vector<ShapeRecord> LensRecords(int16_t type, double h, ShapePoint topAnchor,
                                     ShapePoint bottomAnchor, double edgeHalf)
{
    const double e = edgeHalf;
    return {
        RotatedShapeRecord(type, 0, false, topAnchor, {-h, e}, {h, e}),
        RotatedShapeRecord(type, 1, false, bottomAnchor, {-h, -e}, {h, -e}),
        RotatedShapeRecord(type, 2, true, {h, 0}, {h, -e}, {h, e}),
        RotatedShapeRecord(type, 3, true, {-h, 0}, {-h, -e}, {-h, e}),
    };
}

} // namespace

std::vector<ShapeRecord> ConicLensRecords(int16_t type, double halfAperture, double centreHalf,
                                          double edgeHalf)
{
    return LensRecords(type, halfAperture, {0, centreHalf}, {0, -centreHalf}, edgeHalf);
}

std::vector<ShapeRecord> CircleLensRecords(int16_t type, double halfAperture, double centreHalf,
                                           double radius, bool convex)
{
    // The sag is how far the arc falls from its middle to the rim. Radius 50 and half aperture 30
    // give 50 - 40 = 10. The half aperture must not exceed the radius, or the root has no real
    // value.
    const double sag = radius - std::sqrt(radius * radius - halfAperture * halfAperture);
    // With centreHalf 12 in that example, a convex upper face has its centre at -38 and its edge
    // at 2; a concave one has them at 62 and 22. The lower face mirrors both.
    const double centre = convex ? centreHalf - radius : centreHalf + radius;
    const double edge = convex ? centreHalf - sag : centreHalf + sag;
    return LensRecords(type, halfAperture, {0, centre}, {0, -centre}, edge);
}

ShapeRecord CircleShapeRecord(int16_t type, double radius, double angleStep)
{
    // The anchor is the centre, so turning leaves it at the origin in each entry; only the ends of
    // the diameter move.
    ShapeRecord r =
        RotatedShapeRecord(type, 0, false, {0, 0}, {-radius, 0}, {radius, 0}, angleStep);
    return r;
}

ShapeRecord WallShapeRecord(double tableSize, double halfThickness, double overhang)
{
    ShapeRecord r;
    r.type = kWallType;
    r.side = 0;
    // The walls run past the table's corners by the overhang at both ends. A table of 100 with an
    // overhang of 5 gives a span from -5 to 105.
    const double lo = -overhang;
    const double hi = tableSize + overhang;
    const double t = halfThickness;
    // Bottom, right, top, left, at entries 0, 2, 4 and 6.
    const ShapePoint anchors[4] = {{0, 0}, {tableSize, 0}, {0, tableSize}, {0, 0}};
    // Start and end are opposite corners of a thin box, not the ends of a line. Opposite walls
    // share the same pair, so only the anchor tells them apart.
    const ShapePoint starts[4] = {{lo, -t}, {-t, lo}, {lo, -t}, {-t, lo}};
    const ShapePoint ends[4] = {{hi, t}, {t, hi}, {hi, t}, {t, hi}};
    for (int k = 0; k < kShapeRotations; ++k) {
        // Each wall fills two neighbouring entries: 0 and 1 are the bottom, 6 and 7 the left.
        const int w = k / 2;
        r.anchor[k] = anchors[w];
        r.start[k] = starts[w];
        r.end[k] = ends[w];
    }
    return r;
}

} // namespace optics
