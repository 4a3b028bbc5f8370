/*
 * Turns the parts of the bin into packed numbers and back, and makes the part objects themselves.
 * SplitItemCode feeds CreateBinObject, which picks a class from the type, while ItemCodeOf reads a
 * finished part back into a code through MakeItemCode. CloneBinObject goes by the part's class
 * code instead and copies the object directly.
 */
#include "labs/rovar/BinParts.h"

#include "labs/rovar/optics/MixerObstacle.h"
#include "labs/rovar/optics/PlaneObstacle.h"
#include "labs/rovar/optics/QdraticObstacle.h"
#include "labs/rovar/optics/SourceObstacle.h"
#include "labs/rovar/optics/TargetObstacle.h"

BinItemCode SplitItemCode(int16_t code)
{
    BinItemCode c;
    // A negative code is read as 0, giving type, colour and hits of 0.
    const int v = code < 0 ? 0 : code;
    c.hits = static_cast<int16_t>(v / 900);
    // Code 2023 splits into 2 hits, then 223 / 30 = colour 7, and 2023 % 30 = type 13.
    c.colour = static_cast<int16_t>(v % 900 / 30);
    c.type = static_cast<int16_t>(v % 30);
    return c;
}

int16_t MakeItemCode(int16_t type, int16_t colour, int16_t hits)
{
    // Nothing is checked here. The code splits back into the same values only while type and
    // colour are both 0 to 29 and the sum fits int16_t, which holds up to 35 hits.
    return static_cast<int16_t>(type + 30 * colour + 900 * hits);
}

int16_t ItemCodeOf(CObstacle& item)
{
    return MakeItemCode(static_cast<int16_t>(item.GetType()), item.GetColour(),
                        item.GetRequiredHits());
}

// Colour reaches filters, splitting mirrors, targets and sources, and hits reach targets alone;
// for other types those fields of the code are dropped.
std::unique_ptr<CObstacle> CreateBinObject(const BinItemCode& c, IRayQueue* table)
{
    const CPoint16 at(0, 0);
    const uint8_t colour = static_cast<uint8_t>(c.colour);
    switch (c.type) {
    case optics::kConvexLensType:
    case optics::kConcaveLensType:
    case optics::kSmallConvexLensType:
    case optics::kSmallConcaveLensType:
    case optics::kRoundLensType:
    case optics::kStrongLensType:
    case optics::kSmallRoundLensType:
    case optics::kSmallStrongLensType: {
        auto o = std::make_unique<CQdraticObstacle>();
        o->InitAt(c.type, at, 22.5f);
        return o;
    }
    case optics::kMixerType: {
        auto o = std::make_unique<CMixerObstacle>();
        o->InitMixerAt(c.type, at, 22.5f, table);
        return o;
    }
    case optics::kBlackBlockType:
    case optics::kMirrorType:
    case optics::kBlackCardType:
    case optics::kGlassBlockType:
    case optics::kLongMirrorType:
    case optics::kClearPaneType: {
        auto o = std::make_unique<CPlaneObstacle>();
        o->InitAt(c.type, at, 22.5f);
        return o;
    }
    case optics::kFilterType:
    case optics::kSplittingMirrorType: {
        auto o = std::make_unique<CFilterObstacle>();
        o->InitAt(c.type, at, 22.5f);
        o->SetColour(colour);
        return o;
    }
    case optics::kTargetType: {
        auto o = std::make_unique<CTargetObstacle>();
        o->InitTargetAt(c.type, at, 45.0f, colour);
        o->SetRequiredHits(c.hits);
        return o;
    }
    case optics::kBeamSourceType:
    case optics::kThreeBeamSourceType:
    case optics::kFiveBeamSourceType: {
        auto o = std::make_unique<CSourceObstacle>();
        o->InitSourceAt(c.type, at, 90.0f, table);
        // InitSourceAt takes no colour, unlike InitTargetAt, so it is set in a step of its own.
        o->SetColour(colour);
        return o;
    }
    case optics::kPointSourceType: {
        auto o = std::make_unique<CPtSourceObstacle>();
        o->InitSourceAt(c.type, at, 90.0f, table);
        o->SetColour(colour);
        return o;
    }
    default:
        // Type 20 (a wall) and anything unknown make no part.
        return nullptr;
    }
}

// The casts are unchecked: the class code must match the object's real class. A code without a
// case gives null.
std::unique_ptr<CObstacle> CloneBinObject(CObstacle& item)
{
    switch (static_cast<ClassCode>(item.GetClassCode())) {
    case ClassCode::LightSource: {
        std::unique_ptr<CSourceObstacle> copy;
        // Both kinds of source share one class code, so the type tells them apart. Copying a point
        // source as a plain CSourceObstacle would slice off its derived part.
        if (item.GetType() == optics::kPointSourceType)
            copy = std::make_unique<CPtSourceObstacle>(static_cast<CPtSourceObstacle&>(item));
        else
            copy = std::make_unique<CSourceObstacle>(static_cast<CSourceObstacle&>(item));
        copy->SetColour(item.GetColour());
        return copy;
    }
    case ClassCode::Target: {
        auto copy = std::make_unique<CTargetObstacle>(static_cast<CTargetObstacle&>(item));
        copy->SetColour(item.GetColour());
        return copy;
    }
    case ClassCode::Mixer:
        return std::make_unique<CMixerObstacle>(static_cast<CMixerObstacle&>(item));
    case ClassCode::Plane:
        return std::make_unique<CPlaneObstacle>(static_cast<CPlaneObstacle&>(item));
    case ClassCode::Lens:
        return std::make_unique<CQdraticObstacle>(static_cast<CQdraticObstacle&>(item));
    case ClassCode::Filter: {
        auto copy = std::make_unique<CFilterObstacle>(static_cast<CFilterObstacle&>(item));
        copy->SetColour(item.GetColour());
        return copy;
    }
    }
    return nullptr;
}
