/*
 * Draws lamps, digits, buttons, a walking figure and the icon as vector shapes sized from the
 * rectangle they are given. The shape functions hold no state, so they serve a widget's paintEvent
 * and a pixmap alike. LampPicture keeps a colour and a lit flag, and a change made through SetLook
 * reaches the screen with the next paintEvent. PictureButton leaves its look to a stored function
 * and turns left-button mouse events into paired signals. The lamp, digit and figure functions
 * restore the painter's state, while the button faces leave their pen, brush or font set.
 */
#include "ui/pictures.h"

#include <QMouseEvent>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

#include <cmath>

namespace nidora {

// kTwipsPerPixel is a double, so the division keeps its fraction and lround picks the nearest
// pixel: 100 twips give 6.67, hence 7.
int Px(int twips)
{
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

// Position and size are rounded separately, so a right edge can land a pixel off: left 22 and
// width 22 both become 1 and end at 2, while 44 twips alone round to 3.
void PlaceTwips(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

// The scale multiplies the painter's current transform, so call it once per painter or save level.
// Pen widths and font sizes are in twips afterwards too.
void UseTwips(QPainter& p)
{
    p.scale(1.0 / kTwipsPerPixel, 1.0 / kTwipsPerPixel);
}

void DrawLamp(QPainter& p, const QRectF& r, const QColor& colour, bool lit)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    double rim = r.width() * 0.08;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 48));
    p.drawEllipse(r);
    // The rim is taken from the width on all four sides, so a lamp 100 wide has a ring of 8 around
    // 84 of glass.
    QRectF glass = r.adjusted(rim, rim, -rim, -rim);
    // The gradient starts up and left of the centre, like light from above. Beyond its radius the
    // last colour carries on, which covers the far lower right edge.
    QRadialGradient shine(glass.center() - QPointF(glass.width() * 0.18, glass.height() * 0.18),
                          glass.width() * 0.7);
    if (lit) {
        shine.setColorAt(0.0, colour.lighter(170));
        shine.setColorAt(0.45, colour);
        shine.setColorAt(1.0, colour.darker(130));
    } else {
        // Darkening by 330 divides the brightness by 3.3: a full red of 255 drops to about 77,
        // with a centre of about 116, so the hue stays visible when unlit.
        QColor dim = colour.darker(330);
        shine.setColorAt(0.0, dim.lighter(150));
        shine.setColorAt(1.0, dim);
    }
    p.setBrush(shine);
    p.drawEllipse(glass);
    p.restore();
}

void DrawSevenSegment(QPainter& p, const QRectF& r, uint8_t pattern)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    double w = r.width();
    double t = w * 0.16; // segment thickness
    double gap = t * 0.15;
    // The bars' centre lines sit half a thickness inside r, so their outer edges touch it. For a
    // width of 100, t is 16 and the inset 8.
    double x0 = r.left() + t * 0.5, x1 = r.right() - t * 0.5;
    double y0 = r.top() + t * 0.5, ym = r.center().y(), y1 = r.bottom() - t * 0.5;
    // Builds a six-cornered bar around the line from a to b. Point a must be the left or upper
    // end, because gap and k are added at a and taken off at b. The 45-degree tips let bars
    // meeting at a corner run parallel with a slit between them.
    auto bar = [&](QPointF a, QPointF b, bool horizontal) {
        QPolygonF poly;
        double k = t / 2;
        if (horizontal) {
            poly << QPointF(a.x() + gap, a.y()) << QPointF(a.x() + gap + k, a.y() - k)
                 << QPointF(b.x() - gap - k, b.y() - k) << QPointF(b.x() - gap, b.y())
                 << QPointF(b.x() - gap - k, b.y() + k) << QPointF(a.x() + gap + k, a.y() + k);
        } else {
            poly << QPointF(a.x(), a.y() + gap) << QPointF(a.x() + k, a.y() + gap + k)
                 << QPointF(b.x() + k, b.y() - gap - k) << QPointF(b.x(), b.y() - gap)
                 << QPointF(b.x() - k, b.y() - gap - k) << QPointF(a.x() - k, a.y() + gap + k);
        }
        return poly;
    };
    // The order must match the pattern's bits, since the loop below tests bit i for entry i: 0x06
    // lights b and c, a 1. Bit 7 is ignored.
    const QPolygonF segments[7] = {
        bar({x0, y0}, {x1, y0}, true),  // a
        bar({x1, y0}, {x1, ym}, false), // b
        bar({x1, ym}, {x1, y1}, false), // c
        bar({x0, y1}, {x1, y1}, true),  // d
        bar({x0, ym}, {x0, y1}, false), // e
        bar({x0, y0}, {x0, ym}, false), // f
        bar({x0, ym}, {x1, ym}, true),  // g
    };
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 7; ++i) {
        bool lit = pattern & (1u << i);
        p.setBrush(lit ? QColor(255, 60, 40) : QColor(70, 20, 18));
        p.drawPolygon(segments[i]);
    }
    p.restore();
}

