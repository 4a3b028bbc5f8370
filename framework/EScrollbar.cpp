/*
 * Turns presses, drags and commands into content moves, then puts the thumb where the content says
 * it belongs. Arrow steps, track clicks and page commands call the concrete bar's line and page
 * operations and end in SyncThumb; a dropped or placed thumb goes through FollowThumb, which
 * scrolls the content first and then syncs as well. The content's position is thus the authority
 * and the thumb mirrors it. The parts start inactive, and Relayout sizes the thumb and activates
 * them, so it has to run once the content is known and again when its length changes. Points are
 * indexed with AxisIsX(), where true picks x, so the same code serves both orientations.
 */
#include "framework/EScrollbar.h"

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/ECursorManager.h"
#include "framework/ModalTurn.h"
#include "framework/SpriteGlue.h"

#include <algorithm>
#include <cmath>

namespace {

// The thumb's picture: the edge colour with a 2-pixel edge at the top and
// left and a 2-pixel shadow at the right and bottom around the face.
int16_t PaintedThumb(CPoint16 size, uint8_t edge, uint8_t face, uint8_t shadow)
{
    if (size.x <= 0 || size.y <= 0)
        return kNoPicture;
    const int16_t sprite = CreateBlankSprite(size.x, size.y, 0);
    if (sprite < 0)
        return kNoPicture;
    // Each rectangle paints over the one before, so the order matters. For a 16 by 40 thumb the
    // edge fills everything, the shadow covers x 2 to 16 and y 2 to 40, and the face then stops at
    // x 14 and y 38, leaving the shadow visible along the right and bottom.
    PaintSpriteRect(sprite, CRect16(0, 0, size.x, size.y), edge, false);
    PaintSpriteRect(sprite, CRect16(2, 2, size.x, size.y), shadow, false);
    PaintSpriteRect(sprite, CRect16(2, 2, int16_t(size.x - 2), int16_t(size.y - 2)), face, false);
    return sprite;
}

int16_t FilledTrack(CPoint16 size, uint8_t colour)
{
    if (size.x <= 0 || size.y <= 0)
        return kNoPicture;
    const int16_t sprite = CreateBlankSprite(size.x, size.y, 0);
    if (sprite < 0)
        return kNoPicture;
    FillSprite(sprite, colour, false);
    return sprite;
}

void IdleTop()
{
    if (EDirector* top = GetTopDirector())
        top->IdleIfAllowed();
}

} // namespace

