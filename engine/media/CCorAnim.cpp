/*
 * Runs scripted sprites: a script is a row of opcode and argument records, carried out step by
 * step until one has to wait. Records come from resource items or from code, and AddInstruction
 * and LoadScript pass them through ResolveIds, which turns ids and positions into resolved ids and
 * screen positions. CAnimList steps and draws its animations from back to front and searches for
 * clicks from the front. Instructions and clicks can call out to the module, which may delete
 * animations or rewrite scripts meanwhile; Walk, m_disposed and m_generation keep the loops going
 * through that.
 */
#include "engine/media/CCorAnim.h"

#include "engine/media/CDirtyRectList.h"
#include "engine/media/COffScreen.h"
#include "engine/media/CSprite.h"
#include "engine/media/CSpriteCache.h"
#include "engine/media/ScreenHost.h"
#include "engine/media/SoundApi.h"
#include "engine/media/SurfaceHost.h"
#include "platform/byteorder.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

constexpr size_t kRecordSize = 6;
constexpr uint16_t kEndOfScript = static_cast<uint16_t>(kAnimScriptEnd);

std::vector<AnimCallback>& Callbacks()
{
    static std::vector<AnimCallback> callbacks;
    return callbacks;
}

// Ids are compared by their last three digits, so the no-sprite number holds in each block of
// 1000. The drawing and hit code takes a null sprite as nothing to show.
CSprite* FetchSprite(int32_t id)
{
    if (id % 1000 == kNoSpriteId)
        return nullptr;
    CSpriteCache* cache = GetSurfaceHost().GetSpriteCache();
    return cache ? cache->Get(id, true) : nullptr;
}

uint32_t Now()
{
    return GetSurfaceHost().TickCount();
}

// The time has come when it is not after now.
bool Due(uint32_t when, uint32_t now)
{
    // The signed difference survives the wrap of the tick counter: when 0xFFFFFFF0 and now 0x10
    // give -32, so the time has come. It holds for spans below 2^31 ticks.
    return static_cast<int32_t>(when - now) <= 0;
}

uint32_t Pack(int32_t low, int32_t high)
{
    // The low half goes through uint16_t so that its sign does not spill into the high half: -5
    // and 3 give 0x0003FFFB.
    return (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16) | static_cast<uint16_t>(low);
}

// The sign is kept out of the lookup and put back on the result.
int16_t ResolveSound(int16_t id)
{
    const int16_t magnitude = static_cast<int16_t>(std::abs(id));
    const int16_t absolute = GetSurfaceHost().ResolveResourceId(magnitude, kResTypeSound);
    return id < 0 ? static_cast<int16_t>(-absolute) : absolute;
}

int16_t LocalSound(int16_t id)
{
    const int16_t magnitude = static_cast<int16_t>(std::abs(id));
    const int16_t local = GetSurfaceHost().GetLocalResourceIndex(magnitude);
    return id < 0 ? static_cast<int16_t>(-local) : local;
}

} // namespace

// The handle is the index plus one, which leaves 0 for no function. Registering a function twice
// gives the same handle, and entries are not removed here, so a handle stored in a script keeps
// its meaning.
uint32_t RegisterAnimCallback(AnimCallback callback)
{
    if (!callback)
        return 0;
    auto& callbacks = Callbacks();
    auto it = std::find(callbacks.begin(), callbacks.end(), callback);
    if (it == callbacks.end())
        it = callbacks.insert(callbacks.end(), callback);
    return static_cast<uint32_t>(it - callbacks.begin()) + 1;
}

AnimCallback FindAnimCallback(uint32_t handle)
{
    auto& callbacks = Callbacks();
    if (handle == 0 || handle > callbacks.size())
        return nullptr;
    return callbacks[handle - 1];
}

// --- CCorAnim -------------------------------------------------------------------

CCorAnim::CCorAnim() = default;
CCorAnim::~CCorAnim() = default;

