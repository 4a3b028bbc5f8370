#pragma once

// Engine animations: a sprite at a screen position driven by a small
// instruction script, and the screen's list of them in drawing order.

#include "engine/media/AnimOps.h"
#include "engine/media/CResMgr.h"
#include "engine/media/SurfaceTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CDirtyRectList;
class COffScreen;
class CSprite;

// A function that a script built in code may call (opcode 10). Scripts keep
// a 32-bit handle of the registry below, never an address: a handle read
// from a resource item is not honoured at all.
using AnimCallback = void (*)();
// The handle of the function (the same function always gets the same one);
// 0 for null.
uint32_t RegisterAnimCallback(AnimCallback callback);
// The function of a handle, or null.
AnimCallback FindAnimCallback(uint32_t handle);

struct CAnimInstr
{
    int16_t opcode = -1;
    uint32_t argument = 0;
    // Set for instructions that code appended: only those may call out.
    bool fromCode = false;

    int16_t Low() const { return static_cast<int16_t>(argument & 0xFFFF); }
    int16_t High() const { return static_cast<int16_t>(argument >> 16); }
};

class CCorAnim
{
public:
    enum Status : int16_t {
        kFinished = 1,
        kRunning = 0,
        kEndless = -1,
        kWaitingForSignal = -2,
    };

    CCorAnim();
    ~CCorAnim();
    CCorAnim(const CCorAnim&) = delete;
    CCorAnim& operator=(const CCorAnim&) = delete;

    void Init(DibPoint position, int32_t spriteId);
    void Free();
    void SetSprite(int32_t spriteId);
    void SetSpriteDelete(int32_t spriteId);

    void Step(uint32_t now);

    // Appends an instruction built by code and resolves its ids.
    int32_t AddInstruction(int16_t opcode, uint32_t argument);
    int32_t AddInstruction2(int16_t opcode, int16_t low, int16_t high);
    // Appends count 6-byte records, stopping early at opcode 0xFFFF.
    void AddInstructions(const uint8_t* records, size_t count);
    // Appends the records of an 'ANI' item; they never call out.
    void LoadScript(int32_t scriptId);
    void ResolveIds(CAnimInstr& instr);
    void UnresolveIds(CAnimInstr& instr) const;

    int16_t GetStatus() const;
    void ClearScript();
    void Stop();
    void Signal(int32_t value);
    CAnimInstr* GetNextInstruction();
    CAnimInstr* GetLastInstruction();
    const std::vector<CAnimInstr>& GetScript() const { return m_script; }
    int32_t GetCounter() const { return m_counter; }
    void MarkTime();
    void SetDelay(uint32_t ticks);

    void SetColorRemap(const uint8_t* pairs);
    const uint8_t* GetRemapTable() const { return m_remap.get(); }
    void SetClipRect(const DibRect& rect);
    const DibRect& GetClipRect() const { return m_clip; }

    void Draw(COffScreen& page);
    void DrawClipped(COffScreen& page, const DibRect& rect);
    void Invalidate();
    // The sprite's rectangle on the screen (before the clip rectangle).
    DibRect GetScreenRect() const;

    bool HitTest(int x, int y, bool exact) const;
    bool HitTestRect(int left, int top, int right, int bottom) const;
    // The click test; a hit is offered to the module's AnimClicked.
    bool HitTestNear(int x, int y, bool tolerant);

    void SetPosition(DibPoint p) { m_x = p.x, m_y = p.y; }
    DibPoint GetPosition() const { return {m_x, m_y}; }
    CSprite* GetSprite() const { return m_sprite; }
    int32_t GetSpriteId() const { return m_spriteId; }
    void SetClickable(bool on) { m_clickable = on; }
    bool IsClickable() const { return m_clickable; }
    // Pointer-sized: the framework keeps the owning item here.
    void SetTag(intptr_t tag) { m_tag = tag; }
    intptr_t GetTag() const { return m_tag; }
    int16_t GetChannel() const { return m_channel; }
    // Set once the animation is taken out of its list; its memory lives on
    // until the list's walk that may still hold it has ended.
    bool IsDisposed() const { return m_disposed; }

private:
    friend class CAnimList;

    // Runs one instruction; false when it said "stop".
    bool Execute(const CAnimInstr& instr, uint32_t now);
    // Moves the counter by a jump of the instruction at `at`; a target
    // outside the script stops it.
    void Jump(int32_t at, int32_t jump);
    void ChangeSprite(int32_t spriteId, bool deleteOld);

    int32_t m_x = 0;
    int32_t m_y = 0;
    CSprite* m_sprite = nullptr;
    std::vector<CAnimInstr> m_script;
    int32_t m_counter = 0;
    uint32_t m_markTime = 0;
    uint32_t m_nextStep = 0;
    bool m_clickable = true;
    std::unique_ptr<uint8_t[]> m_remap;
    DibRect m_clip{-32767, -32767, 32767, 32767};
    intptr_t m_tag = 0;
    int16_t m_channel = 0;
    int32_t m_spriteId = 2;
    // Bumped whenever the script is replaced, so that a step notices that a
    // callback rewrote it.
    uint32_t m_generation = 0;
    bool m_disposed = false;
};

// The screen's animations; head to tail is back to front. Deleting while
// the list is stepped or drawn (from a callback) is safe: the animation
// leaves the list at once and its memory goes when the walk ends.
class CAnimList
{
public:
    CAnimList() = default;
    ~CAnimList();
    CAnimList(const CAnimList&) = delete;
    CAnimList& operator=(const CAnimList&) = delete;

    // Deletes the list, or, while it is being walked, empties it and lets
    // the walk delete it when it ends.
    static void Dispose(CAnimList* list);

    CCorAnim* NewAnim(int32_t spriteId, DibPoint position);
    void DeleteAnim(CCorAnim* anim);
    void DestroyAll();
    void StepAll();
    void StepAll(uint32_t now);
    void DrawAll(COffScreen& page, const CDirtyRectList& dirty);
    int16_t GetStatus() const;
    int16_t RunUntilDone();
    void StopAll();
    void ClearAllScripts();
    void SignalAll(int32_t value);
    bool HitTest(DibPoint p, bool tolerant);
    CCorAnim* HitTestRect(DibPoint p) const;
    int16_t IndexOf(const CCorAnim* anim) const;
    bool Contains(const CCorAnim* anim) const;

    void BringToFront(CCorAnim* anim);
    void SendToBack(CCorAnim* anim);
    void MoveBehind(CCorAnim* anim, CCorAnim* other);
    void MoveInFront(CCorAnim* anim, CCorAnim* other);
    // Takes the animation out of the drawing order without deleting it; the
    // caller puts it back with PutBack. False when it is not listed.
    bool TakeOut(CCorAnim* anim);
    // Puts an animation back into the drawing order: right after `after`
    // when that is listed, else right before `before`, else at the end.
    void PutBack(CCorAnim* anim, CCorAnim* after, CCorAnim* before);

    size_t GetCount() const { return m_anims.size(); }
    const std::vector<CCorAnim*>& Anims() const { return m_anims; }

private:
    class Walk;
    // Takes the animation out; false when it is not listed.
    bool Unlink(CCorAnim* anim);
    void Retire(CCorAnim* anim);

    std::vector<CCorAnim*> m_anims;
    std::vector<CCorAnim*> m_retired;
    int m_walking = 0;
    bool m_disposeWhenDone = false;
};
