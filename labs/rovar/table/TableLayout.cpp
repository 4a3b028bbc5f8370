/*
 * Turns saved-table records into elements on the table, and the table back into records. A load
 * runs from LoadLayoutResource, which fetches and parses the resource before it touches the table,
 * through BuildFromLayout to CreateObjectFromRecord, which makes one element per record and files
 * it with AddObject. A label table can leave out, shift or turn records of the second list on the
 * way. SaveLayout goes the other way and writes sources to the first list and the other elements
 * to the second.
 */
#include "engine/media/CResMgr.h"
#include "framework/EResources.h"
#include "labs/rovar/LabConstants.h"
#include "labs/rovar/LabShared.h"
#include "labs/rovar/optics/MixerObstacle.h"
#include "labs/rovar/optics/PlaneObstacle.h"
#include "labs/rovar/optics/QdraticObstacle.h"
#include "labs/rovar/optics/SourceObstacle.h"
#include "labs/rovar/optics/TargetObstacle.h"
#include "labs/rovar/table/TableWizard.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr uint32_t kResTypeLayout = MakeResType("LTB");

bool Near(float a, float b)
{
    return std::fabs(a - b) < 0.000001f;
}

// Angles from a file lie on the element's own steps, so that its frames and
// side entries exist.
float SnapToStep(float angle, float step, float turn)
{
    // Rounds to the nearest step, then folds into one turn. With step 22.5 and turn 360, an angle
    // of 350 rounds to 360 and comes out as 0; with turn 180, -22.5 comes out as 157.5.
    float a = std::round(angle / step) * step;
    a = std::fmod(a, turn);
    if (a < 0.0f)
        a += turn;
    return a >= turn - 0.000001f ? 0.0f : a;
}

} // namespace

CObstacle* CTableWizard::CreateObjectFromRecord(const CLayoutRecord& r, size_t recordSize,
                                                int16_t transform, CPoint16 grid, float angleOffset)
{
    // A grid step is 20 table units: x 100 with a grid offset of 2 gives 140. The offsets go in
    // before the mirroring below, so a shift or turn from the label table is mirrored with the
    // part.
    CPoint16 p(static_cast<int16_t>(r.x + 20 * grid.x), static_cast<int16_t>(r.y + 20 * grid.y));
    // Record angles are hundredths of a degree, so 4500 is 45. The marker for a missing angle
    // stands for 337.5, and the offset is added in both cases.
    float angle = r.angle == kMissingAngle ? angleOffset + 337.5f : r.angle / 100.0f + angleOffset;
    const ClassCode kind = static_cast<ClassCode>(r.classKind);
    const bool beamSource = kind == ClassCode::LightSource && r.type != optics::kPointSourceType;
    switch (transform) {
    case kLayoutMirrorLeftRight:
        // Mirrors about x = 199: a part at x 100 and angle 30 goes to x 298 and angle 150.
        p.x = static_cast<int16_t>(398 - p.x);
        if (!(beamSource && (Near(angle, 90.0f) || Near(angle, 270.0f))))
            angle = 180.0f - angle;
        break;
    case kLayoutMirrorTopBottom:
        // Mirrors about y = 198: y 100 becomes 296 and angle 30 becomes 330.
        p.y = static_cast<int16_t>(396 - p.y);
        if (!(beamSource && (Near(angle, 0.0f) || Near(angle, 180.0f))))
            angle = 360.0f - angle;
        break;
    case kLayoutHalfTurn:
        // The same as both mirrors one after the other: angle 30 becomes 210.
        p.x = static_cast<int16_t>(398 - p.x);
        p.y = static_cast<int16_t>(396 - p.y);
        angle = angle + 180.0f;
        break;
    default:
        break;
    }
    // Brings a mirrored angle back by one turn, for example -30 to 330. Larger excesses are folded
    // by SnapToStep.
    if (angle < 0.0f)
        angle += 360.0f;
    else if (angle + 0.000001f >= 360.0f)
        angle -= 360.0f;
    // Every element stays on the table.
    p.x = std::clamp<int16_t>(p.x, 0, kLabTableSize.x);
    p.y = std::clamp<int16_t>(p.y, 0, static_cast<int16_t>(kLabTableSize.y - 2));
    const uint8_t colour = static_cast<uint8_t>(r.colour & 0xFF);
    const int16_t label = static_cast<int16_t>(r.label);
    CObstacle* e = nullptr;
    switch (kind) {
    case ClassCode::LightSource: {
        const bool point = r.type == optics::kPointSourceType;
        auto* s = point ? new CPtSourceObstacle : new CSourceObstacle;
        s->InitSource(r.type, p, SnapToStep(angle, 90.0f, 360.0f), 90.0f, colour, label, this);
        // ClampPlacement reads the angle and sprite from the element, so InitSource must come
        // first, and the snap to 90 degrees gives it one of the four angles it knows. It works in
        // screen coordinates, hence the conversion there and back. A point source stays where the
        // record puts it.
        if (!point)
            p = ScreenToTable(ClampPlacement(LabToScreen(p), s));
        s->MoveTo(p);
        e = s;
        break;
    }
    case ClassCode::Target: {
        auto* t = new CTargetObstacle;
        // Records under 18 bytes are not asked for colour or required hits: their targets get 1
        // for both. Targets always stand at angle 0, whatever the record says.
        const bool old = recordSize < 18;
        t->InitTarget(r.type, p, 0.0f, 45.0f, old ? 1 : colour, label,
                      old ? 1 : static_cast<int16_t>(r.requiredHits));
        e = t;
        break;
    }
    case ClassCode::Mixer: {
        auto* m = new CMixerObstacle;
        m->InitMixer(r.type, p, SnapToStep(angle, 22.5f, 360.0f), 22.5f, label, this);
        e = m;
        break;
    }
    case ClassCode::Plane:
    case ClassCode::Lens: {
        CObstacle* o = kind == ClassCode::Plane ? static_cast<CObstacle*>(new CPlaneObstacle)
                                                : static_cast<CObstacle*>(new CQdraticObstacle);
        // These elements repeat after half a turn, so 200 degrees snaps to 202.5 and is kept as
        // 22.5. Mixers above keep the full 360.
        o->Init(r.type, p, SnapToStep(angle, 22.5f, 180.0f), 22.5f, label);
        e = o;
        break;
    }
    case ClassCode::Filter: {
        auto* f = new CFilterObstacle;
        f->InitFilter(r.type, p, SnapToStep(angle, 22.5f, 180.0f), 22.5f, colour, label);
        e = f;
        break;
    }
    default:
        // Nothing has been allocated yet. BuildFromLayout ignores the result, so a record of an
        // unknown kind is skipped and the rest still load.
        return nullptr;
    }
    // A kind the lab's content gives no shape would lie on the table unseen
    // with borrowed sides: it is left out.
    std::unique_ptr<CObstacle> owned(e);
    if (!e->HasShape())
        return nullptr;
    // The pointer stays valid after the move, because AddObject files this same object in the
    // table's lists.
    AddObject(std::move(owned));
    e->CycleMode(r.mode);
    return e;
}