void CCorAnim::Init(DibPoint position, int32_t spriteId)
{
    m_x = position.x;
    m_y = position.y;
    SetSprite(spriteId);
    m_script.clear();
    // Tells a Step still on the stack that the script it was running is gone.
    ++m_generation;
    m_clickable = true;
    m_remap.reset();
    m_clip = {-32767, -32767, 32767, 32767};
    MarkTime();
    m_counter = 0;
    m_nextStep = 0;
    m_channel = 0;
    m_tag = 0;
    Invalidate();
}

void CCorAnim::Free()
{
    m_remap.reset();
}

// Asks for no redraw; ChangeSprite puts the invalidations around it.
void CCorAnim::SetSprite(int32_t spriteId)
{
    m_sprite = FetchSprite(spriteId);
    m_spriteId = spriteId;
}

void CCorAnim::SetSpriteDelete(int32_t spriteId)
{
    if (spriteId == m_spriteId)
        return;
    CSprite* newSprite = FetchSprite(spriteId);
    const int32_t oldId = m_spriteId;
    CSprite* old = m_sprite;
    m_sprite = newSprite;
    m_spriteId = spriteId;
    // Should both ids give the same object, it must stay, as m_sprite now points to it.
    if (old && old != newSprite) {
        old->Free();
        if (CSpriteCache* cache = GetSurfaceHost().GetSpriteCache())
            cache->DeleteRange(oldId, oldId);
    }
}

void CCorAnim::ChangeSprite(int32_t spriteId, bool deleteOld)
{
    if (m_sprite && m_spriteId == spriteId)
        return;
    // Once for the place the old sprite covers and once, below, for the new one, whose size and
    // hot spot may differ.
    Invalidate();
    if (deleteOld)
        SetSpriteDelete(spriteId);
    else
        SetSprite(spriteId);
    Invalidate();
}

// Jumps count from the record after the jump, and the counter is left one short because one is
// added afterwards. A jump of -3 in record 5 sets 2, so record 3 runs next; 0 simply goes on.
// Landing just past the end is allowed and finishes the script.
void CCorAnim::Jump(int32_t at, int32_t jump)
{
    const int64_t target = int64_t(at) + jump + 1;
    if (target < 0 || target > int64_t(m_script.size()))
        Stop(); // a jump out of the script ends it rather than run wild
    else
        m_counter = static_cast<int32_t>(target - 1);
}

