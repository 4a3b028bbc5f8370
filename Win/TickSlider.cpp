/*
 * Draws a slider and turns mouse and key input into a value between m_min and m_max. Two positions
 * are kept: m_value in units, and m_thumbPos in pixels from the groove's start. The setters and
 * keys change the value and let UpdateThumb derive the pixels; a drag moves only the pixels, and
 * the release converts them back to a value. Reports to the parent go through Send, and the
 * setters send none.
 */
#include "Win/TickSlider.h"

#include "engine/runtime/Printing.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace {

constexpr int kThumbW = 9;
constexpr int kThumbH = 16;

// Three thumbs: raised, pressed (sunken) and raised with a focus mark.
QImage MakeThumbs()
{
    // One strip holds all three pictures; paintEvent cuts out the one it needs by index, so the
    // order here must match the choice there.
    QImage image(kThumbW * 3, kThumbH, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    QPainter p(&image);
    for (int i = 0; i < 3; ++i) {
        const int x = i * kThumbW;
        // The pressed picture swaps the light and dark edges, which makes it look sunken.
        const QColor light = i == 1 ? QColor(128, 128, 128) : Qt::white;
        const QColor dark = i == 1 ? Qt::white : Qt::black;
        p.setPen(light);
        p.drawLine(x, 0, x + kThumbW - 2, 0);
        p.drawLine(x, 0, x, kThumbH - 2);
        p.setPen(dark);
        p.drawLine(x + kThumbW - 1, 0, x + kThumbW - 1, kThumbH - 1);
        p.drawLine(x, kThumbH - 1, x + kThumbW - 1, kThumbH - 1);
        if (i == 2) {
            p.setPen(Qt::black);
            // Column 4 is the middle of the 9 pixel thumb.
            p.drawLine(x + 4, 3, x + 4, kThumbH - 4);
        }
    }
    return image;
}

} // namespace

CTickSlider::CTickSlider(QWidget* parent) : QWidget(parent), m_thumbs(MakeThumbs())
{
    setFocusPolicy(Qt::StrongFocus);
}

// Reversed limits are put in order, and the value is pulled inside them: with a value of 0, a
// range given as 50, 10 becomes 10 to 50 and the value 10.
void CTickSlider::SetRange(int32_t min, int32_t max)
{
    m_min = std::min(min, max);
    m_max = std::max(min, max);
    m_value = std::clamp(m_value, m_min, m_max);
    UpdateThumb();
}

void CTickSlider::SetValue(int32_t value)
{
    m_value = std::clamp(value, m_min, m_max);
    UpdateThumb();
}

void CTickSlider::SetScale(int32_t scale)
{
    m_scale = scale;
    UpdateThumb();
}

// The thumb's travel in pixels: a range of 0 to 100 at scale 250 gives 250. A scale of zero or
// less gives no travel.
int32_t CTickSlider::GrooveLength() const
{
    return m_scale > 0 ? MulDiv(m_max - m_min, m_scale, 100) : 0;
}

// Must follow each change of value, range or scale, since painting and hit tests read m_thumbPos
// and not the value. With a minimum of 10, a value of 50 and scale 250, the thumb stands at 100.
void CTickSlider::UpdateThumb()
{
    m_thumbPos = m_scale > 0 ? MulDiv(m_value - m_min, m_scale, 100) : 0;
    update();
}

std::vector<int> CTickSlider::TickXs() const
{
    std::vector<int> xs;
    if (m_scale <= 0 || m_tickStep <= 0)
        return xs;
    // Counts in 64 bits, so that adding the step near the top of a wide range cannot overflow. The
    // 4 added to each position lines the tick up with the middle of the thumb.
    for (int64_t v = 0; v <= int64_t{m_max} - m_min; v += m_tickStep)
        xs.push_back(m_originX + 4 + MulDiv(static_cast<int32_t>(v), m_scale, 100));
    return xs;
}

std::vector<int32_t> CTickSlider::Labels() const
{
    std::vector<int32_t> labels;
    if (m_scale <= 0 || m_tickStep <= 0)
        return labels;
    // Must step just as TickXs does, because paintEvent pairs the two lists by index. Labels count
    // steps, not units: 0 to 100 with step 10 gives 0 to 10.
    for (int64_t v = 0; v <= int64_t{m_max} - m_min; v += m_tickStep)
        labels.push_back(static_cast<int32_t>((m_min + v) / m_tickStep));
    return labels;
}

void CTickSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    const QColor face = pal.color(QPalette::Button);
    const QColor shadow = pal.color(QPalette::Dark);
    const QColor highlight = pal.color(QPalette::Light);
    const bool enabled = isEnabled();
    const int x0 = m_originX;
    const int y0 = m_originY;
    const int len = GrooveLength();

    p.fillRect(rect(), face);
    p.setPen(shadow);
    // An outline drawn with a one pixel pen covers one pixel more than the size given, hence the 1
    // taken off to stay inside the widget.
    p.drawRect(0, 0, width() - 1, height() - 1);
    if (m_win95) {
        p.setPen(highlight);
        p.drawRect(1, 1, width() - 3, height() - 3);
    }
    // Joins the points in turn with one colour; the pointer to the previous point stays valid
    // because the list outlives the call.
    auto line = [&p](const QColor& c, std::initializer_list<QPoint> pts) {
        p.setPen(c);
        const QPoint* prev = nullptr;
        for (const QPoint& pt : pts) {
            if (prev)
                p.drawLine(*prev, pt);
            prev = &pt;
        }
    };
    const QColor groove = enabled ? QColor(Qt::black) : shadow;
    line(groove, {{x0 + 4, y0 + 9}, {x0 + 4, y0 + 3}, {x0 + 5 + len, y0 + 3}});
    line(groove, {{x0 + 5, y0 + 8}, {x0 + 5, y0 + 4}, {x0 + 4 + len, y0 + 4}});
    if (enabled)
        line(shadow, {{x0 + 6, y0 + 7}, {x0 + 6, y0 + 5}, {x0 + 3 + len, y0 + 5}});
    line(enabled ? shadow : highlight,
         {{x0 + 4, y0 + 10}, {x0 + 4 + len, y0 + 10}, {x0 + 4 + len, y0 + 3}});
    if (enabled)
        line(highlight, {{x0 + 5, y0 + 9}, {x0 + 3 + len, y0 + 9}, {x0 + 3 + len, y0 + 4}});

    const std::vector<int> xs = TickXs();
    const std::vector<int32_t> labels = Labels();
    for (size_t i = 0; i < xs.size(); ++i) {
        const int px = xs[i];
        p.setPen(enabled ? QColor(Qt::black) : shadow);
        p.drawLine(px, y0 + 15, px, y0 + 21);
        p.setPen(enabled ? shadow : highlight);
        p.drawLine(px + 1, y0 + 15, px + 1, y0 + 21);
        if (m_win95 && enabled) {
            p.setPen(highlight);
            p.drawLine(px + 2, y0 + 15, px + 2, y0 + 21);
        }
        if (m_showLabels) {
            p.setPen(
                pal.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
            const QString text = QString::number(labels[i]);
            const int w = p.fontMetrics().horizontalAdvance(text);
            // The text is centred on its tick, and the ascent is added because drawText takes the
            // baseline, not the top.
            p.drawText(px - w / 2, y0 + 22 + p.fontMetrics().ascent(), text);
        }
    }
    // A drag wins over the focus: the press that starts it also takes the focus, and the thumb
    // must look pressed.
    const int image = m_dragging ? 1 : hasFocus() ? 2 : 0;
    p.drawImage(QPoint(x0 + m_thumbPos, y0), m_thumbs, QRect(image * kThumbW, 0, kThumbW, kThumbH));
}

void CTickSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    const int lx = at.x() - m_originX;
    const int ly = at.y() - m_originY;
    if (lx >= m_thumbPos && lx <= m_thumbPos + kThumbW && ly >= 0 && ly < 17) {
        m_dragging = true;
        // Remembers where in the thumb it was grabbed, so it doesn't jump to the pointer on the
        // first move.
        m_dragOffset = lx - m_thumbPos;
        m_grabY = ly;
        update();
        return;
    }
    if (ly >= 0 && ly < 29) {
        if (lx < m_thumbPos && m_value > m_min)
            --m_value;
        else if (lx > m_thumbPos && m_value < m_max)
            ++m_value;
        UpdateThumb();
    }
}

void CTickSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    const int lx = static_cast<int>(event->position().x()) - m_originX;
    // Only the picture moves during the drag; Value() keeps the old value until the release.
    m_thumbPos = std::clamp(lx - m_dragOffset, 0, GrooveLength());
    update();
}

void CTickSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_dragging)
        return;
    m_dragging = false;
    if (m_scale > 0) {
        // The inverse of UpdateThumb: with a minimum of 10 and scale 200, a thumb dropped at 50 is
        // 25 units along, so the value is 35. The scale test above avoids a division by zero.
        const int32_t units = MulDiv(m_thumbPos, 100, m_scale);
        m_value = std::clamp(m_min + units, m_min, m_max);
    }
    // Snaps the thumb to the exact place of the whole unit chosen.
    UpdateThumb();
    if (m_notify)
        Send(kSliderValueMessage, m_value);
}

void CTickSlider::focusInEvent(QFocusEvent*)
{
    update();
    // Sent whatever m_notify says; that flag holds back value messages only.
    Send(kSliderFocusMessage, 0);
}

void CTickSlider::focusOutEvent(QFocusEvent*)
{
    update();
}

void CTickSlider::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool left = event->key() == Qt::Key_Left;
        // At the end of the range the key is used up without a message, as nothing changed.
        if (left ? m_value == m_min : m_value == m_max)
            return;
        m_value += left ? -1 : 1;
        UpdateThumb();
        if (m_notify)
            Send(kSliderValueMessage, m_value);
        return;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The value stays as it is, and the parent isn't told which of the two keys it was.
        Send(kSliderArrowKeyMessage, 0);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CTickSlider::Send(unsigned message, intptr_t wParam)
{
    if (m_parent)
        m_parent(message, wParam);
}