void DrawPerson(QPainter& p, const QRectF& r, const QColor& coat, int stride)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    double w = r.width(), h = r.height();
    double cx = r.center().x();
    double head = w * 0.55;
    QPen limb(QColor(50, 50, 80), w * 0.16, Qt::SolidLine, Qt::RoundCap);
    p.setPen(limb);
    double hip = r.top() + h * 0.62;
    double swing = (stride % 2 == 0 ? 1 : -1) * w * 0.3;
    // The round cap reaches half a pen width past the line's end, so the line stops that much
    // early and the foot rests on the bottom of r.
    p.drawLine(QPointF(cx, hip), QPointF(cx - swing, r.bottom() - limb.widthF() / 2));
    p.drawLine(QPointF(cx, hip), QPointF(cx + swing, r.bottom() - limb.widthF() / 2));
    p.setPen(Qt::NoPen);
    p.setBrush(coat);
    // Painted after the legs and before the head, so it can hide the hip joint and the head
    // overlaps its collar slightly.
    p.drawRoundedRect(QRectF(cx - w * 0.32, r.top() + head * 0.95, w * 0.64, h * 0.40), w * 0.15,
                      w * 0.15);
    p.setBrush(QColor(255, 205, 160));
    p.drawEllipse(QRectF(cx - head / 2, r.top(), head, head));
    p.restore();
}

QPixmap IconPixmap(int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined; without this fill the area outside the rounded
    // corners would show garbage.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 90, 200));
    p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.18, size * 0.18);
    const QColor colours[4] = {QColor(255, 59, 48), QColor(255, 176, 0), QColor(52, 199, 89),
                               QColor(255, 230, 60)};
    double d = size * 0.34;
    // i % 2 picks the column and i / 2 the row. At size 100, lamp 2 starts at (12, 54) and ends at
    // (46, 88), leaving the same margin of 12 on the far side.
    for (int i = 0; i < 4; ++i) {
        double x = size * 0.12 + (i % 2) * size * 0.42;
        double y = size * 0.12 + (i / 2) * size * 0.42;
        DrawLamp(p, QRectF(x, y, d, d), colours[i], i != 1);
    }
    return pixmap;
}

// The painter must hold a callable, because paintEvent invokes it without a test.
PictureButton::PictureButton(Painter painter, QWidget* parent)
    : QWidget(parent), m_painter(std::move(painter))
{
    setCursor(Qt::PointingHandCursor);
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_painter(p, QRectF(rect()).adjusted(1, 1, -1, -1));
}

void PictureButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_down = true;
    emit pressed();
}

// Qt sends the release to the widget that took the press, even if the cursor has left it, so each
// pressed() can be matched by released(). m_down drops releases that had no press here.
void PictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_down)
        return;
    m_down = false;
    emit released();
}

LampPicture::LampPicture(QWidget* parent) : QWidget(parent)
{
}

void LampPicture::SetLook(const QColor& colour, bool lit)
{
    // Skipping an unchanged look avoids needless repaints when the same state is set again and
    // again.
    if (colour == m_colour && lit == m_lit)
        return;
    m_colour = colour;
    m_lit = lit;
    update();
}

void LampPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawLamp(p, QRectF(rect()).adjusted(1, 1, -1, -1), m_colour, m_lit);
}

namespace {

void ButtonFace(QPainter& p, const QRectF& r, const QColor& colour)
{
    QLinearGradient face(r.topLeft(), r.bottomLeft());
    face.setColorAt(0.0, colour.lighter(135));
    face.setColorAt(1.0, colour.darker(120));
    p.setPen(QPen(colour.darker(170), 2));
    p.setBrush(face);
    p.drawRoundedRect(r, r.width() * 0.2, r.height() * 0.2);
}

} // namespace

void DrawChannelButton(QPainter& p, const QRectF& r, int channel)
{
    ButtonFace(p, r, QColor(40, 110, 230));
    QFont font = p.font();
    font.setBold(true);
    // A pixel size ties the digit to the button and not to the screen's resolution: a height of 40
    // gives 22.
    font.setPixelSize(static_cast<int>(r.height() * 0.55));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, QString::number(channel));
}

void DrawRecordButton(QPainter& p, const QRectF& r)
{
    ButtonFace(p, r, QColor(235, 235, 240));
    double d = r.width() * 0.5;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(225, 40, 40));
    p.drawEllipse(QRectF(r.center().x() - d / 2, r.center().y() - d / 2, d, d));
}

void DrawGoButton(QPainter& p, const QRectF& r)
{
    ButtonFace(p, r, QColor(235, 235, 240));
    double s = r.width() * 0.26;
    // The triangle's centre of mass lies 0.3 s left of c, so moving c right by 0.2 s makes it look
    // centred.
    QPointF c = r.center() + QPointF(s * 0.2, 0);
    QPolygonF play;
    play << QPointF(c.x() - s, c.y() - s * 1.1) << QPointF(c.x() + s * 1.1, c.y())
         << QPointF(c.x() - s, c.y() + s * 1.1);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 170, 70));
    p.drawPolygon(play);
}

} // namespace nidora
