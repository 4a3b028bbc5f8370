/*
 * Draws the four models that the box can switch: traffic lights, a seven-segment display, a house
 * and a pelican crossing. Each window reads its state from the logic through a const reference and
 * paints the whole scene anew in paintEvent(), from back to front, in twips. Sync() updates the
 * real controls in the windows that have such state, and the main window calls it before asking
 * for a repaint. User actions leave as signals, and the main window hands them to the logic.
 */
#include "ui/model_windows.h"

#include "ui/pictures.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace nidora {

namespace {

const QColor kRed(255, 59, 48);
const QColor kAmber(255, 176, 0);
const QColor kGreen(52, 199, 89);
const QColor kWindowLit(255, 214, 74);
const QColor kWindowDark(52, 66, 100);

QFont CaptionFont(QFont font)
{
    font.setBold(true);
    return font;
}

void Sky(QPainter& p, const QRectF& r)
{
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0.0, QColor(120, 190, 250));
    sky.setColorAt(1.0, QColor(205, 235, 255));
    p.fillRect(r, sky);
}

// The strip under a scene that carries the captions, with a line along its top edge.
void Panel(QPainter& p, const QRectF& r)
{
    p.fillRect(r, QColor(250, 246, 232));
    p.setPen(QPen(QColor(200, 190, 160), 30));
    p.drawLine(r.topLeft(), r.topRight());
}

} // namespace

// Qt::Window makes this a separate window although it has an owner; the owner still deletes it.
// The size is fixed because scene and controls use absolute positions.
ModelWindow::ModelWindow(const Form1Logic& logic, ModelKind kind, const QString& caption,
                         int widthTwips, int heightTwips, QWidget* owner)
    : QWidget(owner, Qt::Window), m_logic(logic), m_kind(kind)
{
    setWindowTitle(caption);
    setFixedSize(Px(widthTwips), Px(heightTwips));
}

// Refuses the close and hides the window instead, so the main window can show the same object
// again. It is hidden before the signal goes out, so the sync that follows finds it invisible and
// skips the repaint.
void ModelWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
    emit closedByUser(m_kind);
}

// The label is a child widget lying over the painted scene. Its place is given in the same twips
// as the painting, so captions and drawing line up.
QLabel* ModelWindow::AddLabel(const QString& text, int left, int top, int width, int height,
                              Qt::Alignment align)
{
    auto* label = new QLabel(text, this);
    label->setFont(CaptionFont(label->font()));
    label->setAlignment(align);
    PlaceTwips(label, left, top, width, height);
    return label;
}

// Traffic lights ----------------------------------------------------------

Form2::Form2(const Form1Logic& logic, QWidget* owner)
    : ModelWindow(logic, ModelKind::Traffic, "Traffic Lights Model", 4200, 5100, owner)
{
    // Each caption is centred on its lamp: the first lamp spans 450 to 1450 with its middle at
    // 950, and the caption spans 750 to 1150. The other two follow in steps of 1150.
    AddLabel("Channel 1", 2100, 750, 1900, 400);
    AddLabel("Channel 2", 2100, 1900, 1900, 400);
    AddLabel("Channel 3", 2100, 3050, 1900, 400);
}

void Form2::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    UseTwips(p);
    Sky(p, QRectF(0, 0, 4200, 5100));
    p.fillRect(QRectF(0, 4700, 4200, 400), QColor(110, 190, 90));
    // The pole starts at 3900, where the lamp box ends, and runs 100 twips into the grass, which
    // begins at 4700.
    p.fillRect(QRectF(1140, 3900, 220, 900), QColor(90, 90, 100));
    p.setPen(QPen(QColor(255, 200, 0), 60));
    p.setBrush(QColor(43, 43, 53));
    p.drawRoundedRect(QRectF(600, 300, 1300, 3600), 260, 260);
    const Form2Logic& m = m_logic.Traffic();
    DrawLamp(p, QRectF(750, 450, 1000, 1000), kRed, m.redOn);      // RedRovar
    DrawLamp(p, QRectF(750, 1600, 1000, 1000), kAmber, m.amberOn); // AmberRovar
    DrawLamp(p, QRectF(750, 2750, 1000, 1000), kGreen, m.greenOn); // GreenRovar
}

