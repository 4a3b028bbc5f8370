#pragma once

// Printers: the installed ones by name, one open printer as a document of
// pages, and the small "Printing..." window shown while a page is made. An
// 8-bit picture is painted through its 256 colours, scaled with nearest
// sampling, in one piece; outlines are black rectangles.

#include "platform/display.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// What the engine asks of a printer, in the units of the Windows device
// capabilities: the printable area in device pixels and in millimetres,
// pixels per inch, colour depth.
struct PrinterCaps
{
    int horzRes = 0;
    int vertRes = 0;
    int horzSize = 0;
    int vertSize = 0;
    int logPixelsX = 0;
    int logPixelsY = 0;
    int bitsPixel = 24;
    int planes = 1;
    bool canBitBlt = true;
};

// An installed printer as the engine's saved setup names it.
struct PrinterName
{
    std::string device;
    std::string driver;
    std::string port;
};

// The saved setup of a printer is a record of kPrinterSetupSize bytes that
// the engine keeps in its preferences without looking inside. Of its fields
// this system reads and writes: the device name (bytes 0-31, NUL-ended), a
// 32-bit field mask at 40 and the page orientation at 44 (16 bits), both
// little-endian. A record whose mask lacks kSetupOrientation leaves the
// printer's own orientation.
constexpr size_t kPrinterSetupSize = 148;
constexpr uint32_t kSetupOrientation = 0x1;

enum class PageOrientation : int16_t {
    Printer = 0, // whatever the printer is set to
    Portrait = 1,
    Landscape = 2,
};

struct PrinterSetup
{
    std::string device;
    PageOrientation orientation = PageOrientation::Printer;
};

void WritePrinterSetup(const PrinterSetup& setup, uint8_t* record);
PrinterSetup ReadPrinterSetup(const uint8_t* record);

// One open printer. Each step answers whether it worked.
class PrintDevice
{
public:
    virtual ~PrintDevice() = default;
    virtual PrinterCaps Caps() const = 0;
    // The name is the engine's 8-bit text. False also when the user, asked
    // where to print, cancelled; then Cancelled() is true and nothing is to
    // be reported.
    virtual bool StartDoc(const std::string& name) = 0;
    virtual bool Cancelled() const { return false; }
    virtual bool StartPage() = 0;
    virtual bool EndPage() = 0;
    virtual bool EndDoc() = 0;
    // The width x height block of pixels at (srcX, srcY) onto the destination
    // rectangle (device pixels, right and bottom exclusive).
    virtual bool DrawPicture(const IndexedPixels& pixels, int srcX, int srcY, int width, int height,
                             const PaletteEntry* colours, int left, int top, int right,
                             int bottom) = 0;
    virtual bool FillBlack(int left, int top, int right, int bottom) = 0;
};

class PrintService
{
public:
    virtual ~PrintService() = default;
    virtual std::vector<PrinterName> Printers() = 0;
    // The system's default printer; an empty device name when there is none.
    virtual PrinterName DefaultPrinter() = 0;
    // The default printer's setup record; false when there is no printer.
    virtual bool DefaultSetup(uint8_t* record) = 0;
    // Null when the printer cannot be opened. The saved setup record, when
    // given, is the one the printer dialog stored for it.
    virtual std::unique_ptr<PrintDevice> Open(const PrinterName& printer, const uint8_t* setup) = 0;
    virtual void ShowProgress(const std::string& text) = 0;
    virtual void HideProgress() = 0;
    // Documents between these make one print run (the sheets of one page):
    // where the user is asked before a document, only the first asks, and
    // the others follow that answer.
    virtual void BeginRun() {}
    virtual void EndRun() {}
};

// The installed service; null: nothing can be printed.
PrintService* GetPrintService();

} // namespace platform
