#pragma once

// Printing parts of the composed screen: one spot's area fitted to the page,
// or up to four spot areas on one sheet for folding. A printer that shows
// colours gets the picture, one of at most two colours an outline drawing
// computed from it. Failures are told to the user with the string table's
// printer messages.

#include "engine/media/SurfaceTypes.h"
#include "platform/print.h"

#include <cstdint>
#include <memory>
#include <string>

class CDibG;
class COffScreen;

using PrintHandle = std::unique_ptr<platform::PrintDevice>;

// Called with the tile number 1 .. 4; answers nonzero when the tile is to be
// printed and gives its spot and its angle in degrees.
using PrintTileCallback = int16_t (*)(int16_t tile, int16_t* spotId, int16_t* angle);

enum : int32_t {
    kPrintColorAuto = 0,
    kPrintColorPicture = 1,
    kPrintColorOutline = 2,
};

// The printer messages, string 40002 + code.
enum : int16_t {
    kPrintErrStartDoc = 0,
    kPrintErrStartPage = 1,
    kPrintErrEndPage = 2,
    kPrintErrEndDoc = 3,
    kPrintErrSetup = 4,
    kPrintErrNoGraphics = 5,
    kPrintErrMemory = 6,
    kPrintErrUnknown = 7,
};

// True when the page went to the printer; a failure has been told to the user.
bool PrintSpot(int16_t spotId);

// While one lives, the print jobs are the sheets of one printout: the user
// chooses the printer once, for the first of them. A run given a name (8-bit
// text) names its documents so; without one they take the program's name.
class PrintRun
{
public:
    explicit PrintRun(std::string documentName = {});
    ~PrintRun();
    PrintRun(const PrintRun&) = delete;
    PrintRun& operator=(const PrintRun&) = delete;

private:
    platform::PrintService* m_service;
    std::string m_outerName;
};
void PrintSpotTiles(PrintTileCallback callback, int16_t circular, int16_t frame);
void SetPrintColorMode(int32_t mode);
int32_t GetPrintColorMode();
bool UseOutlinePrinting(const platform::PrintDevice* printer);
bool IsColorDevice(const platform::PrintDevice* printer);

// Opens the saved printer (or the default one), starts the document and its
// page and shows the "Printing..." window; null after telling the user why
// not.
platform::PrintDevice* StartPrintJob(PrintHandle& handle);
// False when the printer refused the end of the page or document.
bool EndPrintJob(PrintHandle& handle);
void ReportPrintError(int16_t code, PrintHandle& handle);
// Checks the saved device and port against the installed printers and fills
// in the names as listed.
bool FindPrinterDriver(char* driver, size_t driverSize, char* device, size_t deviceSize, char* port,
                       size_t portSize);
// The document name: the title and " Picture", or the short name and
// "'s Picture" when that would exceed 31 characters.
std::string PrintDocumentName(const std::string& title, const std::string& shortName);

// Composes the screen on the work page and prints the source rectangle of it
// onto the destination; false when the printer refused the drawing.
bool PrintPage(COffScreen& page, platform::PrintDevice& printer, const DibRect& dest,
               const DibRect& source);
bool PrintPicture(const CDibG& page, platform::PrintDevice& printer, const DibRect& dest,
                  const DibRect& source);
bool PrintOutline(const CDibG& page, platform::PrintDevice& printer, const DibRect& dest,
                  const DibRect& source);
bool ColorsDiffer(uint8_t pixel, uint8_t right, uint8_t below,
                  const platform::PaletteEntry* colours);
void RotateRect180(CDibG& page, const DibRect& rect);
void FramePageRect(CDibG& page, const DibRect& rect);
// Windows' MulDiv: a * b / c rounded half away from zero; -1 for c = 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);
