#pragma once

// Printers through Qt's print support: the system's printers, and a PDF file
// as a printer of its own, which is also the default when no printer is
// installed.

#include "platform/print.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class QPrinter;
class QWidget;

namespace platform {

// The small "Printing..." window shown while a page is made: the printing
// picture beside the text.
class CPrintingDlg final : public QDialog
{
public:
    explicit CPrintingDlg(const std::string& text);
};

class QtPrintService final : public PrintService
{
public:
    // The printer that writes a PDF file into the output folder.
    static constexpr const char* kPdfDevice = "PDF file";
    static constexpr const char* kPdfDriver = "PDF";
    static constexpr const char* kPdfPort = "FILE:";

    // Shown the printer a document is about to go to, set up as the
    // program chose it; answers whether to print (the user may change the
    // printer, the file and the page on the way).
    using AskFn = std::function<bool(QPrinter&)>;

    // An empty folder stands for the user's documents folder. With pdfOnly
    // the system's printers are not offered. With an owner the user is asked
    // in the print dialog, on top of the owner's window, before each
    // document.
    explicit QtPrintService(std::string pdfFolder = {}, bool pdfOnly = false,
                            std::function<QWidget*()> owner = {});
    ~QtPrintService() override;

    // Replaces the question before each document (tests answer it).
    void SetAsk(AskFn ask) { m_ask = std::move(ask); }

    std::vector<PrinterName> Printers() override;
    PrinterName DefaultPrinter() override;
    bool DefaultSetup(uint8_t* record) override;
    std::unique_ptr<PrintDevice> Open(const PrinterName& printer, const uint8_t* setup) override;
    void ShowProgress(const std::string& text) override;
    void HideProgress() override;
    void BeginRun() override;
    void EndRun() override;

    // The folder PDF files are written to.
    std::string PdfFolder() const;
    // The file the last document went to; empty when it went to a printer.
    const std::string& LastPdfPath() const { return m_lastPdf; }

private:
    friend class QtPrintDevice;
    bool Ask(QPrinter& printer);
    // The run's first answer, given to the run's later documents.
    struct RunAnswer;
    void Remember(const QPrinter& printer, bool accepted);
    bool FollowRun(QPrinter& printer) const;

    std::string m_pdfFolder;
    bool m_pdfOnly;
    std::function<QWidget*()> m_owner;
    AskFn m_ask;
    int m_runDepth = 0;
    std::unique_ptr<RunAnswer> m_runAnswer;
    std::string m_lastPdf;
    std::unique_ptr<CPrintingDlg> m_progress;
};

} // namespace platform
