/*
 * Ties a framework item to one engine animation, turning changes of picture, place and visibility
 * into instructions for the animation's script. The members m_Position and m_nPictureId take their
 * new values at once, so they can run ahead of what the engine shows until the script catches up.
 * Notices that depend on a move are therefore queued behind it while the script runs and handled
 * directly when it is idle. Memory sprites are held by a use count, and the last holder has to see
 * to their disposal.
 */
#include "framework/EAnimation.h"

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScanApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/DrawingHelpers.h"
#include "framework/EGraphicText.h"
#include "framework/EResources.h"
#include "framework/ModalTurn.h"
#include "framework/PictureList.h"
#include "framework/SpriteGlue.h"

namespace {

constexpr uint16_t kScriptEnd = 0xFFFF;
constexpr int16_t kDissolveSteps = 5;
constexpr int16_t kDissolveDelay = 3;
constexpr int16_t kIrisSteps = 10;
constexpr uint32_t kIrisInterval = 5;

// The picture is dropped when this holder was its last user.
bool ReleaseLast(int16_t picture)
{
    // This gives up the holder's use as well as testing it, so it may be called just once for each
    // use acquired. Pictures that are not memory sprites are never released.
    return IsMemorySprite(picture) && ReleasePicture(picture) < 1;
}

} // namespace

EAnimation::EAnimation(EDirector* owner, CPoint16 position, int16_t layer, int16_t pictureId,
                       int16_t share, int16_t visible)
    : EVisualItem(owner, visible), m_nPictureId(pictureId), m_Position(position),
      m_Blinker(owner, this), m_Iris(owner, this)
{
    // Acquiring comes first because it may give back another id, and the animation must be made
    // with the id that is held.
    if (IsMemorySprite(m_nPictureId))
        m_nPictureId = AcquirePicture(m_nPictureId, share);
    // A hidden item starts on kNoPicture, while m_nPictureId keeps the real picture for a later
    // Show.
    m_pSprite = NewAnim(position.x, position.y, visible ? m_nPictureId : kNoPicture);
    SetAnimLayer(m_pSprite, reinterpret_cast<intptr_t>(this));
    SetLayer(layer);
}

EAnimation::~EAnimation()
{
    m_Blinker.Stop();
    m_Iris.Stop();
    // Cuts the engine's link back to this object, set in the constructor, before the object goes
    // away.
    SetAnimLayer(m_pSprite, 0);
    // The engine forgets the animation without repainting where it was.
    InvalidateAnim(m_pSprite);
    DisposeAnim(m_pSprite);
    m_pSprite = nullptr;
    // Comes after the animation is disposed of, so that the sprite is not freed while the
    // animation still refers to it.
    if (ReleaseLast(m_nPictureId))
        DisposeSprite(m_nPictureId);
}

// --- rectangles -----------------------------------------------------------------

CRect16 EAnimation::GetWholePictureRect() const
{
    return GetSpriteRect(m_nPictureId);
}

CRect16 EAnimation::GetPictureRect() const
{
    return HasEffectRect() ? m_EffectRect : GetWholePictureRect();
}

CRect16 EAnimation::GetVisibleScreenRect() const
{
    CRect16 r = GetPictureRect().OffsetBy(m_Position);
    if (HasBounds())
        r = r.Intersect(GetBounds());
    return r;
}

void EAnimation::BoundsChanged()
{
    if (HasEffectRect()) {
        // The effect rectangle is relative to the picture, so it is shifted by the engine's
        // current position, not by m_Position, which may already hold the end of a queued move. An
        // effect of (10, 0, 50, 20) at (100, 40) clips to (110, 40, 150, 60).
        CRect16 clip = m_EffectRect.OffsetBy(CPoint16(GetAnimH(m_pSprite), GetAnimV(m_pSprite)));
        if (HasBounds())
            clip = clip.Intersect(GetBounds());
        SetAnimClipRect(m_pSprite, &clip);
    } else if (HasBounds()) {
        const CRect16 clip = GetBounds();
        SetAnimClipRect(m_pSprite, &clip);
    } else {
        SetAnimClipRect(m_pSprite, nullptr);
    }
}

void EAnimation::SetDrawOrder(EVisualItem* front)
{
    if (!front) {
        AnimBringToFront(m_pSprite);
        return;
    }
    if (auto* anim = dynamic_cast<EAnimation*>(front))
        AnimMoveBehind(m_pSprite, anim->GetSprite());
    else if (auto* text = dynamic_cast<EGraphicText*>(front))
        AnimMoveBehind(m_pSprite, text->GetSprite());
}

CPoint16 EAnimation::GetPosition()
{
    // GlideTo measures its offset from this corner of the effect rectangle.
    if (HasEffectRect())
        return m_Position + CPoint16(m_EffectRect.left, m_EffectRect.top);
    return m_Position;
}