// Carries out one record. True lets Step advance the counter and go on; false ends the step, so a
// case returning false either moves the counter itself or stays put to be run again.
bool CCorAnim::Execute(const CAnimInstr& in, uint32_t now)
{
    const int32_t at = m_counter;
    switch (in.opcode) {
    case kAnimSetSprite:
        ChangeSprite(static_cast<int32_t>(in.argument), false);
        break;
    case kAnimMoveBy:
        Invalidate();
        m_x += in.Low();
        m_y += in.High();
        Invalidate();
        break;
    case kAnimWait:
        // The counter moves past the wait now, so the following record is the first to run once
        // m_nextStep has come.
        m_nextStep = now + in.argument;
        ++m_counter;
        return false;
    case kAnimPlaySound: {
        const int16_t channel = PlaySound(static_cast<int16_t>(in.argument), 0, 0);
        m_channel = channel;
        break;
    }
    case kAnimQueueSound: {
        const int16_t channel =
            PlayConsecutiveSound(static_cast<int16_t>(in.argument), m_channel, 0);
        m_channel = channel;
        break;
    }
    case kAnimStopSound: {
        const int16_t channel = in.Low() == 0 ? m_channel : in.Low();
        if (channel != 0)
            StopSound(channel);
        break;
    }
    case kAnimRestart:
        // The increment in Step turns this into record 0.
        m_counter = -1;
        break;
    case kAnimMoveTo:
        Invalidate();
        m_x = in.Low();
        m_y = in.High();
        Invalidate();
        break;
    // The callback may rewrite or dispose of this animation, which Step checks for on return.
    case kAnimCall:
        // Only code may name a function, and only through the registry.
        if (in.fromCode)
            if (AnimCallback callback = FindAnimCallback(in.argument))
                callback();
        break;
    case kAnimWaitSound: {
        const int32_t value = static_cast<int32_t>(in.argument);
        int16_t channel;
        if (value == -1)
            channel = -1;
        else if (value >= 1 && value <= 8)
            channel = static_cast<int16_t>(value);
        else
            channel = m_channel; // 0, or a sound id: the sound this script started
        // The counter stays, so the check repeats with each step until the sound ends. Channel 0
        // stands for no sound and passes at once.
        if (channel != 0 && IsSoundActive(channel))
            return false;
        break;
    }
    case kAnimLoop: {
        // The record holds its own countdown in bits 12 to 23. With count 3, remaining 3 and jump
        // -2 the word is 0xFE003003: the first pass leaves 2 and jumps, the second leaves 1 and
        // jumps, the third reaches 0 and goes on, so the body has run three times.
        const uint32_t word = in.argument;
        const uint32_t count = word & 0xFFF;
        uint32_t remaining = (word >> 12) & 0xFFF;
        const int32_t jump = static_cast<int8_t>(word >> 24);
        if (remaining == kAnimEndlessLoop) {
            Jump(at, jump);
            break;
        }
        remaining = remaining == 0 ? 0 : remaining - 1;
        if (remaining > 0) {
            m_script[at].argument = (word & 0xFF000FFF) | (remaining << 12);
            Jump(at, jump);
        } else {
            // The countdown is wound up again, so that an enclosing loop or a restart finds it
            // full.
            m_script[at].argument = (word & 0xFF000FFF) | (count << 12);
        }
        break;
    }
    case kAnimWaitSignal:
        // The counter stays here until Signal moves it on.
        return false;
    case kAnimSignal:
        // Animations later in the walk can pass their wait in this same StepAll, earlier ones in
        // the next. One that has not reached its wait yet misses the signal.
        if (CAnimList* list = GetScreenHost().GetAnimList())
            list->SignalAll(static_cast<int32_t>(in.argument));
        break;
    case kAnimIfSound:
        if (m_channel != 0 && IsSoundActive(m_channel))
            Jump(at, static_cast<int32_t>(in.argument));
        break;
    case kAnimEvent:
        GetScreenHost().AnimEvent(this, static_cast<int32_t>(in.argument));
        break;
    case kAnimYield:
        ++m_counter;
        return false;
    case kAnimMark:
        MarkTime();
        break;
    case kAnimWaitMark:
        // The ticks are unsigned, up to 65535. Marked at 1000 with 50 ticks, 1030 is too early and
        // jumps; 1050 goes on.
        if (static_cast<int32_t>(now - (m_markTime + static_cast<uint16_t>(in.Low()))) < 0) {
            Jump(at, in.High());
            // Returning false skips the increment in Step that Jump counts on, so it is made here.
            ++m_counter;
            return false;
        }
        break;
    case kAnimNextSprite:
        // The argument is a distance from the current, already resolved id, so it needs no
        // resolving itself.
        if (m_sprite)
            ChangeSprite(m_spriteId + static_cast<int32_t>(in.argument), false);
        break;
    case kAnimSwapSprite:
        ChangeSprite(static_cast<int32_t>(in.argument), true);
        break;
    default:
        break;
    }
    return true;
}

// Runs records until one returns false, the next is not due or the script ends. A script that
// restarts or loops endlessly therefore needs something in its cycle that ends the step, or this
// does not return.
void CCorAnim::Step(uint32_t now)
{
    while (m_counter >= 0 && m_counter < static_cast<int32_t>(m_script.size()) &&
           Due(m_nextStep, now) && !m_disposed) {
        // A copy: the instruction may call out, and the callee may rewrite
        // the script under it.
        const CAnimInstr in = m_script[size_t(m_counter)];
        GetScreenHost().ServiceSounds();
        if (m_disposed)
            return;
        const uint32_t generation = m_generation;
        const bool goOn = Execute(in, now);
        // The member can still be read after a deletion because the Walk in StepAll keeps retired
        // animations allocated until it ends.
        if (m_disposed)
            return;
        if (generation != m_generation)
            continue; // a new script starts where the callee left the counter
        if (goOn)
            ++m_counter;
        // Tested before goOn, so a wait or yield in the last record finishes the script at once.
        if (m_counter >= static_cast<int32_t>(m_script.size())) {
            // A finished animation keeps no script.
            ClearScript();
            return;
        }
        if (!goOn)
            return;
    }
}

