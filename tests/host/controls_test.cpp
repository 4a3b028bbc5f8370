// The class library's controls as Qt widgets, driven with synthetic input:
// the paired lists, the slider and the filtering edit line.

#include "Win/CharFilterEdit.h"
#include "Win/TickSlider.h"
#include "Win/TransferListBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

#include <utility>
#include <vector>

namespace {

// The first call builds the application and later calls return the same one, so each test and
// fixture may call this without caring which runs first.
QApplication& App()
{
    // Qt keeps references to argc and argv for as long as the application lives, so all three are
    // static rather than locals of the first call.
    static int argc = 1;
    static char name[] = "controls_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt cannot take its application apart at exit.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// `at` is in the target's own coordinates and may lie outside it, since the event skips hit
// testing. `held` is the state after the event: a press includes its own button, while a release
// of the last button passes Qt::NoButton.
void Mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
           Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held,
                  Qt::NoModifier);
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and the caller can check the effect on the next line.
    QApplication::sendEvent(target, &e);
}

// Sends the press alone, straight to the target, so the widget needs no focus. Keys that type
// nothing leave `text` empty.
void Key(QWidget* target, int key, const QString& text = {})
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &e);
}

// Made before any widget of the fixtures that derive from it.
struct WithApp
{
    // A base is constructed before the members of the derived struct, and a QWidget member needs
    // an application to exist already.
    WithApp() { App(); }
};

// --- paired lists ---------------------------------------------------------

struct Pair : WithApp
{
    Pair()
    {
        App();
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(&left);
        layout->addWidget(&right);
        window.resize(400, 200);
        left.SetPartner(&right);
        right.SetPartner(&left);
        // Showing the window lays out both lists, which gives them the real geometry that RowPoint
        // and the mouse tests measure.
        window.show();
    }
    static std::vector<std::pair<QString, uint32_t>> Items(const CTransferListBox& box)
    {
        std::vector<std::pair<QString, uint32_t>> out;
        for (int i = 0; i < box.count(); ++i)
            out.emplace_back(box.item(i)->text(), box.ItemData(i));
        return out;
    }
    // The point is in viewport coordinates, so events that use it must go to box.viewport(), not
    // to the box.
    QPoint RowPoint(CTransferListBox& box, int row)
    {
        return box.visualItemRect(box.item(row)).center();
    }
    // Must stay declared before the lists. The layout makes them children of the window, and
    // members are destroyed in reverse order, so the lists detach themselves first; otherwise the
    // window would delete members it does not own.
    QWidget window;
    CTransferListBox left;
    CTransferListBox right;
};

TEST(TransferListBox, ItemsMoveWithTheirTextAndData)
{
    Pair p;
    p.left.AddItem("red", 1);
    p.left.AddItem("", 2);
    p.left.AddItem("blue", 3);
    EXPECT_EQ(p.left.MoveItem(0), 1);
    // With "red" gone, row 0 is now the item with the empty text.
    EXPECT_EQ(p.left.MoveItem(0), 0); // an empty text never moves
    EXPECT_EQ(p.left.MoveItem(7), 0);
    using Items = std::vector<std::pair<QString, uint32_t>>;
    EXPECT_EQ(Pair::Items(p.right), (Items{{"red", 1}}));
    EXPECT_EQ(Pair::Items(p.left), (Items{{"", 2}, {"blue", 3}}));

    CTransferListBox alone;
    alone.AddItem("x", 9);
    // Without a partner there is nowhere to move to, so the count is 0.
    EXPECT_EQ(alone.MoveItem(0), 0);
}