void EAnimation::Invalidate()
{
    InvalidateModuleRect(GetVisibleScreenRect());
}

int16_t EAnimation::Update()
{
    FrameworkWaitWhile([this] { return GetAnimStatus(m_pSprite) == 0; }, kFrameworkWaitTicks);
    return GetAnimStatus(m_pSprite);
}

void EAnimation::Enable()
{
    SetAnimClickable(m_pSprite, 1);
    EVisualItem::Enable();
}

void EAnimation::Disable()
{
    SetAnimClickable(m_pSprite, 0);
    EVisualItem::Disable();
}

int16_t EAnimation::HitTest(CPoint16 point, int16_t tolerant)
{
    // The mask test knows nothing of bounds or effect rectangle, so this check keeps hidden parts
    // from being hit. It also stops the tolerant search from accepting points outside the visible
    // rectangle.
    if (!IsVisible() || !GetVisibleScreenRect().Contains(point))
        return 0;
    return MaskHitTest(point.x, point.y, m_nPictureId, m_Position.x, m_Position.y, tolerant != 0)
               ? 1
               : 0;
}

int16_t EAnimation::AddScanItem(CPoint16 highlightOffset, int16_t index)
{
    if (!IsVisible() || !IsEnabled())
        return -1;
    return AddScanAnim(-1, m_pSprite, highlightOffset.x, highlightOffset.y, index, 1);
}

void EAnimation::Notify(int32_t value)
{
    switch (value) {
    case kNotifyEffectChanged:
        BoundsChanged();
        break;
    case kNotifyMoved:
        // Without an effect rectangle the clip is just the bounds, which do not travel with the
        // picture.
        if (HasEffectRect())
            BoundsChanged();
        break;
    case kNotifyInvalidate:
        Invalidate();
        break;
    default:
        EVisualItem::Notify(value);
        break;
    }
}

// --- the script -------------------------------------------------------------------

void EAnimation::AddInstruction(int16_t code, int32_t argument)
{
    // The move goes in before its notice, so in a running script BoundsChanged is called once the
    // new position is in force.
    AnimAddInstruction(m_pSprite, code, static_cast<uint32_t>(argument));
    if (code == kAnimMoveBy || code == kAnimMoveTo)
        PostNotify(kNotifyMoved);
}

int16_t EAnimation::IsMoving() const
{
    return GetAnimStatus(m_pSprite) != 1 ? 1 : 0;
}

void EAnimation::PostNotify(int32_t code)
{
    if (IsMoving())
        AnimAddInstruction(m_pSprite, kAnimEvent, static_cast<uint32_t>(code));
    else
        Notify(code);
}

void EAnimation::SetEffectRect(const CRect16& rect, int16_t notify)
{
    m_EffectRect = rect;
    if (notify)
        PostNotify(kNotifyEffectChanged);
}

int16_t EAnimation::SetPicture(int16_t pictureId, int16_t share)
{
    const int16_t old = m_nPictureId;
    // The new picture is acquired before the old one is released: if both are the same counted
    // sprite, its count goes from 1 to 2 and back to 1 instead of dropping to 0.
    if (IsMemorySprite(pictureId))
        pictureId = AcquirePicture(pictureId, share);
    if (IsVisible()) {
        // A visible picture may still be on screen until the script gets here, so it is not
        // disposed of directly; the swap instruction is used if this was its last user, the set
        // instruction if others still hold it.
        const AnimOp op = ReleaseLast(old) ? kAnimSwapSprite : kAnimSetSprite;
        m_nPictureId = pictureId;
        AddOp(op, pictureId);
    } else {
        if (ReleaseLast(old))
            DisposeSprite(old);
        m_nPictureId = pictureId;
    }
    return pictureId;
}

void EAnimation::SetPosition(CPoint16 position)
{
    m_Position = position;
    AddOp(kAnimMoveTo, PackPoint(position));
}

void EAnimation::MoveBy(CPoint16 offset)
{
    m_Position += offset;
    AddOp(kAnimMoveBy, PackPoint(offset));
}

void EAnimation::ScriptMoveBy(CPoint16 offset)
{
    // Unlike MoveBy this leaves m_Position alone, so the two differ until further moves cancel the
    // offset or StopMotion reads the position back.
    AddOp(kAnimMoveBy, PackPoint(offset));
}

void EAnimation::GlideTo(CPoint16 target, int16_t delay, int16_t steps)
{
    GlideBy(target - GetPosition(), delay, steps);
}

void EAnimation::GlideBy(CPoint16 offset, int16_t delay, int16_t steps)
{
    if (offset == CPoint16::Zero())
        return;
    if (steps < 1)
        steps = 1;
    // Division drops the remainder: (10, -7) in 4 steps moves (2, -1) each time, (8, -4) in all,
    // and the last MoveBy below adds the missing (2, -3).
    const CPoint16 step(static_cast<int16_t>(offset.x / steps),
                        static_cast<int16_t>(offset.y / steps));
    CPoint16 moved = CPoint16::Zero();
    for (int16_t i = 0; i < steps; ++i) {
        MoveBy(step);
        Delay(static_cast<uint32_t>(delay < 0 ? 0 : delay));
        moved += step;
    }
    if (moved != offset)
        MoveBy(offset - moved);
    Update();
}

