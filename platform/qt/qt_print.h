#pragma once

// Printers through Qt's print support: the system's printers, and a PDF file
// as a printer of its own, which is also the default when no printer is
// installed.

#include "platform/print.h"

#include <QDialog>

#include <memory>
#include <string>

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

    // An empty folder stands for the user's documents folder. With pdfOnly
    // the system's printers are not offered.
    explicit QtPrintService(std::string pdfFolder = {}, bool pdfOnly = false);
    ~QtPrintService() override;

    std::vector<PrinterName> Printers() override;
    PrinterName DefaultPrinter() override;
    std::unique_ptr<PrintDevice> Open(const PrinterName& printer, const uint8_t* setup) override;
    void ShowProgress(const std::string& text) override;
    void HideProgress() override;

    // The folder PDF files are written to.
    std::string PdfFolder() const;
    // The file the last PDF document went to.
    const std::string& LastPdfPath() const { return m_lastPdf; }

private:
    friend class QtPrintDevice;
    std::string m_pdfFolder;
    bool m_pdfOnly;
    std::string m_lastPdf;
    std::unique_ptr<CPrintingDlg> m_progress;
};

} // namespace platform