// Seven-segment display -------------------------------------------------

Form3::Form3(const Form1Logic& logic, QWidget* owner)
    : ModelWindow(logic, ModelKind::Segment, "7-Segment LED Model", 4800, 5100, owner)
{
    const char* weights[4] = {"8", "4", "2", "1"};
    // Uses the same left edge and step as the lamps in paintEvent(), so each weight stands above
    // its lamp. The last one starts at 720 + 3 * 960 = 3600.
    for (int i = 0; i < 4; ++i)
        AddLabel(weights[i], 720 + i * 960, 3420, 540, 330, Qt::AlignCenter);
    AddLabel("Binary", 240, 4500, 4320, 400, Qt::AlignCenter);
}

void Form3::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    UseTwips(p);
    p.fillRect(QRectF(0, 0, 4800, 5100), QColor(236, 240, 250));
    const Form3Logic& m = m_logic.Segment();
    // Segments: the display showing image seg0 to seg15.
    p.setPen(QPen(QColor(120, 120, 140), 45));
    p.setBrush(QColor(20, 16, 18));
    p.drawRoundedRect(QRectF(1200, 240, 2400, 3000), 200, 200);
    // The number is turned into a set of segments first; the drawing function only gets that
    // pattern.
    DrawSevenSegment(p, QRectF(1620, 540, 1560, 2400), SegmentPattern(m.image));
    for (int i = 0; i < 4; ++i) // LED8, LED4, LED2, LED1
        DrawLamp(p, QRectF(720 + i * 960, 3780, 540, 540), kRed, m.lampOn[static_cast<size_t>(i)]);
}

// House -----------------------------------------------------------------

Form4::Form4(const Form1Logic& logic, QWidget* owner)
    : ModelWindow(logic, ModelKind::House, "3D House Model", kHouseWidth, kHouseHeight, owner)
{
    AddLabel("Channel 1: Downstairs Lights", 240, 4950, 5500, 300);
    AddLabel("Channel 2: Upstairs Lights", 240, 5280, 5500, 300);
    AddLabel("Channel 3: Door bell", 240, 5610, 5500, 300);
    Check1 = new QCheckBox(this);
    Check1->setObjectName("Check1");
    PlaceTwips(Check1, 240, 5925, 330, 330);
    Label4 = AddLabel("Channel 4: Visitor", 600, 5940, 5100, 300);
    Label4->setObjectName("Label4");
    // clicked comes only from the user, not from setChecked(), so Sync() cannot set this off.
    connect(Check1, &QCheckBox::clicked, this, &Form4::checkClicked);
    // Needs Check1 and Label4, so it comes after both have been made.
    Sync();
}

void Form4::Sync()
{
    const Form4Logic& m = m_logic.House();
    Label4->setEnabled(m.visitorEnabled);
    // A click has already flipped the box before the logic hears of it. The logic's answer counts,
    // so the tick is put right here if the two differ.
    if (Check1->isChecked() != m.visitorEnabled) {
        QSignalBlocker block(Check1);
        Check1->setChecked(m.visitorEnabled);
    }
}

