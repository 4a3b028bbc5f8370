#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QWidget>

#include <functional>

namespace nidora {

constexpr double kTwipsPerPixel = 15.0;

int Px(int twips);
// Places a child widget by a rectangle given in twips.
void PlaceTwips(QWidget* widget, int left, int top, int width, int height);
// Lets the painter take twips from here on.
void UseTwips(QPainter& p);

// A round lamp: bright with a glow when lit, dim when not.
void DrawLamp(QPainter& p, const QRectF& r, const QColor& colour, bool lit);
// A seven-segment digit in r; pattern bit 0 = segment a ... bit 6 = g.
void DrawSevenSegment(QPainter& p, const QRectF& r, uint8_t pattern);
// A walking figure whose feet stand on the bottom of r.
void DrawPerson(QPainter& p, const QRectF& r, const QColor& coat, int stride);
// The box's application icon.
QPixmap IconPixmap(int size);

// A picture box that acts as a button: painted by a function, reporting the
// press and the release of the left mouse button.
class PictureButton : public QWidget
{
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter&, const QRectF&)>;
    PictureButton(Painter painter, QWidget* parent);

signals:
    void pressed();
    void released();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Painter m_painter;
    bool m_down = false;
};

// A picture that shows one lamp.
class LampPicture : public QWidget
{
    Q_OBJECT
public:
    explicit LampPicture(QWidget* parent);
    void SetLook(const QColor& colour, bool lit);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_colour = Qt::red;
    bool m_lit = false;
};

void DrawChannelButton(QPainter& p, const QRectF& r, int channel);
void DrawRecordButton(QPainter& p, const QRectF& r);
void DrawGoButton(QPainter& p, const QRectF& r);

} // namespace nidora