int32_t CCorAnim::AddInstruction(int16_t opcode, uint32_t argument)
{
    CAnimInstr in;
    in.opcode = opcode;
    in.argument = argument;
    in.fromCode = true;
    ResolveIds(in);
    m_script.push_back(in);
    return static_cast<int32_t>(m_script.size()) - 1;
}

// The halves are stored as given, without ResolveIds, so a kAnimMoveTo added here takes screen
// coordinates.
int32_t CCorAnim::AddInstruction2(int16_t opcode, int16_t low, int16_t high)
{
    CAnimInstr in;
    in.opcode = opcode;
    in.argument = Pack(low, high);
    in.fromCode = true;
    m_script.push_back(in);
    return static_cast<int32_t>(m_script.size()) - 1;
}

// count is an upper limit, as the end marker can stop the copying earlier. These records count as
// coming from code, so a kAnimCall among them is carried out.
void CCorAnim::AddInstructions(const uint8_t* records, size_t count)
{
    if (!records)
        return;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* r = records + i * kRecordSize;
        const uint16_t opcode = platform::LoadU16LE(r);
        if (opcode == kEndOfScript)
            break;
        AddInstruction(static_cast<int16_t>(opcode), platform::LoadU32LE(r + 2));
    }
}

// Appends to the script rather than replacing it, and leaves it as it was when the item is
// missing, unreadable or smaller than one record.
void CCorAnim::LoadScript(int32_t scriptId)
{
    CResMgr* manager = GetSurfaceHost().GetResMgr(scriptId);
    if (!manager || !manager->IsOpen())
        return;
    CResDirEntry* entry = manager->FindItem(kResTypeAnimScript, uint32_t(scriptId));
    if (!entry || entry->size < kRecordSize)
        return;
    std::vector<uint8_t> item(entry->size);
    if (!manager->ReadItem(item.data(), entry))
        return;
    // A trailing partial record is not an instruction.
    const size_t count = item.size() / kRecordSize;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* r = &item[i * kRecordSize];
        const uint16_t opcode = platform::LoadU16LE(r);
        if (opcode == kEndOfScript)
            break;
        CAnimInstr in;
        in.opcode = static_cast<int16_t>(opcode);
        in.argument = platform::LoadU32LE(r + 2);
        // Makes Execute pass over a kAnimCall that comes from resource data.
        in.fromCode = false;
        ResolveIds(in);
        m_script.push_back(in);
    }
}

void CCorAnim::ResolveIds(CAnimInstr& in)
{
    CSurfaceHost& surfaces = GetSurfaceHost();
    CScreenHost& screen = GetScreenHost();
    switch (in.opcode) {
    case kAnimSetSprite: {
        const int16_t id = surfaces.ResolveResourceId(in.Low(), kResTypeSprite);
        // The result is dropped; the call is for the cache, which is asked for the sprite before
        // the step that shows it.
        FetchSprite(id);
        in.argument = static_cast<uint32_t>(int32_t(id));
        break;
    }
    case kAnimSwapSprite:
        in.argument =
            static_cast<uint32_t>(int32_t(surfaces.ResolveResourceId(in.Low(), kResTypeSprite)));
        break;
    case kAnimPlaySound:
    case kAnimQueueSound: {
        const int16_t id = ResolveSound(in.Low());
        PreLoadSound(id);
        in.argument = static_cast<uint32_t>(int32_t(id));
        break;
    }
    case kAnimWaitSound: {
        // 0 and -1 name channels, not sounds.
        const int32_t value = static_cast<int32_t>(in.argument);
        if (value != 0 && value != -1)
            in.argument = static_cast<uint32_t>(int32_t(ResolveSound(in.Low())));
        break;
    }
    case kAnimMoveTo:
        in.argument = Pack(screen.ToScreenH(in.Low()), screen.ToScreenV(in.High()));
        break;
    default:
        break;
    }
}