void Form4::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    UseTwips(p);
    const Form4Logic& m = m_logic.House();
    Sky(p, QRectF(0, 0, kHouseWidth, 4800));
    // The grass comes before the path, which covers 4420 to 4670. This leaves 130 twips of grass
    // in front of it.
    p.fillRect(QRectF(0, 4500, kHouseWidth, 300), QColor(110, 190, 90));
    p.fillRect(QRectF(0, 4420, kHouseWidth, 250), QColor(200, 190, 170)); // the path

    // Walls and roof.
    p.setPen(QPen(QColor(150, 90, 60), 40));
    p.setBrush(QColor(240, 200, 150));
    p.drawRect(QRectF(1200, 1500, 3600, 3000));
    p.setBrush(QColor(200, 60, 50));
    QPolygonF roof;
    roof << QPointF(900, 1560) << QPointF(3000, 360) << QPointF(5100, 1560);
    p.drawPolygon(roof);
    // The chimney's foot at 1200 lies below the roof's slope, which is at about 874 on its left
    // side and 1063 on its right, so no sky shows between them.
    p.fillRect(QRectF(3900, 600, 330, 600), QColor(150, 70, 60));

    // Draws a pane in the lit or dark colour with a cross of bars through its middle. The three
    // upstairs panes share one flag and the two downstairs panes another.
    auto window = [&](const QRectF& r, bool lit) {
        p.setPen(QPen(QColor(90, 60, 40), 50));
        p.setBrush(lit ? kWindowLit : kWindowDark);
        p.drawRect(r);
        p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
        p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    };
    window(QRectF(1500, 1900, 800, 700), m.upLit);   // up1
    window(QRectF(2600, 1900, 800, 700), m.upLit);   // up2
    window(QRectF(3700, 1900, 800, 700), m.upLit);   // up3
    window(QRectF(1500, 3300, 800, 700), m.downLit); // down1
    window(QRectF(3700, 3300, 800, 700), m.downLit); // down2

    // door: a lit fanlight and porch lamp when the downstairs lights are on.
    p.setPen(QPen(QColor(90, 50, 30), 40));
    p.setBrush(m.downLit ? QColor(60, 150, 220) : QColor(90, 60, 40));
    p.drawRect(QRectF(2650, 3150, 700, 1350));
    p.setBrush(m.downLit ? kWindowLit : kWindowDark);
    p.drawRect(QRectF(2750, 3250, 500, 250));
    p.setBrush(QColor(255, 210, 60));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(3180, 3900, 90, 90));
    DrawLamp(p, QRectF(2900, 2950, 200, 200), kWindowLit, m.downLit);

    // Drawn after the house, so the visitor passes in front of it. The last argument is a
    // whole-number division and changes once in 100 twips: 1250 gives 12.
    if (m.personVisible) // Person
        DrawPerson(p, QRectF(m.personLeft, kVisitorTop, kPersonWidth, kPersonHeight),
                   QColor(120, 70, 200), m.personLeft / 100);

    // Painted last, so it covers whatever reached below 4800.
    Panel(p, QRectF(0, 4800, kHouseWidth, kHouseHeight - 4800));
}

// Pelican crossing ------------------------------------------------------

namespace {

constexpr int kSceneHeight = 4800;

// The road follows the car's way: down to the right at 15 in 50.
double RoadTop(double x)
{
    return 0.3 * x + 2148;
}

// Runs parallel to RoadTop(), 750 twips lower at each x: 2898 at 0 and 3198 at 1000.
double RoadBottom(double x)
{
    return 0.3 * x + 2898;
}

// Each corner is given as a height above ground(x) at its own x, so the whole car tilts with the
// road. With left and top at 0, the ground is at 330 for x = 0 and at 630 for x = 1000.
void DrawCar(QPainter& p, int left, int top)
{
    // The wheels stand on a line that falls with the road.
    auto ground = [&](double x) { return top + 330 + 0.3 * (x - left); };
    double l = left, r = left + kCarWidth;
    QPolygonF body;
    body << QPointF(l + 40, ground(l + 40) - 90) << QPointF(l + 60, ground(l + 60) - 300)
         << QPointF(r - 40, ground(r - 40) - 360) << QPointF(r, ground(r) - 120)
         << QPointF(r - 30, ground(r - 30) - 80);
    QPolygonF cabin;
    cabin << QPointF(l + 480, ground(l + 480) - 300) << QPointF(l + 700, ground(l + 700) - 560)
          << QPointF(l + 1250, ground(l + 1250) - 560) << QPointF(l + 1450, ground(l + 1450) - 320);
    p.setPen(QPen(QColor(15, 60, 140), 35));
    p.setBrush(QColor(170, 215, 250));
    // The cabin comes first, so the body drawn over it hides its lower edge.
    p.drawPolygon(cabin);
    p.setBrush(QColor(30, 136, 229));
    p.drawPolygon(body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 240, 140)); // headlamp at the front, the left
    p.drawEllipse(QPointF(l + 110, ground(l + 110) - 220), 55, 55);
    for (double x : {l + 380, r - 380}) {
        p.setBrush(QColor(30, 30, 30));
        // The centre is 70 above the ground line and the radius is 135, so the wheel reaches 65
        // below it.
        p.drawEllipse(QPointF(x, ground(x) - 70), 135, 135);
        p.setBrush(QColor(180, 180, 190));
        p.drawEllipse(QPointF(x, ground(x) - 70), 55, 55);
    }
}

