/*
 * Gives modules flat functions to create animations, write their scripts, order them and play
 * sounds in step with them. Functions that take an animation test it with Live first and do
 * nothing, or return a fixed answer, when that fails; after a successful test they use App()
 * without another check. The AnimAdd functions only append instructions, which run later as the
 * animations are stepped. The waiting functions step them through a CModalLoop with a time limit.
 * PlaySoundsWithCues joins these parts: it reads cue items, plays the sounds and appends a sprite
 * change as each cue falls due.
 */
#include "engine/runtime/FlatApiShared.h"
#include "engine/runtime/ScreenApi.h"

#include "engine/media/CChunkList.h"
#include "engine/media/CCorAnim.h"
#include "engine/media/CCorIcon.h"
#include "engine/media/CCorPalette.h"
#include "engine/media/CCorStatic.h"
#include "engine/media/COffScreen.h"
#include "engine/media/CPcxFile.h"
#include "engine/media/CSoundMgr.h"
#include "engine/media/CSpot.h"
#include "engine/media/CSprite.h"
#include "engine/media/CSpriteCache.h"
#include "engine/media/SoundApi.h"
#include "engine/runtime/CScanMgr.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/ModalLoop.h"
#include "platform/byteorder.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/events.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace flatapi;

namespace {
// The wait, in ticks, that the frame and move functions append. It is shared by all animations and
// read when the instruction is added, so a later change leaves existing scripts as they were.
int16_t g_frameDelay = 2;
} // namespace

// --- animation objects -------------------------------------------------------------

CCorAnim* NewAnim(int16_t h, int16_t v, int16_t spriteId)
{
    CCoreApp* app = App();
    if (!app || !app->GetAnimList())
        return nullptr;
    // The sprite id is resolved from the module's numbering and the point converted to screen
    // coordinates before the list creates the animation.
    CCorAnim* anim = app->GetAnimList()->NewAnim(app->ResolveResourceId(spriteId, kResTypeSprite),
                                                 {app->ToScreenH(h), app->ToScreenV(v)});
    anim->Invalidate();
    return anim;
}

void DisposeAnim(CCorAnim* anim)
{
    if (!Live(anim))
        return;
    // The scanner has to drop its items for this animation before the object is deleted, or they
    // would refer to freed memory.
    if (CScanMgr* scanner = App()->GetScanMgr())
        scanner->RemoveAnimItems(anim);
    // What it covered is drawn again without it, or its picture would stay.
    anim->Invalidate();
    App()->GetAnimList()->DeleteAnim(anim);
}

void DisposeAllAnims()
{
    if (App() && App()->GetAnimList())
        App()->GetAnimList()->DestroyAll();
}

void AnimAddInstruction(CCorAnim* anim, int16_t opcode, uint32_t argument)
{
    if (Live(anim))
        anim->AddInstruction(opcode, argument);
}

void AnimAddInstructions(CCorAnim* anim, const uint8_t* records, size_t count)
{
    if (!Live(anim))
        return;
    anim->AddInstructions(records, count);
    // A wait at the end of the script gets the same closing no-op that AddWait appends. Only the
    // last instruction is looked at; waits within the records stay as they were passed.
    const CAnimInstr* last = anim->GetLastInstruction();
    if (last && last->opcode == kAnimWait)
        anim->AddInstruction(kAnimNop, 0);
}

void AnimLoadScript(CCorAnim* anim, int16_t scriptId)
{
    if (Live(anim))
        anim->LoadScript(App()->ResolveResourceId(scriptId, kResTypeAnimScript));
}