// Callers add in 32 bits and narrow here: the second clamp keeps the cast from wrapping, so 40000
// with a high of 50000 gives 32767.
int16_t ClampShort(int32_t low, int32_t value, int32_t high)
{
    const int32_t v = std::min(std::max(value, low), high);
    return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

// --- the thumb ----------------------------------------------------------------------

EThumb::EThumb(EScrollbar* bar, CPoint16 position, CPoint16 size, int16_t layer, uint8_t edge,
               uint8_t face, uint8_t shadow, const CRect16& limits)
    : EAnimation(bar, position, layer, PaintedThumb(size, edge, face, shadow), 0, 0), m_pBar(bar),
      m_Stored(position), m_Size(size), m_nEdge(edge), m_nFace(face), m_nShadow(shadow),
      m_Limits(limits)
{
}

int16_t EThumb::AxisLow() const
{
    return m_Limits.Corner(false)[m_pBar->AxisIsX()];
}

// The furthest top or left coordinate at which the whole thumb still fits. With limits from 100 to
// 300 and a thumb 50 long this is 250.
int16_t EThumb::AxisHigh() const
{
    const bool axis = m_pBar->AxisIsX();
    return static_cast<int16_t>(m_Limits.Corner(true)[axis] - m_Size[axis]);
}

// Only the bar's axis is clamped; the other coordinate is taken as given. m_Stored has to follow
// every move, because GetPosition and the offset arithmetic of the bar read it.
void EThumb::SetPosition(CPoint16 position)
{
    const bool axis = m_pBar->AxisIsX();
    position[axis] = ClampShort(AxisLow(), position[axis], AxisHigh());
    EAnimation::SetPosition(position);
    m_Stored = position;
}

// Trims the offset so that the base class and m_Stored move by the same clamped amount. With a
// thumb at 240 and a highest place of 250, an offset of 30 becomes 10.
void EThumb::MoveBy(CPoint16 offset)
{
    const bool axis = m_pBar->AxisIsX();
    const int16_t target =
        ClampShort(AxisLow(), int32_t(m_Stored[axis]) + offset[axis], AxisHigh());
    offset[axis] = static_cast<int16_t>(target - m_Stored[axis]);
    EAnimation::MoveBy(offset);
    m_Stored += offset;
}

int16_t EThumb::MouseDown(CPoint16, int16_t)
{
    EDragIdler drag(this, 1);
    drag.Drag(kNoPoint, m_Limits);
    return 1;
}

// The content scrolls to the dropped thumb, after which the thumb may shift slightly to the place
// that matches the content.
int16_t EThumb::AcceptDrop()
{
    m_pBar->FollowThumb();
    return 1;
}

void EThumb::SetShown(int16_t shown)
{
    if (shown) {
        Enable();
        Show(kEffectPlain);
    } else {
        Disable();
        Hide(kEffectPlain);
    }
}

void EThumb::Resize(CPoint16 position, CPoint16 size)
{
    if (size != m_Size) {
        m_Size = size;
        SetPicture(PaintedThumb(size, m_nEdge, m_nFace, m_nShadow), 0);
    }
    // Comes after the size is stored, since the clamp in SetPosition uses m_Size for the far
    // limit.
    SetPosition(position);
}

// --- the track ----------------------------------------------------------------------

EScrollbarAnim::EScrollbarAnim(EScrollbar* bar, CPoint16 position, CPoint16 size, int16_t layer,
                               uint8_t colour)
    : EAnimation(bar, position, layer, FilledTrack(size, colour), 0, 1), m_pBar(bar)
{
}

void EScrollbarAnim::SetActive(int16_t active)
{
    if (active)
        Enable();
    else
        Disable();
}

int16_t EScrollbarAnim::MouseDown(CPoint16 point, int16_t)
{
    EScrollbar* bar = m_pBar;
    const bool axis = bar->AxisIsX();
    const int16_t origin = bar->GetPosition()[axis];
    // The side is fixed at the press, so a held button pages in one direction even if the pointer
    // later crosses the thumb.
    const bool before = point[axis] - origin < bar->GetThumbOffset();
    auto reached = [bar, before] { return before ? bar->IsAtStart() : bar->IsAtEnd(); };
    bar->TrackClick(point);
    if (reached())
        return 1;
    // The first page has already happened; the longer delay applies once, and the later pages
    // follow at the repeat interval.
    uint32_t next = TickCount() + bar->GetRepeatDelay();
    ECursorManager* cursor = GetCursorManager();
    while (cursor->StillDown()) {
        const CPoint16 p = cursor->GetMousePosition();
        const int32_t at = p[axis] - origin;
        const int32_t thumb = bar->GetThumbOffset();
        // Paging pauses when the thumb reaches the pointer or the pointer leaves the bar, but the
        // loop runs on until release, so moving further out on the same side resumes it.
        const bool sameSide = before ? at < thumb : at >= thumb + bar->GetThumbLength();
        if (sameSide && bar->GetBounds().Contains(p) &&
            static_cast<int32_t>(TickCount() - next) >= 0) {
            bar->TrackClick(p);
            if (reached())
                break;
            next = TickCount() + bar->GetRepeatInterval();
        }
        // This loop holds control while the button is down, so the top director gets its idle time
        // from here.
        IdleTop();
        if (!FrameworkModalTurn())
            break;
        cursor = GetCursorManager();
    }
    return 1;
}

// --- the arrows ---------------------------------------------------------------------

EArrow::EArrow(EScrollbar* bar, CPoint16 position, const EFilmStripSpec& spec, int16_t layer,
               uint32_t delay, uint32_t interval, int16_t direction)
    : ERepeatFilmStripButton(bar, position, spec, layer, delay, interval), m_pBar(bar),
      m_nDirection(direction)
{
}

void EArrow::Action(int16_t)
{
    m_pBar->ArrowStep(m_nDirection);
}

void EArrow::RepeatAction(int16_t)
{
    m_pBar->ArrowStep(m_nDirection);
}

void EArrow::SetEnabled(int16_t enabled)
{
    if (enabled)
        Enable();
    else
        Disable();
}

// --- the bar ------------------------------------------------------------------------

EScrollbar::EScrollbar(EDirector* parent, int32_t orientation, int16_t layer, CPoint16 position,
                       int16_t width, int16_t height, uint8_t trackColour, uint8_t edge,
                       uint8_t face, uint8_t shadow, CPoint16 firstArrowPosition,
                       const EFilmStripSpec& firstArrowSpec, CPoint16 secondArrowPosition,
                       const EFilmStripSpec& secondArrowSpec, uint32_t repeatDelay,
                       uint32_t repeatInterval)
    : EDirector(parent), m_Position(position), m_Rect(0, 0, width, height),
      m_nOrientation(orientation == kHorizontal ? kHorizontal : kVertical), m_nEdge(edge),
      m_nFace(face), m_nShadow(shadow), m_FirstArrowPosition(firstArrowPosition),
      m_SecondArrowPosition(secondArrowPosition), m_nRepeatDelay(repeatDelay),
      m_nRepeatInterval(repeatInterval)
{
    const CPoint16 size(width, height);
    // The track joins the layer first, so the thumb lies in front of it.
    m_pTrack = new EScrollbarAnim(this, position, size, layer, trackColour);
    // The thumb starts as large as the whole bar and gets its real length in Relayout. Its limits
    // are the bar's bounds in the same coordinates as its position.
    m_pThumb = new EThumb(this, position, size, layer, edge, face, shadow, GetBounds());
    m_pFirstArrow =
        new EArrow(this, firstArrowPosition, firstArrowSpec, layer, repeatDelay, repeatInterval, 0);
    m_pSecondArrow = new EArrow(this, secondArrowPosition, secondArrowSpec, layer, repeatDelay,
                                repeatInterval, 1);
    SetActive(0);
}

EScrollbar::~EScrollbar()
{
    delete m_pThumb;
    delete m_pFirstArrow;
    delete m_pSecondArrow;
    delete m_pTrack;
}

int16_t EScrollbar::GetTrackLength() const
{
    return m_Rect.Extent(AxisIsX());
}

int16_t EScrollbar::GetThumbLength() const
{
    return m_pThumb->GetSize()[AxisIsX()];
}

int16_t EScrollbar::GetThumbOffset() const
{
    const bool axis = AxisIsX();
    return static_cast<int16_t>(m_pThumb->GetPosition()[axis] - m_Position[axis]);
}

CPoint16 EScrollbar::GetThumbSize() const
{
    return m_pThumb->GetSize();
}

// The base versions of the two end tests judge by the thumb alone; a concrete bar can override
// them to ask its content.
int16_t EScrollbar::IsAtStart()
{
    return GetThumbOffset() < 1 ? 1 : 0;
}

int16_t EScrollbar::IsAtEnd()
{
    return GetThumbOffset() + GetThumbLength() >= GetTrackLength() ? 1 : 0;
}

void EScrollbar::Relayout()
{
    const bool axis = AxisIsX();
    const int32_t track = GetTrackLength();
    double scale = GetScale();
    // A scale that is not a positive number would make the length undefined.
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1.0;
    // The thumb's share of the track equals the window's share of the content. A track of 200 with
    // scale 4 gives 50; scale 50 gives 4, which is raised to 10. On a track shorter than 10 the
    // track length wins. The INT16_MAX test comes before the cast because a very small scale could
    // give a value too large for int32_t.
    const double fitted = std::trunc(track / scale);
    const int16_t length = ClampShort(10, fitted >= INT16_MAX ? INT16_MAX : int32_t(fitted), track);
    // The target is capped so that the thumb ends inside the track: with track 200, length 50 and
    // target 170 it goes to 150. The mismatch is then caught below, where FollowThumb scrolls the
    // content back to agree.
    CPoint16 place = m_Position;
    place[axis] = ClampShort(
        INT16_MIN, int32_t(m_Position[axis]) + std::min<int32_t>(GetThumbTarget(), track - length),
        INT16_MAX);
    CPoint16 size;
    size[axis] = length;
    size[!axis] = m_Rect.Extent(!axis);
    // The thumb may be running the drag that led here: it is kept and given
    // its new size rather than replaced.
    m_pThumb->Resize(place, size);
    SetActive(1);
    if (GetThumbOffset() != GetThumbTarget())
        FollowThumb();
}

void EScrollbar::SetActive(int16_t active)
{
    if (!active) {
        m_pThumb->SetShown(0);
        m_pFirstArrow->SetEnabled(0);
        m_pSecondArrow->SetEnabled(0);
        m_pTrack->SetActive(0);
        return;
    }
    // A thumb that fills the track means there is nothing to scroll, so it is hidden and the track
    // stops taking presses. The arrows depend on the end tests instead.
    const int16_t scrolls = GetThumbLength() < GetTrackLength() ? 1 : 0;
    m_pThumb->SetShown(scrolls);
    m_pTrack->SetActive(scrolls);
    UpdateArrows();
}

void EScrollbar::ArrowStep(int16_t direction)
{
    const bool back = AxisIsX() ? direction == 1 : direction == 0;
    if (back)
        LineBack();
    else
        LineForward();
    SyncThumb();
}

void EScrollbar::TrackClick(CPoint16 point)
{
    const bool axis = AxisIsX();
    if (point[axis] - m_Position[axis] < GetThumbOffset())
        PageBack();
    else
        PageForward();
    SyncThumb();
}

// IsBusy reports a disabled track, so page commands do nothing before the bar is active or while
// everything fits.
void EScrollbar::PageBackCommand()
{
    if (m_pTrack->IsBusy() || IsAtStart())
        return;
    PageBack();
    SyncThumb();
}

void EScrollbar::PageForwardCommand()
{
    if (m_pTrack->IsBusy() || IsAtEnd())
        return;
    PageForward();
    SyncThumb();
}

void EScrollbar::ClickFirstArrow()
{
    if (m_pFirstArrow->IsDisabled())
        return;
    m_pFirstArrow->Press(1);
    m_pFirstArrow->SetUp(1);
}

void EScrollbar::ClickSecondArrow()
{
    if (m_pSecondArrow->IsDisabled())
        return;
    m_pSecondArrow->Press(1);
    m_pSecondArrow->SetUp(1);
}

// Offsets count from the start of the track. One beyond either end is accepted, as the thumb's own
// clamp stops it there before the content follows.
void EScrollbar::MoveThumbTo(int16_t offset)
{
    const bool axis = AxisIsX();
    CPoint16 p = m_pThumb->GetPosition();
    p[axis] = ClampShort(INT16_MIN, int32_t(m_Position[axis]) + offset, INT16_MAX);
    m_pThumb->SetPosition(p);
    FollowThumb();
}

void EScrollbar::UpdateThumb()
{
    MoveThumbTo(0);
}

// With a track of 200 and a thumb of 50 the offset is 150, the value at which the base IsAtEnd
// turns true.
void EScrollbar::ThumbToEnd()
{
    MoveThumbTo(static_cast<int16_t>(GetTrackLength() - GetThumbLength()));
}

void EScrollbar::FollowThumb()
{
    // A thumb where the content puts it already needs no move: the mapping
    // back from the thumb truncates and would step the content back.
    if (GetThumbOffset() != GetThumbTarget())
        ScrollToThumb(GetThumbOffset());
    SyncThumb();
}

// Moves the thumb by its distance from the content's target and never scrolls the content, so
// calling it after a content move cannot loop back. The arrows are refreshed even when the thumb
// stays put.
void EScrollbar::SyncThumb()
{
    const int32_t delta = int32_t(GetThumbTarget()) - GetThumbOffset();
    if (delta != 0) {
        CPoint16 by = CPoint16::Zero();
        by[AxisIsX()] = ClampShort(INT16_MIN, delta, INT16_MAX);
        m_pThumb->MoveBy(by);
    }
    UpdateArrows();
    Delay(0);
}

void EScrollbar::UpdateArrows()
{
    m_pFirstArrow->SetEnabled(IsAtStart() ? 0 : 1);
    m_pSecondArrow->SetEnabled(IsAtEnd() ? 0 : 1);
}