// Draws one signal with a single figure, either walking in green or standing in red. Body and head
// are shared; only the colour, legs and arm depend on the state.
void DrawSignalMan(QPainter& p, const QRectF& r, bool green)
{
    p.setPen(QPen(QColor(20, 20, 20), 30));
    p.setBrush(QColor(30, 30, 36));
    p.drawRoundedRect(r, 60, 60);
    QColor c = green ? QColor(60, 230, 90) : QColor(255, 60, 50);
    // The figure's room inside the box. For the box of 390 by 600 at 1650 used below, it is 170
    // wide and runs from 1730 to 2180, with the hip at 1730 + 0.62 * 450 = 2009.
    QRectF fig = r.adjusted(110, 80, -110, -70);
    p.setPen(QPen(c, 45, Qt::SolidLine, Qt::RoundCap));
    double cx = fig.center().x();
    double hip = fig.top() + fig.height() * 0.62;
    if (green) {
        p.drawLine(QPointF(cx, hip), QPointF(cx - 70, fig.bottom()));
        p.drawLine(QPointF(cx, hip), QPointF(cx + 70, fig.bottom()));
        p.drawLine(QPointF(cx, fig.top() + 140), QPointF(cx + 80, hip - 30));
    } else {
        p.drawLine(QPointF(cx - 25, hip), QPointF(cx - 25, fig.bottom()));
        p.drawLine(QPointF(cx + 25, hip), QPointF(cx + 25, fig.bottom()));
    }
    p.drawLine(QPointF(cx, fig.top() + 120), QPointF(cx, hip));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(cx, fig.top() + 55), 55, 55);
}

} // namespace

Form5::Form5(const Form1Logic& logic, QWidget* owner)
    : ModelWindow(logic, ModelKind::Pelican, "Pelican Crossing Model", kPelicanWidth,
                  kPelicanHeight, owner)
{
    AddLabel("Channel 1: Red Lights", 240, 4920, 4300, 300);
    AddLabel("Channel 2: Amber Lights", 240, 5250, 4300, 300);
    AddLabel("Channel 3: Green Lights", 240, 5580, 4300, 300);
    AddLabel("Channel 4: Red/Green Man", 240, 5910, 4300, 300);
    Command1 = new QPushButton("RESET", this);
    Command1->setObjectName("Command1");
    PlaceTwips(Command1, 4800, 5370, 1500, 480);
    // Passed on as a signal, because this window holds only a const view of the logic and cannot
    // reset it itself.
    connect(Command1, &QPushButton::clicked, this, &Form5::resetClicked);
    Sync();
}

void Form5::Sync()
{
    Command1->setEnabled(m_logic.Pelican().resetEnabled);
}