namespace {

// Appends a wait and the no-op that goes with it. The cast through uint16_t keeps the upper half
// of the argument zero: -1 is stored as 0x0000FFFF.
void AddWait(CCorAnim* anim, int16_t ticks)
{
    anim->AddInstruction(kAnimWait, static_cast<uint32_t>(static_cast<uint16_t>(ticks)));
    anim->AddInstruction(kAnimNop, 0);
}

// Packs two signed values into one argument, the first in the low half. Both go through uint16_t,
// since sign extension of a negative low value would overwrite the high half: (-1, 2) becomes
// 0x0002FFFF.
uint32_t PackPoint(int16_t low, int16_t high)
{
    return (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16) | static_cast<uint16_t>(low);
}

// Widens with the sign, so negative ids survive the trip through the unsigned argument: -1 becomes
// 0xFFFFFFFF.
uint32_t Id(int16_t id)
{
    return static_cast<uint32_t>(static_cast<int32_t>(id));
}

} // namespace

void AnimAddFrame(CCorAnim* anim, int16_t spriteId)
{
    if (!Live(anim))
        return;
    // The id is stored as the module gave it; no resolving happens here, unlike in NewAnim.
    anim->AddInstruction(kAnimSetSprite, Id(spriteId));
    AddWait(anim, g_frameDelay);
}

void AnimAddSetSprite(CCorAnim* anim, int16_t spriteId)
{
    if (Live(anim))
        anim->AddInstruction(kAnimSetSprite, Id(spriteId));
}

void AnimAddReplaceSprite(CCorAnim* anim, int16_t spriteId)
{
    if (!Live(anim))
        return;
    anim->AddInstruction(kAnimSwapSprite, Id(spriteId));
    anim->AddInstruction(kAnimNop, 0);
}

void AnimAddMoveBy(CCorAnim* anim, int16_t dx, int16_t dy)
{
    if (!Live(anim))
        return;
    anim->AddInstruction(kAnimMoveBy, PackPoint(dx, dy));
    AddWait(anim, g_frameDelay);
}

void AnimAddMoveTo(CCorAnim* anim, int16_t h, int16_t v)
{
    if (!Live(anim))
        return;
    anim->AddInstruction(kAnimMoveTo, PackPoint(h, v));
    AddWait(anim, g_frameDelay);
}

void AnimAddFrameMoveBy(CCorAnim* anim, int16_t spriteId, int16_t dx, int16_t dy)
{
    if (!Live(anim))
        return;
    // The sprite change and the move come before a single wait, so the new picture and the new
    // place belong to the same frame.
    anim->AddInstruction(kAnimSetSprite, Id(spriteId));
    anim->AddInstruction(kAnimMoveBy, PackPoint(dx, dy));
    AddWait(anim, g_frameDelay);
}

void AnimAddFrameMoveTo(CCorAnim* anim, int16_t spriteId, int16_t h, int16_t v)
{
    if (!Live(anim))
        return;
    anim->AddInstruction(kAnimSetSprite, Id(spriteId));
    anim->AddInstruction(kAnimMoveTo, PackPoint(h, v));
    AddWait(anim, g_frameDelay);
}

void AnimAddWait(CCorAnim* anim, int16_t ticks)
{
    if (Live(anim))
        AddWait(anim, ticks);
}

void AnimAddPlaySound(CCorAnim* anim, int16_t soundId)
{
    if (Live(anim))
        anim->AddInstruction(kAnimPlaySound, Id(soundId));
}

void AnimAddQueueSound(CCorAnim* anim, int16_t soundId)
{
    if (Live(anim))
        anim->AddInstruction(kAnimQueueSound, Id(soundId));
}

void AnimAddWaitSound(CCorAnim* anim, int16_t soundId)
{
    if (Live(anim))
        anim->AddInstruction(kAnimWaitSound, Id(soundId));
}

void AnimAddStopSound(CCorAnim* anim, int16_t channel)
{
    if (Live(anim))
        anim->AddInstruction(kAnimStopSound, Id(channel));
}

void AnimAddRestart(CCorAnim* anim)
{
    if (Live(anim))
        anim->AddInstruction(kAnimRestart, 0);
}

