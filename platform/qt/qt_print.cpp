/*
 * Prints indexed pictures through QPrinter, either to a system printer or to a PDF file offered as
 * one more printer. Open creates a device set up for 300 dpi; its StartDoc picks a file name, lets
 * the service ask the user, and only then starts the painter that the page and drawing calls need.
 * Between BeginRun and EndRun the service keeps the first answer and applies it to later documents
 * without asking again. Devices hold a reference to the service, which must outlive them.
 */
#include "platform/qt/qt_print.h"

#include "platform/pictures.h"
#include "platform/strings.h"

#include <algorithm>

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>

namespace platform {

namespace {

constexpr int kResolution = 300;
// The least margin on each side; at 300 dpi this is about 118 pixels.
constexpr qreal kMarginMm = 10.0;
constexpr unsigned kPrintingIcon = 24585;
constexpr const char* kSystemDriver = "CUPS";
constexpr const char* kSystemPort = "CUPS:";

PrinterName PdfPrinter()
{
    return {QtPrintService::kPdfDevice, QtPrintService::kPdfDriver, QtPrintService::kPdfPort};
}

// A name of the folder for a document: its own name, numbered when taken.
QString FreePdfPath(const QString& folder, const std::string& documentName)
{
    // The name is taken as UTF-8. Separators become underscores so the file stays in the folder:
    // "a/b" gives "a_b.pdf", and if that exists, "a_b (2).pdf", then "a_b (3).pdf".
    QString base = QString::fromStdString(documentName);
    for (QChar& c : base)
        if (c == '/' || c == '\\' || c.unicode() < 32)
            c = '_';
    if (base.isEmpty())
        base = "Picture";
    QString path = QDir(folder).filePath(base + ".pdf");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QString("%1 (%2).pdf").arg(base).arg(n));
    return path;
}

} // namespace

// What the user settled in the print dialog, or the refusal, copied out of the QPrinter because
// that one belongs to a single document's device.
struct QtPrintService::RunAnswer
{
    bool accepted = false;
    QString printerName;
    QPrinter::OutputFormat format = QPrinter::PdfFormat;
    // Used as a pattern for folder and base name when the output is not a native printer.
    QString file;
    QPageLayout layout;
    QPrinter::ColorMode colour = QPrinter::Color;
    int copies = 1;
};

// One print job. The painter is active from a successful StartDoc to EndDoc, and outside that span
// the page and drawing calls return false.
class QtPrintDevice final : public PrintDevice
{
public:
    QtPrintDevice(QtPrintService& service, const PrinterName& name, bool pdf, const uint8_t* setup)
        : m_service(service), m_printer(QPrinter::HighResolution), m_pdf(pdf)
    {
        m_printer.setResolution(kResolution);
        if (pdf)
            m_printer.setOutputFormat(QPrinter::PdfFormat);
        else
            m_printer.setPrinterName(QString::fromStdString(name.device));
        // What is printed keeps clear of the paper's edges, also where the
        // printer could print to them (a PDF file).
        const QMarginsF margins = m_printer.pageLayout().margins(QPageLayout::Millimeter);
        // The larger of the two margins wins on each side: a printer's 4 mm becomes 10 mm, while
        // 15 mm stays.
        m_printer.setPageMargins(
            QMarginsF(std::max(margins.left(), kMarginMm), std::max(margins.top(), kMarginMm),
                      std::max(margins.right(), kMarginMm), std::max(margins.bottom(), kMarginMm)),
            QPageLayout::Millimeter);
        // The setup record is optional, and from it only the orientation is used here;
        // PageOrientation::Printer keeps the printer's own.
        if (setup) {
            const PageOrientation o = ReadPrinterSetup(setup).orientation;
            if (o != PageOrientation::Printer)
                m_printer.setPageOrientation(o == PageOrientation::Landscape
                                                 ? QPageLayout::Landscape
                                                 : QPageLayout::Portrait);
        }
    }
    ~QtPrintDevice() override
    {
        // Finishes a document that was abandoned before EndDoc.
        if (m_painter.isActive())
            m_painter.end();
    }