// Undoes ResolveIds case by case, so a change to an opcode there needs its counterpart here.
void CCorAnim::UnresolveIds(CAnimInstr& in) const
{
    CSurfaceHost& surfaces = GetSurfaceHost();
    CScreenHost& screen = GetScreenHost();
    switch (in.opcode) {
    case kAnimSetSprite:
    case kAnimSwapSprite:
        in.argument = static_cast<uint32_t>(int32_t(surfaces.GetLocalResourceIndex(in.Low())));
        break;
    case kAnimPlaySound:
    case kAnimQueueSound:
        in.argument = static_cast<uint32_t>(int32_t(LocalSound(in.Low())));
        break;
    case kAnimWaitSound: {
        const int32_t value = static_cast<int32_t>(in.argument);
        if (value != 0 && value != -1)
            in.argument = static_cast<uint32_t>(int32_t(LocalSound(in.Low())));
        break;
    }
    case kAnimMoveTo:
        in.argument = Pack(screen.ToModuleH(in.Low()), screen.ToModuleV(in.High()));
        break;
    default:
        break;
    }
}

// Endless is judged by the last record alone, wherever the counter stands; a loop counts when its
// remaining field holds 0xFFF. A wait for a signal is reported first, even in an endless script.
int16_t CCorAnim::GetStatus() const
{
    if (m_counter < 0 || m_counter >= static_cast<int32_t>(m_script.size()))
        return kFinished;
    if (m_script[size_t(m_counter)].opcode == kAnimWaitSignal)
        return kWaitingForSignal;
    const CAnimInstr& last = m_script.back();
    if (last.opcode == kAnimRestart ||
        (last.opcode == kAnimLoop && ((last.argument >> 12) & 0xFFF) >= kAnimEndlessLoop))
        return kEndless;
    return kRunning;
}

// The new generation keeps a running Step from advancing the counter, so records appended by a
// callee start at record 0.
void CCorAnim::ClearScript()
{
    m_script.clear();
    m_counter = 0;
    ++m_generation;
}

// The records stay, unlike with ClearScript, and one appended afterwards would be the next to run.
void CCorAnim::Stop()
{
    m_counter = static_cast<int32_t>(m_script.size());
}

void CCorAnim::Signal(int32_t value)
{
    if (m_counter < 0 || m_counter >= static_cast<int32_t>(m_script.size()))
        return;
    const CAnimInstr& in = m_script[size_t(m_counter)];
    if (in.opcode == kAnimWaitSignal && static_cast<int32_t>(in.argument) == value)
        ++m_counter;
}

// The pointer goes bad when the script grows or is cleared.
CAnimInstr* CCorAnim::GetNextInstruction()
{
    const int64_t next = int64_t(m_counter) + 1;
    if (next < 0 || next >= int64_t(m_script.size()))
        return nullptr;
    return &m_script[size_t(next)];
}

CAnimInstr* CCorAnim::GetLastInstruction()
{
    return m_script.empty() ? nullptr : &m_script.back();
}

void CCorAnim::MarkTime()
{
    m_markTime = Now();
}

// Holds back the whole script and replaces a wait already under way.
void CCorAnim::SetDelay(uint32_t ticks)
{
    m_nextStep = Now() + ticks;
}

void CCorAnim::SetColorRemap(const uint8_t* pairs)
{
    if (pairs) {
        if (!m_remap)
            m_remap.reset(new uint8_t[256]);
        BuildRemapTable(m_remap.get(), pairs, GetScreenHost().GetPaletteBase());
    } else {
        m_remap.reset();
    }
    Invalidate();
}

void CCorAnim::SetClipRect(const DibRect& rect)
{
    // Both the part shown by the old clip and the part shown by the new one need drawing.
    Invalidate();
    m_clip = rect;
    Invalidate();
}