void AnimAddCallback(CCorAnim* anim, void (*callback)())
{
    // The argument has 32 bits, too few for a pointer on a 64-bit platform, so the instruction
    // carries the value RegisterAnimCallback returns.
    if (Live(anim))
        anim->AddInstruction(kAnimCall, RegisterAnimCallback(callback));
}

void AnimAddModuleEvent(CCorAnim* anim, int32_t value)
{
    if (Live(anim))
        anim->AddInstruction(kAnimEvent, static_cast<uint32_t>(value));
}

// Overwrites the instruction that is due next instead of inserting one, so the script keeps its
// length. With no next instruction nothing happens.
void SetAnimNextInstruction(CCorAnim* anim, int16_t opcode, uint32_t argument)
{
    if (!Live(anim))
        return;
    CAnimInstr* next = anim->GetNextInstruction();
    if (!next)
        return;
    next->opcode = opcode;
    next->argument = argument;
    next->fromCode = true;
    // Has to come last, because it works on the opcode, argument and flag just written.
    anim->ResolveIds(*next);
}

// Reports the next instruction with its ids turned back by UnresolveIds. Either output may be
// null; with no instruction they receive 0xFFFF and 0.
void GetAnimNextInstruction(CCorAnim* anim, uint16_t* opcode, uint32_t* argument)
{
    CAnimInstr copy;
    CAnimInstr* next = Live(anim) ? anim->GetNextInstruction() : nullptr;
    if (next) {
        // The ids are turned back in a copy, so the instruction in the script keeps its resolved
        // ones.
        copy = *next;
        anim->UnresolveIds(copy);
    }
    if (opcode)
        *opcode = next ? static_cast<uint16_t>(copy.opcode) : 0xFFFF;
    if (argument)
        *argument = next ? copy.argument : 0;
}

void ClearAnimScript(CCorAnim* anim)
{
    // kAllAnims is a marker, not an object, so it is compared before Live sees the pointer.
    if (anim == kAllAnims) {
        if (App() && App()->GetAnimList())
            App()->GetAnimList()->ClearAllScripts();
    } else if (Live(anim)) {
        anim->ClearScript();
    }
}

void SetAnimFrameDelay(int16_t ticks)
{
    g_frameDelay = ticks;
}

int16_t GetAnimFrameDelay()
{
    return g_frameDelay;
}

// Answers 1 for a missing list or an animation that is not live as well, which is what lets
// WaitAnimDone end at once for them.
int16_t GetAnimStatus(CCorAnim* anim)
{
    if (anim == kAllAnims)
        return App() && App()->GetAnimList() ? App()->GetAnimList()->GetStatus() : 1;
    return Live(anim) ? anim->GetStatus() : 1;
}

void WaitAnimDone(CCorAnim* anim)
{
    CCoreApp* app = App();
    if (!app)
        return;
    // An endless animation, or one waiting for a signal nothing sends, would
    // keep the program here for good: the wait gives up after ten seconds.
    CModalLoop loop(CModalLoop::kStepAnimations, kWaitLimitMs);
    while (GetAnimStatus(anim) != 1) {
        if (!loop.Turn()) {
            // When the loop gives up, the animation is stopped as well, so it does not run on
            // after the caller has been told to continue.
            StopAnim(anim);
            break;
        }
    }
}

void StopAnim(CCorAnim* anim)
{
    if (anim == kAllAnims) {
        if (App() && App()->GetAnimList())
            App()->GetAnimList()->StopAll();
    } else if (Live(anim)) {
        anim->Stop();
    }
}

void SignalAnims(int32_t value)
{
    if (App() && App()->GetAnimList())
        App()->GetAnimList()->SignalAll(value);
}

void InvalidateAnim(CCorAnim* anim)
{
    if (Live(anim))
        anim->Invalidate();
}

int16_t GetAnimSprite(CCorAnim* anim)
{
    // An animation without a picture answers kNoSpriteId, the same as one that is not live.
    if (!Live(anim) || !anim->GetSprite())
        return kNoSpriteId;
    return App()->GetLocalResourceIndex(static_cast<int16_t>(anim->GetSpriteId()));
}