    // Describes the area inside the margins, not the whole sheet: upright A4 with 10 mm margins
    // reports 190 by 277 mm. The values are read afresh on each call, so they follow whatever the
    // user changed in Ask.
    PrinterCaps Caps() const override
    {
        PrinterCaps caps;
        const QPageLayout layout = m_printer.pageLayout();
        const QRect pixels = layout.paintRectPixels(m_printer.resolution());
        const QRectF mm = layout.paintRect(QPageLayout::Millimeter);
        caps.horzRes = pixels.width();
        caps.vertRes = pixels.height();
        // Adding a half rounds to the nearest millimetre, where the cast alone would cut 189.6
        // down to 189.
        caps.horzSize = int(mm.width() + 0.5);
        caps.vertSize = int(mm.height() + 0.5);
        caps.logPixelsX = m_printer.resolution();
        caps.logPixelsY = m_printer.resolution();
        caps.bitsPixel = m_printer.colorMode() == QPrinter::Color ? 24 : 1;
        caps.planes = 1;
        return caps;
    }
    // Name and file are set before the question so that the dialog can show them, and the painter
    // starts last because printer, paper and file must be settled by then.
    bool StartDoc(const std::string& name) override
    {
        const std::string utf8 = Cp1252ToUtf8(name);
        m_printer.setDocName(QString::fromStdString(utf8));
        if (m_pdf) {
            const QString folder = QString::fromStdString(m_service.PdfFolder());
            if (!QDir().mkpath(folder))
                return false;
            m_printer.setOutputFileName(FreePdfPath(folder, utf8));
        }
        if (!m_service.Ask(m_printer)) {
            // Lets the caller tell a refusal from a failure, as both return false.
            m_cancelled = true;
            return false;
        }
        // The user may have chosen another printer or file.
        const bool toFile = m_printer.outputFormat() == QPrinter::PdfFormat;
        m_service.m_lastPdf = toFile ? m_printer.outputFileName().toStdString() : std::string();
        // The painter's start opens the first page.
        return m_painter.begin(&m_printer);
    }
    bool Cancelled() const override { return m_cancelled; }
    bool StartPage() override
    {
        if (!m_painter.isActive())
            return false;
        // The first call finds m_pages at 0 and uses the page that begin opened; a newPage there
        // would put out an empty sheet. Later calls do ask for a new page.
        return m_pages++ == 0 || m_printer.newPage();
    }
    // Nothing to finish here: newPage or the painter's end completes the sheet.
    bool EndPage() override { return m_painter.isActive(); }
    bool EndDoc() override { return m_painter.isActive() && m_painter.end(); }
    // Draws a part of the source picture stretched into the target rectangle. The part must lie
    // wholly inside the source, since the rows are copied without further checks, and colours must
    // hold kPaletteSize entries.
    bool DrawPicture(const IndexedPixels& pixels, int srcX, int srcY, int width, int height,
                     const PaletteEntry* colours, int left, int top, int right, int bottom) override
    {
        if (!m_painter.isActive() || !colours || width <= 0 || height <= 0 || srcX < 0 ||
            srcY < 0 || srcX + width > pixels.width || srcY + height > pixels.height)
            return false;
        QImage image(width, height, QImage::Format_Indexed8);
        if (image.isNull())
            return false;
        QList<QRgb> table(kPaletteSize);
        for (int i = 0; i < kPaletteSize; ++i)
            table[i] = qRgb(colours[i].red, colours[i].green, colours[i].blue);
        image.setColorTable(table);
        // Row by row, because the source's stride and the QImage's padded lines differ: a row 5
        // pixels wide takes 8 bytes in the image. With stride 16, srcX 2 and srcY 1 the first row
        // starts 18 bytes after top.
        for (int y = 0; y < height; ++y)
            std::copy_n(pixels.top + (srcY + y) * pixels.stride + srcX, width, image.scanLine(y));
        // Without smoothing, enlarged pixels keep hard edges and no colours outside the palette
        // appear.
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // Right and bottom are exclusive: from left 10 to right 20 is 10 pixels wide.
        m_painter.drawImage(QRect(left, top, right - left, bottom - top), image);
        return true;
    }
    bool FillBlack(int left, int top, int right, int bottom) override
    {
        if (!m_painter.isActive())
            return false;
        m_painter.fillRect(QRect(left, top, right - left, bottom - top), Qt::black);
        return true;
    }

private:
    QtPrintService& m_service;
    QPrinter m_printer;
    // Declared after m_printer so that it is destroyed first; a painter must not outlive the
    // device it paints on.
    QPainter m_painter;
    bool m_pdf;
    bool m_cancelled = false;
    int m_pages = 0;
};

QtPrintService::QtPrintService(std::string pdfFolder, bool pdfOnly, std::function<QWidget*()> owner)
    : m_pdfFolder(std::move(pdfFolder)), m_pdfOnly(pdfOnly), m_owner(std::move(owner))
{
}

