#pragma once

// A scroll bar between a scrollable content and the user: a track, a thumb
// that can be dragged along it and two auto-repeating arrow buttons. The bar
// knows nothing of the content; a concrete bar fills in the content
// operations (at start or end, line and page moves, the thumb's place and
// the scale).

#include "framework/EAnimation.h"
#include "framework/EDirector.h"
#include "framework/EFilmStripButton.h"

#include <cstdint>

class EScrollbar;

// min(max(value, low), high); high wins when low > high.
int16_t ClampShort(int32_t low, int32_t value, int32_t high);

// The draggable thumb: a painted picture of its size that moves only within
// the track.
class EThumb : public EAnimation
{
public:
    EThumb(EScrollbar* bar, CPoint16 position, CPoint16 size, int16_t layer, uint8_t edge,
           uint8_t face, uint8_t shadow, const CRect16& limits);

    CPoint16 GetPosition() override { return m_Stored; }
    int16_t MouseDown(CPoint16 point, int16_t modifiers) override;
    // Along the bar's axis the thumb stays within the track.
    void SetPosition(CPoint16 position) override;
    void MoveBy(CPoint16 offset) override;
    int16_t AcceptDrop() override;

    void SetShown(int16_t shown);
    CPoint16 GetSize() const { return m_Size; }
    // A new picture of the size at the position, keeping the item (and any
    // drag it runs).
    void Resize(CPoint16 position, CPoint16 size);

private:
    int16_t AxisLow() const;
    int16_t AxisHigh() const;

    EScrollbar* m_pBar;
    CPoint16 m_Stored;
    CPoint16 m_Size;
    uint8_t m_nEdge;
    uint8_t m_nFace;
    uint8_t m_nShadow;
    CRect16 m_Limits;
};

// The track: a picture of the bar's size in the track colour. A press pages
// toward the pointer, and on after a delay while the button is held.
class EScrollbarAnim : public EAnimation
{
public:
    EScrollbarAnim(EScrollbar* bar, CPoint16 position, CPoint16 size, int16_t layer,
                   uint8_t colour);

    int16_t MouseDown(CPoint16 point, int16_t modifiers) override;
    void SetActive(int16_t active);
    int16_t IsBusy() const { return IsEnabled() ? 0 : 1; }

private:
    EScrollbar* m_pBar;
};

// An arrow: direction 0 is the first arrow, 1 the second.
class EArrow : public ERepeatFilmStripButton
{
public:
    EArrow(EScrollbar* bar, CPoint16 position, const EFilmStripSpec& spec, int16_t layer,
           uint32_t delay, uint32_t interval, int16_t direction);

    void Action(int16_t modifiers) override;
    void RepeatAction(int16_t modifiers) override;
    void SetEnabled(int16_t enabled);
    int16_t GetDirection() const { return m_nDirection; }

private:
    EScrollbar* m_pBar;
    int16_t m_nDirection;
};

class EScrollbar : public EDirector
{
public:
    enum : int32_t {
        kHorizontal = 0,
        kVertical = 1,
    };

    EScrollbar(EDirector* parent, int32_t orientation, int16_t layer, CPoint16 position,
               int16_t width, int16_t height, uint8_t trackColour, uint8_t edge, uint8_t face,
               uint8_t shadow, CPoint16 firstArrowPosition, const EFilmStripSpec& firstArrowSpec,
               CPoint16 secondArrowPosition, const EFilmStripSpec& secondArrowSpec,
               uint32_t repeatDelay, uint32_t repeatInterval);
    ~EScrollbar() override;

    virtual int16_t IsAtStart();
    virtual int16_t IsAtEnd();
    virtual void LineBack() = 0;
    virtual void LineForward() = 0;
    virtual void PageBack() = 0;
    virtual void PageForward() = 0;
    virtual void ScrollToThumb(int16_t thumbOffset) = 0;
    virtual int16_t GetThumbTarget() = 0;
    // Content length / window length; 1.0 when everything fits.
    virtual double GetScale() = 0;

    // Sizes and places the thumb for the scale and the content's position.
    void Relayout();
    void SetActive(int16_t active);
    void ArrowStep(int16_t direction);
    void TrackClick(CPoint16 point);
    void PageBackCommand();
    void PageForwardCommand();
    void ClickFirstArrow();
    void ClickSecondArrow();
    void MoveThumbTo(int16_t offset);
    void UpdateThumb();
    void ThumbToEnd();
    void FollowThumb();
    void SyncThumb();
    void UpdateArrows();

    int16_t GetThumbOffset() const;
    CPoint16 GetThumbSize() const;
    int16_t GetThumbLength() const;
    int16_t GetTrackLength() const;
    CPoint16 GetPosition() const { return m_Position; }
    int32_t GetOrientation() const { return m_nOrientation; }
    CRect16 GetBounds() const { return m_Rect.OffsetBy(m_Position); }
    // True for a horizontal bar: the axis is x.
    bool AxisIsX() const { return m_nOrientation == kHorizontal; }
    uint32_t GetRepeatDelay() const { return m_nRepeatDelay; }
    uint32_t GetRepeatInterval() const { return m_nRepeatInterval; }
    EThumb* GetThumb() const { return m_pThumb; }
    EScrollbarAnim* GetTrack() const { return m_pTrack; }
    EArrow* GetFirstArrow() const { return m_pFirstArrow; }
    EArrow* GetSecondArrow() const { return m_pSecondArrow; }

private:
    CPoint16 m_Position;
    CRect16 m_Rect;
    int32_t m_nOrientation;
    uint8_t m_nEdge;
    uint8_t m_nFace;
    uint8_t m_nShadow;
    CPoint16 m_FirstArrowPosition;
    CPoint16 m_SecondArrowPosition;
    EThumb* m_pThumb = nullptr;
    EScrollbarAnim* m_pTrack = nullptr;
    uint32_t m_nRepeatDelay;
    uint32_t m_nRepeatInterval;
    EArrow* m_pFirstArrow = nullptr;
    EArrow* m_pSecondArrow = nullptr;
};