void CTableWizard::BuildFromLayout(const CLayout& layout, int16_t transform,
                                   const int16_t* labelTable, size_t labelEntries)
{
    for (const CLayoutRecord& r : layout.first)
        CreateObjectFromRecord(r, layout.recordSize, transform, CPoint16(0, 0), 0.0f);
    for (const CLayoutRecord& r : layout.second) {
        // Labels count from 1. A record with label 0, or with one beyond the table, is built just
        // as it was saved.
        if (!labelTable || r.label == 0 || r.label > labelEntries) {
            CreateObjectFromRecord(r, layout.recordSize, transform, CPoint16(0, 0), 0.0f);
            continue;
        }
        // With four words per label, the entry of label 3 starts at word 8.
        const int16_t* entry = labelTable + kLabelEntryWords * (r.label - 1);
        if (entry[0] == kLabelLeftOut)
            continue;
        // The turn is in hundredths of a degree, as in the records: 2250 turns the part by 22.5.
        const float turn = entry[0] == kLabelUnturned ? 0.0f : entry[0] / 100.0f;
        CreateObjectFromRecord(r, layout.recordSize, transform, CPoint16(entry[1], entry[2]), turn);
    }
}

bool CTableWizard::LoadLayoutResource(int16_t id, int16_t transform, const int16_t* labelTable,
                                      size_t labelEntries, std::string* error)
{
    // The watch shows and input waits while the table is built. Only a
    // bracket opened here is closed here: a caller that already holds the
    // lab busy keeps its hold to the end of its own work.
    struct Busy
    {
        // Member initialisers run before the constructor body, so this sees the state before
        // BeginLabBusy changes it.
        const bool opened = g_LabBusyReleased != 0;
        Busy() { BeginLabBusy(); }
        ~Busy()
        {
            if (opened)
                EndLabBusy();
        }
    } busy;
    CLayout layout;
    {
        const CResourceCopy copy(kResTypeLayout, id);
        if (!copy.Data()) {
            if (error)
                *error = "there is no table " + std::to_string(id);
            return false;
        }
        if (!ParseLayoutResource(static_cast<const uint8_t*>(copy.Data()), copy.Size(), layout,
                                 error))
            return false;
    }
    // Reset leaves the walls standing, which is needed because loading does not make them again.
    if (!mObjects.empty() || !mSources.empty())
        Reset();
    BuildFromLayout(layout, transform, labelTable, labelEntries);
    return true;
}

// The walls are not written, as Init makes them for each table.
CLayout CTableWizard::SaveLayout() const
{
    CLayout layout;
    auto record = [](CObstacle* e) {
        // Nine 16-bit words, the 18 bytes per record that GetLayoutSize counts. Their order is
        // fixed by WriteRecord and must match the assignments below.
        uint16_t w[9];
        e->WriteRecord(w);
        CLayoutRecord r;
        r.type = int16_t(w[0]);
        r.classKind = int16_t(w[1]);
        r.angle = int16_t(w[2]);
        r.x = int16_t(w[3]);
        r.y = int16_t(w[4]);
        r.mode = int16_t(w[5]);
        r.colour = w[6];
        r.label = w[7];
        r.requiredHits = w[8];
        return r;
    };
    for (CObstacle* e : mSources)
        layout.first.push_back(record(e));
    for (CObstacle* e : mObjects)
        layout.second.push_back(record(e));
    return layout;
}

uint32_t CTableWizard::GetLayoutSize() const
{
    // Two sources and three parts give 18 * 5 + 4 = 94 bytes.
    return uint32_t(18 * (mSources.size() + mObjects.size()) + 4);
}