// m_x and m_y place the hot spot, not the corner: x 100 with hot spot 10 and width 40 gives 90 to
// 130, the right edge excluded. The clip is not applied.
DibRect CCorAnim::GetScreenRect() const
{
    if (!m_sprite)
        return {};
    const DibPoint hot = m_sprite->GetHotSpot();
    const int32_t left = m_x - hot.x, top = m_y - hot.y;
    return {left, top, left + m_sprite->GetWidth(), top + m_sprite->GetHeight()};
}

void CCorAnim::Draw(COffScreen& page)
{
    if (!m_sprite)
        return;
    if (m_remap)
        page.BltSprite(*m_sprite, {m_x, m_y}, m_remap.get(), true);
    else
        page.BltSprite(*m_sprite, {m_x, m_y}, true);
}

void CCorAnim::DrawClipped(COffScreen& page, const DibRect& rect)
{
    if (!m_sprite)
        return;
    const DibRect clip = IntersectDibRect(rect, m_clip);
    if (clip.IsEmpty())
        return;
    if (m_remap)
        page.BltSprite(*m_sprite, {m_x, m_y}, clip, m_remap.get(), true);
    else
        page.BltSprite(*m_sprite, {m_x, m_y}, clip, true);
}

void CCorAnim::Invalidate()
{
    if (!m_sprite)
        return;
    const DibRect r = IntersectDibRect(GetScreenRect(), m_clip);
    if (!r.IsEmpty())
        GetScreenHost().InvalidateRect(&r);
}

