#pragma once

// A horizontal slider drawn by the program: a sunken groove, ticks with
// optional numbers below, and a 9 x 16 thumb. The thumb is dragged, moved a
// unit by a click beside it or by the arrow keys; the parent hears of value
// changes, the focus and the up and down keys through its handler.

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>

enum : unsigned {
    kSliderArrowKeyMessage = 1550,
    kSliderFocusMessage = 1551,
    kSliderValueMessage = 1552,
};

class CTickSlider : public QWidget
{
public:
    // (message, wParam): what the slider sends its parent.
    using ParentHandler = std::function<void(unsigned, intptr_t)>;

    explicit CTickSlider(QWidget* parent = nullptr);

    void SetRange(int32_t min, int32_t max);
    void SetValue(int32_t value);
    // Pixels per 100 units of value.
    void SetScale(int32_t scale);
    void SetTickStep(int32_t step)
    {
        m_tickStep = step;
        update();
    }
    void SetShowLabels(bool show)
    {
        m_showLabels = show;
        update();
    }
    void SetNotify(bool notify) { m_notify = notify; }
    void SetOrigin(int x, int y)
    {
        m_originX = x;
        m_originY = y;
        update();
    }
    void SetWin95Look(bool on)
    {
        m_win95 = on;
        update();
    }
    void SetParentHandler(ParentHandler handler) { m_parent = std::move(handler); }

    int32_t Value() const { return m_value; }
    int32_t ThumbPos() const { return m_thumbPos; }
    int32_t GrooveLength() const;
    // The numbers written under the ticks, left to right.
    std::vector<int32_t> Labels() const;
    // Where the ticks stand, in widget pixels.
    std::vector<int> TickXs() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Send(unsigned message, intptr_t wParam);
    void UpdateThumb();

    int32_t m_min = 0;
    int32_t m_max = 100;
    int32_t m_value = 0;
    int32_t m_scale = 100;
    int32_t m_thumbPos = 0;
    int32_t m_dragOffset = 0;
    int32_t m_grabY = 0;
    int32_t m_tickStep = 10;
    bool m_showLabels = false;
    bool m_notify = true;
    bool m_win95 = true;
    bool m_dragging = false;
    int m_originX = 0;
    int m_originY = 0;
    QImage m_thumbs; // normal, pressed and focused thumbs side by side
    ParentHandler m_parent;
};
