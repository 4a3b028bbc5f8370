#pragma once

// The visual item that shows one picture through one engine animation.
// Everything it does to the picture is appended to the engine object's
// script, so moves, picture changes and waits queue up behind a running
// motion. The engine object's tag names this item.

#include "engine/media/AnimOps.h"
#include "engine/runtime/Geometry.h"
#include "framework/AnimIdlers.h"
#include "framework/EVisualItem.h"

#include <cstdint>

class CCorAnim;

// Codes an animation posts to itself behind its motion.
enum : int32_t {
    kNotifyEffectChanged = 1001,
    kNotifyMoved = 1002,
    kNotifyInvalidate = 1003,
};

// Show and hide effects.
enum : int16_t {
    kEffectPlain = 0,
    kEffectDissolve = 1,
    kEffectIris = 2,
};

constexpr int16_t kNoPicture = 2;

class EAnimation : public EVisualItem
{
public:
    EAnimation(EDirector* owner, CPoint16 position, int16_t layer, int16_t pictureId, int16_t share,
               int16_t visible);
    ~EAnimation() override;

    void BoundsChanged() override;
    void SetDrawOrder(EVisualItem* front) override;
    void Show(int16_t effect) override;
    void Hide(int16_t effect) override;
    // The top-left of the visible part on the screen.
    CPoint16 GetPosition() override;
    void Invalidate() override;
    int16_t Update() override;
    void Enable() override;
    void Disable() override;
    int16_t HitTest(CPoint16 point, int16_t tolerant) override;
    int16_t AddScanItem(CPoint16 highlightOffset, int16_t index) override;
    void Notify(int32_t value) override;

    virtual void AddInstruction(int16_t code, int32_t argument);
    virtual void Reserved(int32_t) {}
    virtual int16_t SetPicture(int16_t pictureId, int16_t share);
    virtual void GlideTo(CPoint16 target, int16_t delay, int16_t steps);
    virtual void GlideBy(CPoint16 offset, int16_t delay, int16_t steps);
    virtual void SetPosition(CPoint16 position);
    virtual void MoveBy(CPoint16 offset);
    virtual int16_t CanDrag() { return 1; }
    virtual int16_t MovesWithoutWaiting() { return 0; }
    virtual int16_t AcceptDrop() { return 1; }

    int16_t GetPictureId() const { return m_nPictureId; }
    CCorAnim* GetSprite() const { return m_pSprite; }
    // The position field: the picture's top-left as last set here.
    CPoint16 GetOrigin() const { return m_Position; }
    int16_t IsMoving() const;
    // Behind the running motion when there is one, else at once.
    void PostNotify(int32_t code);
    void SetEffectRect(const CRect16& rect, int16_t notify);
    const CRect16& GetEffectRect() const { return m_EffectRect; }
    bool HasEffectRect() const { return m_EffectRect != kScreenRect; }
    // The effect rectangle, else the whole picture.
    CRect16 GetPictureRect() const;
    CRect16 GetWholePictureRect() const;
    // The picture rectangle on the screen, cut by the bounds when set.
    CRect16 GetVisibleScreenRect() const;
    void RunScript(int16_t scriptId);
    void StopMotion();
    void ScriptMoveBy(CPoint16 offset);
    MBlinker& GetBlinker() { return m_Blinker; }
    MIrisOpenClose& GetIris() { return m_Iris; }

    static int32_t PackPoint(CPoint16 p)
    {
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(p.x)) |
                                    static_cast<uint32_t>(static_cast<uint16_t>(p.y)) << 16);
    }
    static CPoint16 UnpackPoint(int32_t v)
    {
        return CPoint16(static_cast<int16_t>(v & 0xFFFF),
                        static_cast<int16_t>((static_cast<uint32_t>(v) >> 16) & 0xFFFF));
    }

private:
    void AddOp(AnimOp op, int32_t argument) { AddInstruction(static_cast<int16_t>(op), argument); }

    CCorAnim* m_pSprite = nullptr;
    int16_t m_nPictureId = kNoPicture;
    CPoint16 m_Position = CPoint16::Zero();
    CRect16 m_EffectRect = kScreenRect;
    MBlinker m_Blinker;
    MIrisOpenClose m_Iris;
};

// The drag of an animation while the button is held. One drag is in
// progress at a time.
class EDragIdler
{
public:
    EDragIdler(EAnimation* item, int16_t snapBack);
    ~EDragIdler();
    EDragIdler(const EDragIdler&) = delete;
    EDragIdler& operator=(const EDragIdler&) = delete;

    // `slop` (kNoPoint: none) is how far the pointer may move before the drag
    // begins; the picture is kept inside `bounds`. Nonzero when the item was
    // dropped and accepted.
    int16_t Drag(CPoint16 slop, const CRect16& bounds);
    static EDragIdler* Current();

private:
    int16_t m_bSnapBack;
    CPoint16 m_MouseDown = CPoint16::Zero();
    EAnimation* m_pItem;
};