namespace {

bool InRect(const DibRect& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace

bool CCorAnim::HitTest(int x, int y, bool exact) const
{
    if (!m_sprite || !InRect(m_clip, x, y))
        return false;
    const DibPoint p{x - m_x, y - m_y};
    return exact ? m_sprite->PixelAt(p) : m_sprite->PtInSprite(p);
}

bool CCorAnim::HitTestRect(int left, int top, int right, int bottom) const
{
    if (!m_sprite)
        return false;
    return m_sprite->IntersectsRect({left - m_x, top - m_y, right - m_x, bottom - m_y});
}

// A hit counts only if the module takes it: when AnimClicked answers 0 this gives false, and
// CAnimList::HitTest goes on looking.
bool CCorAnim::HitTestNear(int x, int y, bool tolerant)
{
    if (!m_sprite || !m_clickable)
        return false;
    bool hit;
    if (!tolerant) {
        hit = InRect(m_clip, x, y) && m_sprite->PixelAt({x - m_x, y - m_y});
    } else {
        // Eleven pixels each way, as right and bottom are exclusive: x 100 spans 95 to 105. The
        // rectangle test weeds out far clicks before the pixels are looked at.
        const DibRect square{x - 5, y - 5, x + 6, y + 6};
        const DibRect inside = IntersectDibRect(square, m_clip);
        hit = HitTestRect(square.left, square.top, square.right, square.bottom) &&
              !inside.IsEmpty() &&
              m_sprite->RectHitsPixels(
                  {inside.left - m_x, inside.top - m_y, inside.right - m_x, inside.bottom - m_y});
    }
    if (!hit)
        return false;
    const int16_t local = GetSurfaceHost().GetLocalResourceIndex(static_cast<int16_t>(m_spriteId));
    return GetScreenHost().AnimClicked(this, local) != 0;
}

// --- CAnimList --------------------------------------------------------------------

// Marks the list as walked; when the outermost walk ends, the animations
// deleted meanwhile go, and so does a list disposed of meanwhile.
class CAnimList::Walk
{
public:
    // The copy lets callees add, delete and reorder animations without upsetting the loop; those
    // added meanwhile wait for the next walk.
    explicit Walk(CAnimList& list) : m_list(list), snapshot(list.m_anims) { ++m_list.m_walking; }
    ~Walk()
    {
        // Walks nest when a callee steps or draws the list again; an inner one must leave the
        // retired animations to the outermost, whose snapshot may still name them.
        if (--m_list.m_walking != 0)
            return;
        std::vector<CCorAnim*> retired;
        retired.swap(m_list.m_retired);
        for (CCorAnim* anim : retired)
            delete anim;
        // This comes last: m_list is gone afterwards, so a function holding a Walk must not touch
        // members once it ends.
        if (m_list.m_disposeWhenDone)
            delete &m_list;
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

private:
    CAnimList& m_list;

public:
    const std::vector<CCorAnim*> snapshot;
};

CAnimList::~CAnimList()
{
    m_walking = 0;
    m_disposeWhenDone = false;
    for (CCorAnim* anim : m_anims)
        delete anim;
    for (CCorAnim* anim : m_retired)
        delete anim;
}

// During a walk the animations are retired at once, but the list itself stays until the outermost
// Walk ends, since its functions are still on the stack.
void CAnimList::Dispose(CAnimList* list)
{
    if (!list)
        return;
    if (list->m_walking > 0) {
        list->DestroyAll();
        list->m_disposeWhenDone = true;
        return;
    }
    delete list;
}

// The list owns the new animation and puts it at its end, which is the front on the screen.
CCorAnim* CAnimList::NewAnim(int32_t spriteId, DibPoint position)
{
    auto* anim = new CCorAnim;
    anim->Init(position, spriteId);
    m_anims.push_back(anim);
    return anim;
}

bool CAnimList::Unlink(CCorAnim* anim)
{
    auto it = std::find(m_anims.begin(), m_anims.end(), anim);
    if (it == m_anims.end())
        return false;
    m_anims.erase(it);
    return true;
}

// The animation must already be out of m_anims, or the list would keep a pointer to it. m_disposed
// makes walks skip it while it waits in m_retired.
void CAnimList::Retire(CCorAnim* anim)
{
    anim->ClearScript();
    anim->Free();
    anim->m_disposed = true;
    if (m_walking > 0)
        m_retired.push_back(anim);
    else
        delete anim;
}

void CAnimList::DeleteAnim(CCorAnim* anim)
{
    if (!anim || !Unlink(anim))
        return;
    Retire(anim);
}

void CAnimList::DestroyAll()
{
    std::vector<CCorAnim*> anims;
    anims.swap(m_anims);
    for (CCorAnim* anim : anims)
        Retire(anim);
}

void CAnimList::StepAll()
{
    // The clock is read once, so the whole pass works with the same time.
    StepAll(Now());
}

void CAnimList::StepAll(uint32_t now)
{
    Walk walk(*this);
    for (CCorAnim* anim : walk.snapshot)
        if (!anim->m_disposed)
            anim->Step(now);
}

void CAnimList::DrawAll(COffScreen& page, const CDirtyRectList& dirty)
{
    Walk walk(*this);
    for (CCorAnim* anim : walk.snapshot) {
        if (anim->m_disposed || !anim->m_sprite)
            continue;
        // Rectangle by rectangle: the box around several of them would take
        // in parts that are not composed again, where the animation would
        // cover those in front of it.
        const DibRect r = anim->GetScreenRect();
        for (const DibRect& d : dirty)
            if (RectsMeet(d, r))
                anim->DrawClipped(page, IntersectDibRect(d, r));
    }
}

// One running animation outweighs the rest; after that a wait for a signal comes before endless,
// and finished means that none of these was found.
int16_t CAnimList::GetStatus() const
{
    if (m_anims.empty())
        return CCorAnim::kFinished;
    bool waiting = false, endless = false;
    for (const CCorAnim* anim : m_anims) {
        switch (anim->GetStatus()) {
        case CCorAnim::kRunning:
            return CCorAnim::kRunning;
        case CCorAnim::kWaitingForSignal:
            waiting = true;
            break;
        case CCorAnim::kEndless:
            endless = true;
            break;
        default:
            break;
        }
    }
    if (waiting)
        return CCorAnim::kWaitingForSignal;
    if (endless)
        return CCorAnim::kEndless;
    return CCorAnim::kFinished;
}

// Steps without pausing in between until no animation is plainly running. Waiting and endless ones
// are stepped along but do not keep it going, and the status tells which kind is left.
int16_t CAnimList::RunUntilDone()
{
    int16_t status;
    while ((status = GetStatus()) == CCorAnim::kRunning)
        StepAll();
    return status;
}

void CAnimList::StopAll()
{
    for (CCorAnim* anim : m_anims)
        anim->Stop();
}

void CAnimList::ClearAllScripts()
{
    for (CCorAnim* anim : m_anims)
        anim->ClearScript();
}

void CAnimList::SignalAll(int32_t value)
{
    // Signal merely moves a counter and calls nothing outside, so the loop does without a Walk.
    for (CCorAnim* anim : m_anims)
        anim->Signal(value);
}

bool CAnimList::HitTest(DibPoint p, bool tolerant)
{
    Walk walk(*this);
    for (auto it = walk.snapshot.rbegin(); it != walk.snapshot.rend(); ++it) {
        CCorAnim* anim = *it;
        if (anim->m_disposed)
            continue;
        if (anim->HitTestNear(p.x, p.y, false))
            return true;
        // The first call may have disposed of the animation, hence the second test. The tolerant
        // try comes before those behind, so a near miss in front can win over an exact hit further
        // back.
        if (tolerant && !anim->m_disposed && anim->HitTestNear(p.x, p.y, true))
            return true;
    }
    return false;
}

// Tests a point against the sprite's pixels, from the front. Unlike HitTest it asks neither
// m_clickable nor the module.
CCorAnim* CAnimList::HitTestRect(DibPoint p) const
{
    for (auto it = m_anims.rbegin(); it != m_anims.rend(); ++it)
        if ((*it)->HitTest(p.x, p.y, true))
            return *it;
    return nullptr;
}

// Counts from 1 at the back; 0 means not in the list.
int16_t CAnimList::IndexOf(const CCorAnim* anim) const
{
    auto it = std::find(m_anims.begin(), m_anims.end(), anim);
    return it == m_anims.end() ? 0 : static_cast<int16_t>(it - m_anims.begin() + 1);
}

bool CAnimList::Contains(const CCorAnim* anim) const
{
    return anim && std::find(m_anims.begin(), m_anims.end(), anim) != m_anims.end();
}

void CAnimList::BringToFront(CCorAnim* anim)
{
    if (Unlink(anim))
        m_anims.push_back(anim);
}

void CAnimList::SendToBack(CCorAnim* anim)
{
    if (Unlink(anim))
        m_anims.insert(m_anims.begin(), anim);
}

// The list no longer deletes the animation after this; it is the caller's until PutBack.
bool CAnimList::TakeOut(CCorAnim* anim)
{
    return anim && Unlink(anim);
}

// The neighbours are tried in turn: with A, B, C and B taken out, it goes back right after A, or
// right before C if A has gone, or to the front if both have.
void CAnimList::PutBack(CCorAnim* anim, CCorAnim* after, CCorAnim* before)
{
    if (!anim || Contains(anim))
        return;
    auto it = after ? std::find(m_anims.begin(), m_anims.end(), after) : m_anims.end();
    if (it != m_anims.end()) {
        m_anims.insert(it + 1, anim);
        return;
    }
    it = before ? std::find(m_anims.begin(), m_anims.end(), before) : m_anims.end();
    m_anims.insert(it, anim);
}

void CAnimList::MoveBehind(CCorAnim* anim, CCorAnim* other)
{
    // Unlink is tried last, so a call that fails leaves the order alone. The place of other is
    // looked up afterwards, because the erase shifts the positions.
    if (anim == other || !Contains(other) || !Unlink(anim))
        return;
    m_anims.insert(std::find(m_anims.begin(), m_anims.end(), other), anim);
}

void CAnimList::MoveInFront(CCorAnim* anim, CCorAnim* other)
{
    if (anim == other || !Contains(other) || !Unlink(anim))
        return;
    m_anims.insert(std::find(m_anims.begin(), m_anims.end(), other) + 1, anim);
}