int16_t GetAnimH(CCorAnim* anim)
{
    return Live(anim) ? App()->ToModuleH(static_cast<int16_t>(anim->GetPosition().x)) : 0;
}

int16_t GetAnimV(CCorAnim* anim)
{
    return Live(anim) ? App()->ToModuleV(static_cast<int16_t>(anim->GetPosition().y)) : 0;
}

// Either output may be null. For an animation that is not live both values are 0, which cannot be
// told from a real position of 0.
void GetAnimLocation(CCorAnim* anim, int16_t* h, int16_t* v)
{
    if (h)
        *h = GetAnimH(anim);
    if (v)
        *v = GetAnimV(anim);
}

void SetAnimClickable(CCorAnim* anim, int16_t clickable)
{
    if (Live(anim))
        anim->SetClickable(clickable != 0);
}

void SetAnimLayer(CCorAnim* anim, intptr_t value)
{
    // The layer is kept as the animation's tag. Setting it does not reorder the list here; the
    // functions that move an animation to the front or back do that.
    if (Live(anim))
        anim->SetTag(value);
}

intptr_t GetAnimLayer(CCorAnim* anim)
{
    return Live(anim) ? anim->GetTag() : 0;
}

void SetAnimClipRect(CCorAnim* anim, const CRect16* rect)
{
    if (!Live(anim))
        return;
    CCoreApp* app = App();
    if (rect)
        anim->SetClipRect({app->ToScreenH(rect->left), app->ToScreenV(rect->top),
                           app->ToScreenH(rect->right), app->ToScreenV(rect->bottom)});
    else
        anim->SetClipRect({-32767, -32767, 32767, 32767});
}

void GetAnimClipRect(CCorAnim* anim, CRect16* rect)
{
    if (!Live(anim) || !rect)
        return;
    const DibRect& r = anim->GetClipRect();
    *rect = CRect16(static_cast<int16_t>(r.left), static_cast<int16_t>(r.top),
                    static_cast<int16_t>(r.right), static_cast<int16_t>(r.bottom));
}

void SetAnimColorRemap(CCorAnim* anim, const uint8_t* pairs)
{
    if (Live(anim))
        anim->SetColorRemap(pairs);
}

const uint8_t* GetAnimColorRemap(CCorAnim* anim)
{
    return Live(anim) ? anim->GetRemapTable() : nullptr;
}

int16_t GetAnimIndex(CCorAnim* anim)
{
    return Live(anim) ? App()->GetAnimList()->IndexOf(anim) : 0;
}

void AnimBringToFront(CCorAnim* anim)
{
    if (Live(anim))
        App()->GetAnimList()->BringToFront(anim);
}

void AnimSendToBack(CCorAnim* anim)
{
    if (Live(anim))
        App()->GetAnimList()->SendToBack(anim);
}

void AnimMoveBehind(CCorAnim* anim, CCorAnim* other)
{
    // Both have to be live, because the list is asked to place one relative to the other.
    if (Live(anim) && Live(other))
        App()->GetAnimList()->MoveBehind(anim, other);
}

void AnimMoveInFront(CCorAnim* anim, CCorAnim* other)
{
    if (Live(anim) && Live(other))
        App()->GetAnimList()->MoveInFront(anim, other);
}

void EngineNoOp(int32_t)
{
}

// --- resources of animations --------------------------------------------------------