void EAnimation::RunScript(int16_t scriptId)
{
    if (scriptId == -1)
        return;
    CResourceCopy copy(kResTypeAnimScript, scriptId);
    const auto* bytes = static_cast<const uint8_t*>(copy.Data());
    if (!bytes)
        return;
    // A row is a 2-byte code and a 4-byte argument, both low byte first; an incomplete row at the
    // end is ignored.
    const uint32_t rows = copy.Size() / 6;
    uint32_t count = 0;
    uint16_t lastCode = kScriptEnd;
    for (uint32_t row = 0; row < rows; ++row) {
        const uint8_t* r = bytes + size_t(row) * 6;
        const uint16_t code = static_cast<uint16_t>(r[0] | r[1] << 8);
        if (code == kScriptEnd)
            break;
        const int32_t argument = static_cast<int32_t>(uint32_t(r[2]) | uint32_t(r[3]) << 8 |
                                                      uint32_t(r[4]) << 16 | uint32_t(r[5]) << 24);
        // Picture changes and moves go through the methods so that the members and use counts
        // follow the script; the other codes are added as they are.
        switch (static_cast<AnimOp>(code)) {
        case kAnimSetSprite:
        case kAnimSwapSprite:
            SetPicture(static_cast<int16_t>(argument & 0xFFFF), 0);
            break;
        case kAnimMoveBy:
            MoveBy(UnpackPoint(argument));
            break;
        case kAnimMoveTo:
            SetPosition(UnpackPoint(argument));
            break;
        default:
            AddInstruction(static_cast<int16_t>(code), argument);
            break;
        }
        lastCode = code;
        ++count;
    }
    if (count > 0 && lastCode == static_cast<uint16_t>(kAnimWait))
        AddOp(kAnimNop, 0);
}

void EAnimation::StopMotion()
{
    if (!IsMoving())
        return;
    ClearAnimScript(m_pSprite);
    AnimAddInstruction(m_pSprite, kAnimStopSound, 0);
    // The dropped moves were already counted in m_Position, so it is read back: a move of 100
    // stopped after 30 must leave it 30 further on, not 100.
    m_Position = CPoint16(GetAnimH(m_pSprite), GetAnimV(m_pSprite));
}

// --- show and hide ----------------------------------------------------------------

void EAnimation::Show(int16_t effect)
{
    if (effect == kEffectIris) {
        m_Blinker.Stop();
        if (!IsVisible())
            m_Iris.Open(kIrisSteps, kIrisInterval);
        return;
    }
    if (IsVisible())
        return;
    int16_t blank = -1;
    if (effect == kEffectDissolve) {
        const CRect16 whole = GetWholePictureRect();
        blank = whole.IsEmpty() ? -1 : CreateBlankSprite(whole.right, whole.bottom, 1);
    }
    EVisualItem::Show(effect);
    // An empty picture, a failed sprite or an effect other than the dissolve all end here, and the
    // picture is simply set.
    if (blank < 0) {
        AddOp(kAnimSetSprite, m_nPictureId);
        return;
    }
    FillSprite(blank, 0, false);
    AddOp(kAnimSetSprite, blank);
    Delay(0);
    DissolveCopy(m_nPictureId, blank, m_Position, kDissolveSteps, kDissolveDelay);
    AddOp(kAnimSwapSprite, m_nPictureId);
}

void EAnimation::Hide(int16_t effect)
{
    if (effect == kEffectIris) {
        m_Blinker.Stop();
        if (IsVisible())
            m_Iris.Close(kIrisSteps, kIrisInterval);
        return;
    }
    if (!IsVisible())
        return;
    int16_t copy = -1;
    if (effect == kEffectDissolve) {
        const CRect16 whole = GetWholePictureRect();
        copy = whole.IsEmpty() ? -1 : CreateBlankSprite(whole.right, whole.bottom, 1);
    }
    if (copy < 0) {
        AddOp(kAnimSetSprite, kNoPicture);
        EVisualItem::Hide(effect);
        return;
    }
    // The dissolve eats away a copy, because the picture itself may have other users and is needed
    // again by the next Show.
    CopySpriteRect(m_nPictureId, GetWholePictureRect(), copy, CPoint16::Zero(), 1, nullptr);
    AddOp(kAnimSetSprite, copy);
    Delay(0);
    DissolveOut(copy, m_Position, kDissolveSteps, kDissolveDelay);
    AddOp(kAnimSwapSprite, kNoPicture);
    EVisualItem::Hide(effect);
}