void Form5::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    UseTwips(p);
    const Form5Logic& m = m_logic.Pelican();
    // Keeps the car and the walker inside the scene when they pass its edge. The matching
    // restore() lifts the clip, without which the panel below could not be painted.
    p.save();
    p.setClipRect(QRectF(0, 0, kPelicanWidth, kSceneHeight));
    p.fillRect(QRectF(0, 0, kPelicanWidth, kSceneHeight), QColor(120, 200, 100));

    const double w = kPelicanWidth;
    QPolygonF pavement;
    // Reaches 220 twips beyond the road on both sides. The road is painted over it, which leaves a
    // strip of pavement along each edge.
    pavement << QPointF(0, RoadTop(0) - 220) << QPointF(w, RoadTop(w) - 220)
             << QPointF(w, RoadBottom(w) + 220) << QPointF(0, RoadBottom(0) + 220);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(205, 205, 200));
    p.drawPolygon(pavement);
    QPolygonF road;
    road << QPointF(0, RoadTop(0)) << QPointF(w, RoadTop(w)) << QPointF(w, RoadBottom(w))
         << QPointF(0, RoadBottom(0));
    p.setBrush(QColor(75, 75, 85));
    p.drawPolygon(road);

    // Zebra stripes where the pedestrian's way crosses the road.
    p.save();
    QPainterPath roadPath;
    roadPath.addPolygon(road);
    // The stripes are upright rectangles, taller than they need to be, and the clip cuts them to
    // the sloping road edges. Intersecting keeps the scene's clip in force as well.
    p.setClipPath(roadPath, Qt::IntersectClip);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(245, 245, 245));
    // Gives ten stripes, from x = 960 to 2760, each 100 wide with a gap of 100. Their middle rises
    // from 3183 to 3003 along the walker's way.
    for (double x = 960; x <= 2800; x += 200) {
        double y = 3279 - 0.1 * x; // the pedestrian's feet
        p.drawRect(QRectF(x - 50, y - 200, 100, 400));
    }
    p.setPen(QPen(QColor(245, 245, 245), 60));
    // A line across the road, just right of the last stripe, which ends at 2810.
    p.drawLine(QPointF(2880, RoadTop(2880)), QPointF(2880, RoadBottom(2880)));
    // Drops the road clip only, so that the car and the walker can stand out above the road's
    // edge.
    p.restore();

    // car1 at the back, person1 before it, then the pole and its signals.
    DrawCar(p, m.carLeft, m.carTop);
    DrawPerson(p, QRectF(m.personLeft, m.personTop, kPersonWidth, kPersonHeight),
               QColor(255, 130, 30), m.personLeft / 100);

    p.fillRect(QRectF(3420, 500, 90, 2620), QColor(60, 60, 66)); // pole1
    p.setPen(QPen(QColor(255, 200, 0), 30));
    p.setBrush(QColor(35, 35, 42));
    // The two lamp boxes stand 30 twips either side of the pole, which spans 3420 to 3510. Both
    // show the same three flags, so they cannot disagree.
    p.drawRoundedRect(QRectF(3060, 520, 330, 960), 70, 70);
    p.drawRoundedRect(QRectF(3540, 520, 330, 960), 70, 70);
    DrawLamp(p, QRectF(3120, 580, 210, 210), kRed, m.redShown);      // red1
    DrawLamp(p, QRectF(3120, 895, 210, 210), kAmber, m.amberShown);  // amber1
    DrawLamp(p, QRectF(3120, 1210, 210, 210), kGreen, m.greenShown); // green1
    DrawLamp(p, QRectF(3600, 580, 210, 210), kRed, m.redShown);      // red2
    DrawLamp(p, QRectF(3600, 895, 210, 210), kAmber, m.amberShown);  // amber2
    DrawLamp(p, QRectF(3600, 1210, 210, 210), kGreen, m.greenShown); // green2
    // Any value but 0 shows the green man. The box is centred on the pole at 3465 and hides the
    // part behind it.
    DrawSignalMan(p, QRectF(3270, 1650, 390, 600), m.greenMan != 0); // greenred
    p.restore();

    Panel(p, QRectF(0, kSceneHeight, kPelicanWidth, kPelicanHeight - kSceneHeight));
}

} // namespace nidora