namespace {

// Loads a whole resource item into out, resolving the module's id first and asking for the manager
// that belongs to the resolved id. False means that there is no application, no open manager, no
// such item, or a failed read; out may already have been resized in the last case.
bool ReadItem(uint32_t type, int16_t moduleId, std::vector<uint8_t>& out)
{
    CCoreApp* app = App();
    if (!app)
        return false;
    const int16_t id = app->ResolveResourceId(moduleId, type);
    CResMgr* manager = app->GetResMgr(id);
    if (!manager || !manager->IsOpen())
        return false;
    CResDirEntry* entry = manager->FindItem(type, uint32_t(id));
    if (!entry)
        return false;
    out.resize(entry->size);
    // An empty item counts as a success and leaves out empty, so callers check the size before
    // they read fields.
    return entry->size == 0 || manager->ReadItem(out.data(), entry);
}

struct Cue
{
    // Counted from the start of the cue clock, at 60 ticks a second.
    uint32_t tick;
    int16_t sprite;
};

// The cues of a sound; times in ticks. Records past the item's end are not
// read, whatever the count says.
std::vector<Cue> ReadCues(int16_t soundId)
{
    std::vector<Cue> cues;
    std::vector<uint8_t> item;
    // The size test also protects the subtraction below, which is unsigned and would wrap for an
    // item shorter than its count field.
    if (!ReadItem(kResTypeCues, soundId, item) || item.size() < 2)
        return cues;
    // A 2-byte count is followed by records of 12 bytes. An item of 26 bytes has room for (26 - 2)
    // / 12 = 2 records, so a stored count of 5 is cut to 2.
    const size_t count = std::min<size_t>(platform::LoadU16LE(item.data()), (item.size() - 2) / 12);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* r = &item[2 + i * 12];
        const uint32_t ms = platform::LoadU32LE(r);
        const auto sprite = static_cast<int16_t>(platform::LoadU16LE(r + 8));
        Sprite(sprite);
        // Milliseconds become ticks: 1500 * 60 / 1000 = 90. The product is formed in 64 bits
        // because it would overflow 32 bits from 71582789 ms on.
        cues.push_back({static_cast<uint32_t>(uint64_t(ms) * 60 / 1000), sprite});
    }
    return cues;
}

} // namespace

// Loads the sprites and sounds that an item names ahead of their use. The item has an 8-byte
// header and records of 14 bytes, with the sprite id at offset 0 and the sound id at offset 10; an
// id of 0 means none.
void PreloadAnimResources(int16_t id)
{
    std::vector<uint8_t> item;
    if (!ReadItem(kResTypeAnimSounds, id, item) || item.size() < 8)
        return;
    size_t count = platform::LoadU16LE(item.data());
    // A stored count of 0 is read as one record. The limit below still applies, so an item with a
    // header alone yields none.
    if (count == 0)
        count = 1;
    count = std::min(count, (item.size() - 8) / 14);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* r = &item[8 + i * 14];
        const auto sprite = static_cast<int16_t>(platform::LoadU16LE(r));
        const auto sound = static_cast<int16_t>(platform::LoadU16LE(r + 10));
        if (sprite != 0)
            PreLoadSprite(sprite);
        if (sound != 0) {
            // Loading takes time, so sounds already playing are serviced before each new one is
            // loaded.
            if (App()->GetSoundMgr())
                App()->GetSoundMgr()->ServiceSounds();
            PreLoadSound(sound);
        }
    }
}

