#pragma once

// The headless printers: a list of installed printers, capabilities a test
// chooses, steps that fail on request, and a record of every document, page
// and drawing made, so that a test can see what would have been printed.

#include "platform/print.h"

#include <string>
#include <vector>

namespace platform {

class NullPrintService : public PrintService
{
public:
    struct Drawing
    {
        bool picture = false; // else a black rectangle
        int left = 0, top = 0, right = 0, bottom = 0;
        // A picture: its pixels (width x height, rows top first) and colours.
        int width = 0, height = 0;
        std::vector<uint8_t> pixels;
        std::vector<PaletteEntry> colours;
        uint8_t PixelAt(int x, int y) const { return pixels[size_t(y) * size_t(width) + x]; }
    };
    struct Page
    {
        std::vector<Drawing> drawings;
        bool ended = false;
    };
    struct Document
    {
        PrinterName printer;
        std::string name;
        std::vector<Page> pages;
        bool ended = false;
    };

    std::vector<PrinterName> printers;
    PrinterName defaultPrinter;
    PrinterCaps caps;
    // The steps that fail.
    bool refuseOpen = false;
    bool failStartDoc = false;
    bool failStartPage = false;
    bool failEndPage = false;
    bool failEndDoc = false;
    bool failDraw = false;
    // The user cancels the print dialog of the next documents.
    bool cancelDoc = false;
    // The default printer's setup; without a default printer there is none.
    PageOrientation defaultOrientation = PageOrientation::Portrait;

    std::vector<Document> documents;
    // The printers opened, with the setup record when one was given.
    std::vector<std::pair<PrinterName, bool>> opened;
    // The setup record each of them was opened with, read back.
    std::vector<PrinterSetup> setups;
    bool progressShown = false;
    std::string progressText;
    int progressShows = 0;

    NullPrintService();
    std::vector<PrinterName> Printers() override { return printers; }
    PrinterName DefaultPrinter() override { return defaultPrinter; }
    bool DefaultSetup(uint8_t* record) override;
    std::unique_ptr<PrintDevice> Open(const PrinterName& printer, const uint8_t* setup) override;
    void ShowProgress(const std::string& text) override;
    void HideProgress() override;
};

} // namespace platform