TEST(TransferListBox, TheSelectionMovesLastToFirstKeepingItsOrder)
{
    Pair p;
    for (uint32_t i = 0; i < 5; ++i)
        p.left.AddItem(QString("item %1").arg(i), i);
    p.right.AddItem("old", 99);
    p.right.item(0)->setSelected(true);
    p.left.item(1)->setSelected(true);
    p.left.item(3)->setSelected(true);
    p.left.MoveSelected();
    using Items = std::vector<std::pair<QString, uint32_t>>;
    // Row 3 goes first and is appended after "old", then row 1 follows, so the moved items arrive
    // in reverse. Taking the higher row first leaves the lower index valid.
    EXPECT_EQ(Pair::Items(p.right), (Items{{"old", 99}, {"item 3", 3}, {"item 1", 1}}));
    EXPECT_EQ(p.left.count(), 3);
    // The earlier selection of "old" is cleared too, and the moved items arrive unselected.
    EXPECT_TRUE(p.right.selectedItems().isEmpty());
}

TEST(TransferListBox, DoubleClicksMoveOneItemOrAll)
{
    Pair p;
    for (uint32_t i = 0; i < 3; ++i)
        p.left.AddItem(QString::number(i), i);
    // Kept as a fixed point: once "1" has moved, "2" slides up into the same place.
    const QPoint second = p.RowPoint(p.left, 1);
    Mouse(p.left.viewport(), QEvent::MouseButtonDblClick, second, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(p.right.count(), 1);
    EXPECT_EQ(p.right.item(0)->text(), "1");

    // An empty line below the items moves nothing.
    Mouse(p.left.viewport(), QEvent::MouseButtonDblClick,
          QPoint(5, p.left.viewport()->height() - 2), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(p.left.count(), 2);

    // The right button moves everything left, here "0" and "2", not just the row under the
    // pointer.
    Mouse(p.left.viewport(), QEvent::MouseButtonDblClick, second, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(p.left.count(), 0);
    EXPECT_EQ(p.right.count(), 3);
    Mouse(p.left.viewport(), QEvent::MouseButtonDblClick, second, Qt::RightButton,
          Qt::RightButton); // nothing left: nothing happens
    EXPECT_EQ(p.right.count(), 3);
}

TEST(TransferListBox, ADragReleasedOverThePartnerMovesTheSelection)
{
    Pair p;
    for (uint32_t i = 0; i < 3; ++i)
        p.left.AddItem(QString::number(i), i);
    p.left.item(0)->setSelected(true);
    p.left.item(2)->setSelected(true);
    // Released outside the partner: nothing moves.
    const QPoint outside(p.left.viewport()->width() / 2, p.left.viewport()->height() - 2);
    Mouse(p.left.viewport(), QEvent::MouseButtonRelease, outside, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(p.right.count(), 0);

    // Selected again so that this half does not depend on what the first release did to the
    // selection.
    p.left.item(0)->setSelected(true);
    p.left.item(2)->setSelected(true);
    // The source list keeps receiving the mouse while the button is down, so the partner's centre
    // is expressed in the source viewport's coordinates, outside its own area.
    const QPoint overPartner =
        p.left.viewport()->mapFromGlobal(p.right.mapToGlobal(p.right.rect().center()));
    Mouse(p.left.viewport(), QEvent::MouseMove, overPartner, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(p.left.selectedItems().size(), 2); // dragging over the partner keeps the selection
    Mouse(p.left.viewport(), QEvent::MouseButtonRelease, overPartner, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(p.right.count(), 2);
    EXPECT_EQ(p.left.count(), 1);
    EXPECT_TRUE(p.left.selectedItems().isEmpty());
}

// --- slider -----------------------------------------------------------------

struct Slider : WithApp
{
    Slider()
    {
        App();
        slider.resize(200, 40);
        // The handler captures `this`, so the fixture must not be copied or moved. It records
        // messages in the order they were sent.
        slider.SetParentHandler([this](unsigned m, intptr_t w) { sent.emplace_back(m, w); });
    }
    CTickSlider slider;
    std::vector<std::pair<unsigned, intptr_t>> sent;
};

TEST(TickSlider, GeometryTicksAndLabels)
{
    Slider s;
    s.slider.SetRange(0, 10);
    s.slider.SetScale(200);
    s.slider.SetTickStep(5);
    // The scale is in hundredths of a pixel per unit: 10 units at 200 make 20 pixels, and value 3
    // puts the thumb at 6.
    EXPECT_EQ(s.slider.GrooveLength(), 20);
    s.slider.SetValue(3);
    EXPECT_EQ(s.slider.ThumbPos(), 6);
    // Ticks for 0, 5 and 10 lie 5 * 2 = 10 pixels apart, starting 4 pixels in.
    EXPECT_EQ(s.slider.TickXs(), (std::vector<int>{4, 14, 24}));

    s.slider.SetRange(10, 30);
    s.slider.SetScale(100);
    // A label is the value divided by the tick step: 10, 15, 20, 25 and 30 over 5 give 2 to 6.
    EXPECT_EQ(s.slider.Labels(), (std::vector<int32_t>{2, 3, 4, 5, 6}));

    // A step or scale of zero draws no ticks instead of looping for ever.
    s.slider.SetTickStep(0);
    EXPECT_TRUE(s.slider.Labels().empty());
    s.slider.SetTickStep(5);
    s.slider.SetScale(0);
    EXPECT_TRUE(s.slider.TickXs().empty());
    EXPECT_EQ(s.slider.ThumbPos(), 0);
    s.slider.grab(); // paints
}

TEST(TickSlider, ArrowKeysChangeTheValueWithinTheRangeAndTellTheParent)
{
    Slider s;
    s.slider.SetRange(0, 2);
    s.slider.SetScale(100);
    using Sent = std::vector<std::pair<unsigned, intptr_t>>;
    Key(&s.slider, Qt::Key_Left);
    EXPECT_TRUE(s.sent.empty()); // at the minimum: nothing
    Key(&s.slider, Qt::Key_Right);
    Key(&s.slider, Qt::Key_Right);
    Key(&s.slider, Qt::Key_Right);
    Key(&s.slider, Qt::Key_Up);
    Key(&s.slider, Qt::Key_Down);
    // Three Rights send only 1 and 2, because the third is already at the maximum. Up and Down
    // send their own message and leave the value alone.
    EXPECT_EQ(s.sent, (Sent{{kSliderValueMessage, 1},
                            {kSliderValueMessage, 2},
                            {kSliderArrowKeyMessage, 0},
                            {kSliderArrowKeyMessage, 0}}));
    s.sent.clear();
    s.slider.SetNotify(false);
    Key(&s.slider, Qt::Key_Left);
    // Without notification the key still steps the value, from 2 to 1.
    EXPECT_EQ(s.slider.Value(), 1);
    EXPECT_TRUE(s.sent.empty());
}

TEST(TickSlider, ClicksBesideTheThumbStepAndDragsSnapToWholeUnits)
{
    Slider s;
    s.slider.SetRange(0, 10);
    s.slider.SetScale(300); // 3 pixels a unit
    s.slider.SetValue(5);
    QWidget* w = &s.slider;
    // The thumb is at 5 * 3 = 15, so x 2 lies to its left. The value drops by one unit, however
    // far away the click is.
    Mouse(w, QEvent::MouseButtonPress, QPoint(2, 5), Qt::LeftButton, Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, QPoint(2, 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(s.slider.Value(), 4);
    Mouse(w, QEvent::MouseButtonPress, QPoint(40, 5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(s.slider.Value(), 5);
    // The slider is 40 pixels high, so its last row is y 39.
    Mouse(w, QEvent::MouseButtonPress, QPoint(40, 40), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(s.slider.Value(), 5); // below the slider
    EXPECT_TRUE(s.sent.empty() || s.sent.front().first == kSliderFocusMessage);
    s.sent.clear();

    // Grab the thumb at its left edge (x 15) and let go 4 pixels on: a unit
    // and a third, so the thumb snaps back to one unit on.
    Mouse(w, QEvent::MouseButtonPress, QPoint(15, 5), Qt::LeftButton, Qt::LeftButton);
    Mouse(w, QEvent::MouseMove, QPoint(19, 5), Qt::NoButton, Qt::LeftButton);
    // During the drag the thumb follows the pointer freely, between units; it snaps only on
    // release, when 19 / 3 rounds to 6 and the thumb goes to 18.
    EXPECT_EQ(s.slider.ThumbPos(), 19);
    Mouse(w, QEvent::MouseButtonRelease, QPoint(19, 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(s.slider.Value(), 6);
    EXPECT_EQ(s.slider.ThumbPos(), 18);
    using Sent = std::vector<std::pair<unsigned, intptr_t>>;
    // The whole drag sends one value message, on release; neither the press nor the move reports
    // anything.
    EXPECT_EQ(s.sent, (Sent{{kSliderValueMessage, 6}}));

    // A drag past the end stops at the end of the groove.
    Mouse(w, QEvent::MouseButtonPress, QPoint(18, 5), Qt::LeftButton, Qt::LeftButton);
    // The groove is 30 pixels long, so x 190 is far past its end though still inside the widget.
    Mouse(w, QEvent::MouseMove, QPoint(190, 5), Qt::NoButton, Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, QPoint(190, 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(s.slider.Value(), 10);
}

// --- filtering edit line ----------------------------------------------------

TEST(CharFilterEdit, OnlyTheFiltersCharactersAreTyped)
{
    App();
    CCharFilterEdit edit;
    struct Case
    {
        int key;
        QString text;
    };
    const Case typed[] = {
        {Qt::Key_A, "a"},     {Qt::Key_Colon, ":"},    {Qt::Key_1, "1"},
        {Qt::Key_Space, " "}, {Qt::Key_Slash, "/"},    {Qt::Key_Minus, "-"},
        {Qt::Key_Tab, "\t"},  {Qt::Key_Return, "\r"},  {Qt::Key_E, QString::fromUtf8("é")},
        {Qt::Key_C, "\x03"},  {Qt::Key_Question, "?"}, {Qt::Key_At, "@"},
        {Qt::Key_B, "B"},     {Qt::Key_Dollar, "$"},   {Qt::Key_Apostrophe, "'"},
    };
    for (const Case& c : typed)
        Key(&edit, c.key, c.text);
    // Letters keep their case, and the space, minus, question mark and apostrophe pass. The colon,
    // slash, at sign, dollar, accented letter and control characters are dropped.
    EXPECT_EQ(edit.text(), "a1 -?B'");
    // Backspace carries a control character as its text, yet must still edit the line.
    Key(&edit, Qt::Key_Backspace, "\b");
    EXPECT_EQ(edit.text(), "a1 -?B");
    Key(&edit, Qt::Key_Home);
    Key(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), "1 -?B"); // keys that type nothing still work
}

// Inside a dialog, Enter presses the default button and Escape cancels, and
// neither leaves anything in the line.
TEST(CharFilterEdit, EnterAndEscapeReachTheDialog)
{
    App();
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QDialog dialog;
        // The dialog owns the edit line and the button as its children and deletes them at the end
        // of each round.
        auto* edit = new CCharFilterEdit(&dialog);
        auto* ok = new QPushButton("OK", &dialog);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        auto* layout = new QHBoxLayout(&dialog);
        layout->addWidget(edit);
        layout->addWidget(ok);
        dialog.show();
        edit->setFocus();
        Key(edit, Qt::Key_A, "a");
        Key(edit, key, key == Qt::Key_Escape ? "\x1b" : "\r");
        EXPECT_EQ(dialog.result(), key == Qt::Key_Escape ? QDialog::Rejected : QDialog::Accepted)
            << key;
        // Rejected is also the result of a dialog that has not finished, so for Escape this check
        // is what proves that it closed.
        EXPECT_FALSE(dialog.isVisible()) << key;
        EXPECT_EQ(edit->text(), "a");
    }
}

} // namespace