int16_t PlaySoundsWithCues(CCorAnim* anim, int16_t interruptible, int16_t removeClick,
                           int16_t* channel, const uint16_t* sounds)
{
    using namespace platform;
    CCoreApp* app = App();
    // The list of sounds ends with 0. A leading 0xFFFF is not a sound: it says that the cues of
    // the first sound cover the whole list, timed by one clock. Otherwise each sound brings its
    // own cues and restarts the clock. The result is 1 when playback was cut short.
    if (!app || !sounds)
        return 0;
    const bool shared = sounds[0] == 0xFFFF;
    const uint16_t* list = shared ? sounds + 1 : sounds;
    if (!interruptible)
        StartWatchCursor();
    // Everything is loaded before the first sound starts, so no loading falls between two sounds
    // and delays the cues.
    for (const uint16_t* s = list; *s; ++s)
        PreLoadSound(static_cast<int16_t>(*s));
    // Gives sound that is still active a bounded time to end. The loop body is empty because Turn
    // does the work.
    for (CModalLoop loaded(0, kWaitLimitMs); IsSoundActive(-1) && loaded.Turn();) {
    }
    // Clears events queued during the loading, so an old click does not end the playback at once.
    FlushEvents(0xFFFF);

    EventQueue* queue = GetEventQueue();
    bool interrupted = false;
    std::vector<Cue> cues;
    size_t nextCue = 0;
    uint32_t cueClock = 0;
    for (const uint16_t* s = list; *s && !interrupted; ++s) {
        const auto id = static_cast<int16_t>(*s);
        if (!shared || s == list) {
            cues = ReadCues(id);
            nextCue = 0;
            cueClock = TickCount();
        }
        // A channel of 0 skips the wait loop below, so playback goes on with the next sound.
        const int16_t ch = PlayConsecutiveSound(id, 0, 0);
        if (channel)
            *channel = ch;
        // A sound that never ends on a broken device must not hold the
        // program: the wait is bounded by the sound's own length.
        CModalLoop loop(CModalLoop::kStepAnimations | CModalLoop::kModuleIdle,
                        GetSoundDuration(id) + kWaitLimitMs);
        while (ch != 0 && IsSoundActive(ch) && !loop.TimedOut()) {
            Message m;
            // A click counts only when interruptible is set. Without removeClick it stays in the
            // queue for the module to handle.
            if (queue && interruptible &&
                queue->Peek(m, kAnyWindow, WM_LBUTTONDOWN, WM_LBUTTONDOWN,
                            removeClick ? PM_REMOVE : PM_NOREMOVE)) {
                DumpSounds();
                interrupted = true;
                break;
            }
            if (queue) {
                bool message = false;
                // Closing or a change of focus ends the playback even when clicks may not. Only
                // the first kind found is handled in a turn.
                for (uint32_t kind : {WM_CLOSE, WM_SETFOCUS, WM_KILLFOCUS, WM_ACTIVATEAPP}) {
                    if (!queue->Peek(m, kAnyWindow, kind, kind, PM_NOREMOVE))
                        continue;
                    message = true;
                    // A close is left for the outer run loop: handling it here
                    // would free what the module is still using.
                    if (kind != WM_CLOSE && queue->Peek(m, kAnyWindow, kind, kind, PM_REMOVE))
                        queue->Dispatch(m);
                    break;
                }
                if (message) {
                    interrupted = true;
                    break;
                }
            }
            // At most one cue is issued per turn, so late ones catch up over the next turns. The
            // signed difference stays right when the tick counter wraps: now 5 against a due time
            // of 0xFFFFFFFE gives 7, which is due.
            if (nextCue < cues.size() &&
                static_cast<int32_t>(TickCount() - (cueClock + cues[nextCue].tick)) >= 0) {
                AnimAddSetSprite(anim, cues[nextCue].sprite);
                ++nextCue;
            }
            loop.Turn();
        }
        const bool last = s[1] == 0;
        // With shared cues the animation runs on across the sounds and is settled once, at the end
        // of the list or on an interruption. With separate cues it is settled after each sound.
        if (!shared || last || interrupted) {
            StopAnim(anim);
            if (!shared && interrupted && !last) {
                // Cut short before the last sound, the animation should still end on the picture
                // the full sequence ends with, so the cues of the last sound in the list replace
                // the current ones.
                const uint16_t* end = s;
                while (end[1])
                    ++end;
                cues = ReadCues(static_cast<int16_t>(*end));
            }
            if (!cues.empty())
                AnimAddSetSprite(anim, cues.back().sprite);
            // The sprite change above is only an appended instruction; waiting lets it run before
            // the next sound or the return.
            WaitAnimDone(anim);
        }
    }
    if (!interruptible)
        StopWatchCursor();
    return interrupted ? 1 : 0;
}
