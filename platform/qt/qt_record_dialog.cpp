/*
 * Builds the sound recording dialog: three picture buttons, a level bar, Save and Cancel. The
 * dialog decides nothing itself: a click, Escape or the close button becomes a WM_COMMAND in the
 * program's event queue, and the engine answers through the RecordDialogWindow calls that enable
 * buttons, show the level or hide the window. Positions are given in dialog units and converted to
 * pixels; the bar is placed from the picture buttons, so they must be positioned first.
 */
#include "platform/qt/qt_record_dialog.h"

#include "platform/pictures.h"
#include "platform/strings.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <array>

namespace platform {

namespace {

// Dialog units of the template's 8-point font, in pixels.
constexpr int DuX(int du)
{
    return du * 3 / 2;
}
constexpr int DuY(int du)
{
    return du * 13 / 8;
}

QString Text(const std::string& s)
{
    return QString::fromStdString(Cp1252ToUtf8(s));
}

// An unknown picture gives a null image, which callers must test for.
QImage PictureImage(unsigned id)
{
    const ProgramPicture* p = FindProgramPicture(id);
    if (!p)
        return {};
    QImage image(p->width, p->height, QImage::Format_RGB32);
    for (int y = 0; y < p->height; ++y)
        for (int x = 0; x < p->width; ++x)
            image.setPixel(x, y, 0xFF000000u | p->pixels[static_cast<size_t>(y * p->width + x)]);
    return image;
}

// A button drawn from its up, down and disabled pictures, sized to them.
class PictureButton final : public QAbstractButton
{
public:
    PictureButton(QWidget* parent, unsigned firstPicture) : QAbstractButton(parent)
    {
        // Three consecutive picture numbers: up, down, disabled.
        for (unsigned i = 0; i < 3; ++i)
            m_faces[i] = PictureImage(firstPicture + i);
        if (!m_faces[0].isNull())
            resize(m_faces[0].size());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Disabled is tested first, so a button switched off while held down shows its disabled
        // face. A missing face is painted plain grey.
        const QImage& face = !isEnabled() ? m_faces[2] : isDown() ? m_faces[1] : m_faces[0];
        if (face.isNull())
            painter.fillRect(rect(), QColor(192, 192, 192));
        else
            painter.drawImage(rect(), face);
    }

private:
    std::array<QImage, 3> m_faces;
};

// The sunken level bar: grey with its left part in the bar colour.
class LevelBar final : public QWidget
{
public:
    using QWidget::QWidget;
    // Only stores the value and requests a repaint; drawing happens later, in paintEvent.
    void SetFilled(int pixels)
    {
        m_filled = pixels;
        update();
    }
    // The level that fills the bar completely, and the same limit paintEvent applies.
    int InnerWidth() const { return width() - 3; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int w = width();
        const int h = height();
        p.setPen(QColor(128, 128, 128));
        p.drawLine(0, 0, w - 1, 0);
        p.drawLine(0, 1, w - 2, 1);
        p.drawLine(0, 0, 0, h - 1);
        p.drawLine(1, 0, 1, h - 2);
        // The white edges come after the dark ones and win at the corners they share.
        p.setPen(Qt::white);
        p.drawLine(0, h - 1, w - 1, h - 1);
        p.drawLine(1, h - 2, w - 1, h - 2);
        p.drawLine(w - 1, 0, w - 1, h - 1);
        p.drawLine(w - 2, 1, w - 2, h - 1);
        p.fillRect(2, 2, w - 3, h - 3, QColor(192, 192, 192));
        // Painted over the grey and capped: in a bar 250 pixels wide a level of 300 is drawn as
        // 247.
        p.fillRect(2, 2, std::min(m_filled, w - 3), h - 3, QColor(0, 0, 255));
    }

private:
    int m_filled = 0;
};

class QtRecordDialog final : public QDialog, public RecordDialogWindow
{
public:
    explicit QtRecordDialog(QWidget* parent) : QDialog(parent)
    {
        // Blocks input to the other windows, but Show uses show and not exec, so the caller is not
        // held up.
        setModal(true);
        setFixedSize(DuX(181), DuY(120));
        QFont font("MS Sans Serif");
        font.setPointSize(8);
        setFont(font);

        m_save = new QPushButton("Save", this);
        m_save->setGeometry(DuX(27), DuY(96), DuX(62), DuY(18));
        m_save->setDefault(true);
        m_cancel = new QPushButton("Cancel", this);
        m_cancel->setGeometry(DuX(97), DuY(96), DuX(62), DuY(18));
        m_record = new PictureButton(this, kRecordPictures);
        // Each button takes three pictures, hence the steps of 3: Record has 24590 to 24592, Stop
        // starts at 24593 and Play at 24596.
        m_stop = new PictureButton(this, kRecordPictures + 3);
        m_play = new PictureButton(this, kRecordPictures + 6);
        m_record->move(DuX(8), DuY(34));
        m_stop->move(DuX(66), DuY(34));
        m_play->move(DuX(124), DuY(34));
        m_title = new QLabel("Dialog Title Text", this);
        m_title->setAlignment(Qt::AlignCenter);
        m_title->setGeometry(DuX(8), DuY(8), DuX(164), DuY(16));
        QFont big = m_title->font();
        big.setPixelSize(24);
        m_title->setFont(big);
        m_bar = new LevelBar(this);
        PlaceBar();

        Connect(m_save, kRecordSaveId);
        Connect(m_cancel, kRecordCancelId);
        Connect(m_record, kRecordRecordId);
        Connect(m_stop, kRecordStopId);
        Connect(m_play, kRecordPlayId);
    }