// The first source that applies decides: the run's stored answer, then the function from SetAsk,
// then the print dialog. With none of them the document is printed unasked.
bool QtPrintService::Ask(QPrinter& printer)
{
    if (m_runAnswer)
        return FollowRun(printer);
    bool accepted = true;
    if (m_ask) {
        // The dialog needs an owner function and a widget application; a plain QCoreApplication
        // cannot show one.
        accepted = m_ask(printer);
    } else if (m_owner && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QPrintDialog dialog(&printer, m_owner());
        dialog.setWindowTitle("Print");
        // One page is made; choosing pages means nothing here.
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    // A refusal is stored too, so one Cancel stops the remaining documents of the run without more
    // questions.
    if (m_runDepth > 0)
        Remember(printer, accepted);
    return accepted;
}

void QtPrintService::Remember(const QPrinter& printer, bool accepted)
{
    m_runAnswer = std::make_unique<RunAnswer>();
    m_runAnswer->accepted = accepted;
    m_runAnswer->printerName = printer.printerName();
    m_runAnswer->format = printer.outputFormat();
    m_runAnswer->file = printer.outputFileName();
    m_runAnswer->layout = printer.pageLayout();
    m_runAnswer->colour = printer.colorMode();
    m_runAnswer->copies = printer.copyCount();
}

// Applies the stored answer to another document's printer. The result is false for the whole run
// if the first document was refused.
bool QtPrintService::FollowRun(QPrinter& printer) const
{
    const RunAnswer& a = *m_runAnswer;
    if (!a.accepted)
        return false;
    // The format comes first, as it decides whether a printer name or a file name is needed.
    printer.setOutputFormat(a.format);
    if (a.format == QPrinter::NativeFormat) {
        printer.setPrinterName(a.printerName);
    } else if (!a.file.isEmpty()) {
        // Each sheet its own file beside the one chosen, never over it.
        const QFileInfo chosen(a.file);
        // If the user chose Plan.pdf and it exists by now, this sheet goes to "Plan (2).pdf" in
        // the same folder. This replaces the name StartDoc had set.
        printer.setOutputFileName(
            FreePdfPath(chosen.absolutePath(), chosen.completeBaseName().toStdString()));
    }
    printer.setPageLayout(a.layout);
    printer.setColorMode(a.colour);
    printer.setCopyCount(a.copies);
    return true;
}

// Runs may nest, and only the outermost one starts with no answer. After two BeginRun calls the
// first EndRun keeps the answer and the second forgets it.
void QtPrintService::BeginRun()
{
    if (m_runDepth++ == 0)
        m_runAnswer.reset();
}

void QtPrintService::EndRun()
{
    // An EndRun without a BeginRun is ignored, so the depth cannot go below zero.
    if (m_runDepth > 0 && --m_runDepth == 0)
        m_runAnswer.reset();
}

// On false the record is left untouched.
bool QtPrintService::DefaultSetup(uint8_t* record)
{
    const PrinterName printer = DefaultPrinter();
    if (printer.device.empty())
        return false;
    WritePrinterSetup({printer.device, PageOrientation::Portrait}, record);
    return true;
}

// Defined here, where RunAnswer is a complete type; the unique_ptr could not delete it from the
// header.
QtPrintService::~QtPrintService() = default;

std::string QtPrintService::PdfFolder() const
{
    if (!m_pdfFolder.empty())
        return m_pdfFolder;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return folder.toStdString();
}

// The PDF printer is put last and is there even when the system has no printers.
std::vector<PrinterName> QtPrintService::Printers()
{
    std::vector<PrinterName> out;
    if (!m_pdfOnly)
        for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
            out.push_back({info.printerName().toStdString(), kSystemDriver, kSystemPort});
    out.push_back(PdfPrinter());
    return out;
}

PrinterName QtPrintService::DefaultPrinter()
{
    if (!m_pdfOnly) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (!info.isNull())
            return {info.printerName().toStdString(), kSystemDriver, kSystemPort};
    }
    return PdfPrinter();
}

// Returns null for a name the system does not know, and for every system printer when only PDF is
// allowed. The PDF name is tested first, so it is not looked up among the system's.
std::unique_ptr<PrintDevice> QtPrintService::Open(const PrinterName& printer, const uint8_t* setup)
{
    if (printer.device == kPdfDevice)
        return std::make_unique<QtPrintDevice>(*this, printer, true, setup);
    if (m_pdfOnly || QPrinterInfo::printerInfo(QString::fromStdString(printer.device)).isNull())
        return nullptr;
    return std::make_unique<QtPrintDevice>(*this, printer, false, setup);
}

CPrintingDlg::CPrintingDlg(const std::string& text)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint)
{
    auto* layout = new QHBoxLayout(this);
    auto* icon = new QLabel(this);
    if (const ProgramPicture* picture = FindProgramPicture(kPrintingIcon)) {
        QImage image(picture->width, picture->height, QImage::Format_RGB32);
        // Sets the alpha byte to opaque above the picture's colour value.
        for (int y = 0; y < picture->height; ++y)
            for (int x = 0; x < picture->width; ++x)
                image.setPixel(x, y, 0xFF000000u | picture->pixels[size_t(y) * picture->width + x]);
        icon->setPixmap(QPixmap::fromImage(image));
    } else {
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    }
    layout->addWidget(icon);
    layout->addWidget(new QLabel(QString::fromStdString(text), this));
    adjustSize();
    // Relies on adjustSize having fixed the size. On a 1920 by 1080 screen at the origin a 200 by
    // 100 window goes to 860, 490: centre 959, 539 less 99, 49.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void QtPrintService::ShowProgress(const std::string& text)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    m_progress = std::make_unique<CPrintingDlg>(text);
    m_progress->show();
    m_progress->activateWindow();
    m_progress->setFocus();
    // Gives the window a chance to paint before the caller goes on working. User input is held
    // back, so no click or key can start something else in the middle of printing.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtPrintService::HideProgress()
{
    if (!m_progress)
        return;
    // Destroyed before the main window is activated, so that the focus does not go back to a
    // closing window.
    m_progress.reset();
    // The window took the keyboard focus; the main window gets it back, or
    // no window of the program would have it.
    if (QWidget* main = m_owner ? m_owner() : nullptr; main && main->isVisible())
        main->activateWindow();
}

} // namespace platform