    // An empty title removes the label and closes the gap: the buttons move 5 pixels left and up
    // by the label's height of 26, so their top goes from 55 to 29. The bar is then placed again
    // to follow them sideways; its top stays at 95.
    void SetTitle(const std::string& title) override
    {
        if (!title.empty()) {
            m_title->setText(Text(title));
            return;
        }
        const int up = m_title->height();
        for (QWidget* b : {m_record, m_stop, m_play})
            b->move(b->x() - 5, b->y() - up);
        delete m_title;
        m_title = nullptr;
        PlaceBar();
    }
    void SetCaption(const std::string& caption) override { setWindowTitle(Text(caption)); }
    // An id without a control is ignored.
    void Enable(int id, bool enabled) override
    {
        if (QWidget* w = Control(id))
            w->setEnabled(enabled);
    }
    // The caller scales its level to this width, and ShowLevel takes the result in pixels.
    int LevelWidth() const override { return m_bar->InnerWidth(); }
    void ShowLevel(int pixels) override { m_bar->SetFilled(pixels); }
    void Show() override { show(); }
    void Hide() override { hide(); }

protected:
    // Closing and Escape are Cancel, which the engine decides on.
    void reject() override { Post(kRecordCancelId); }
    void closeEvent(QCloseEvent* e) override
    {
        // Ignoring the event keeps Qt from closing the window by itself.
        e->ignore();
        Post(kRecordCancelId);
    }

private:
    static constexpr unsigned kRecordPictures = 24590;

    // From the Record button's left edge to the Play button's right edge.
    void PlaceBar()
    {
        const int left = m_record->x();
        const int right = m_play->x() + m_play->width();
        m_bar->setGeometry(left, 95, right - left, 20);
    }
    void Connect(QAbstractButton* button, int id)
    {
        QObject::connect(button, &QAbstractButton::clicked, this, [this, id] { Post(id); });
    }
    // The command is queued, not handled inside the click, so the engine can destroy the dialog
    // without a button handler of it still running. Without a queue the command is dropped.
    static void Post(int id)
    {
        if (EventQueue* queue = GetEventQueue())
            queue->Post(kRecordDialogWindow, WM_COMMAND, static_cast<uintptr_t>(id));
    }
    QWidget* Control(int id) const
    {
        switch (id) {
        case kRecordSaveId:
            return m_save;
        case kRecordCancelId:
            return m_cancel;
        case kRecordRecordId:
            return m_record;
        case kRecordStopId:
            return m_stop;
        case kRecordPlayId:
            return m_play;
        default:
            return nullptr;
        }
    }

    QPushButton* m_save;
    QPushButton* m_cancel;
    QAbstractButton* m_record;
    QAbstractButton* m_stop;
    QAbstractButton* m_play;
    // Null once SetTitle has removed the label.
    QLabel* m_title;
    LevelBar* m_bar;
};

} // namespace

// The dialog has no parent when there is no owner function or it returns null.
std::unique_ptr<RecordDialogWindow> QtDialogService::MakeRecordDialog()
{
    return std::make_unique<QtRecordDialog>(m_owner ? m_owner() : nullptr);
}

} // namespace platform
