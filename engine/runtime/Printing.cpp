/*
 * Runs whole print jobs: opens a printer, starts a document with its one page, draws part of the
 * work page on it and closes everything again. PrintSpot and PrintSpotTiles both call
 * StartPrintJob, draw through PrintPicture or PrintOutline inside Guarded, and finish with
 * EndPrintJob. The PrintHandle passed along owns the device; ReportPrintError empties it, and an
 * empty handle tells the later steps that the job is already over. The colour mode and the name of
 * the current print run are file-wide state read by the next job.
 */
#include "engine/runtime/Printing.h"

#include "engine/media/CCorPalette.h"
#include "engine/media/CDibG.h"
#include "engine/media/CDirtyRectList.h"
#include "engine/media/COffScreen.h"
#include "engine/media/CSpot.h"
#include "engine/media/SurfaceErrors.h"
#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/ScreenApi.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

int32_t g_printColorMode = kPrintColorAuto;
// The name the innermost named print run gives its documents.
std::string g_runDocumentName;

constexpr unsigned kPrintErrorStrings = 40002;
// In the order of the kPrintErr codes, because ReportPrintError uses the code as the index: code 6
// picks the memory message. A new code needs its text here at the same position.
const char* const kPrintErrorTexts[] = {
    "Printer (or spooler) won't start a document.",
    "Printer (or spooler) won't start a page.",
    "Printer (or spooler) won't end a page.",
    "Printer (or spooler) won't end a document.",
    "Invalid printer setup. Check settings in your Windows Control Panel.",
    "Printer can't print graphics.",
    "Not enough memory to print.",
    "Unknown Error! Unable to print.",
};
constexpr size_t kMaxDocumentName = 31;
// Index 24 prints as index 10.
constexpr uint8_t kUnprintedIndex = 24;
constexpr uint8_t kPaperIndex = 10;
// Limit on the sum of the squared channels: grey 18 gives 972 and is dark, grey 19 gives 1083 and
// is not.
constexpr int kDarkLimit = 1000;
// Limit on the squared colour distance, so no square root is needed. Two greys must lie 71 steps
// apart to pass it: 3 * 71 * 71 = 15123, while 70 steps give 14700.
constexpr int kEdgeLimit = 15000;

// Holds the screen and shows the watch cursor for one print job.
class PrintingScope
{
public:
    PrintingScope()
    {
        StartWatchCursor();
        if (g_CoreApp)
            g_CoreApp->SetScreenHeld(1);
    }
    ~PrintingScope()
    {
        if (g_CoreApp)
            g_CoreApp->SetScreenHeld(0);
        StopWatchCursor();
    }
    // A copy would release the screen and stop the watch cursor a second time.
    PrintingScope(const PrintingScope&) = delete;
    PrintingScope& operator=(const PrintingScope&) = delete;
};

// The colours of the module palette, or of the page's own when there is none.
const platform::PaletteEntry* Colours(const CDibG& page)
{
    // The module palette wins even when the page carries its own. The result can be null, which
    // both drawing routines answer with false.
    if (g_CoreApp && g_CoreApp->GetPalette())
        return g_CoreApp->GetPalette()->GetPalId().GetEntries();
    return page.GetPalette() ? page.GetPalette()->GetEntries() : nullptr;
}

DibRect Clipped(const DibRect& r, const CDibG& page)
{
    return IntersectDibRect(r, {0, 0, page.GetWidth(), page.GetHeight()});
}

// Turns a module's spot number into a resource id and looks that up. Null without an application
// or spot list, so callers test the result.
CSpot* SpotOf(int16_t spotId)
{
    CCoreApp* app = g_CoreApp;
    if (!app || !app->GetSpotList())
        return nullptr;
    return app->GetSpotList()->FindById(app->ResolveResourceId(spotId, kResTypeSpot));
}

int Distance2(const platform::PaletteEntry& a, const platform::PaletteEntry& b)
{
    const int r = a.red - b.red, g = a.green - b.green, bl = a.blue - b.blue;
    return r * r + g * g + bl * bl;
}

bool IsDark(const platform::PaletteEntry& c)
{
    return c.red * c.red + c.green * c.green + c.blue * c.blue < kDarkLimit;
}

bool CopyName(char* out, size_t size, const std::string& name)
{
    // The name must be shorter than the buffer, since the terminating zero is copied along with
    // it. A name that does not fit leaves the buffer untouched.
    if (!out || name.size() >= size)
        return false;
    std::memcpy(out, name.c_str(), name.size() + 1);
    return true;
}

// Runs a print routine, telling the user of a failure.
template <typename Routine> bool Guarded(PrintHandle& handle, Routine routine)
{
    // Error codes start at 0, so -1 stands for success. A routine that returns false counts as an
    // unknown error. Exceptions end here as well, which lets the caller go on to EndPrintJob; by
    // then ReportPrintError has emptied the handle, and device pointers taken from it must not be
    // used again.
    int16_t error = -1;
    try {
        if (!routine())
            error = kPrintErrUnknown;
    } catch (const CMemoryException&) {
        error = kPrintErrMemory;
    } catch (const std::bad_alloc&) {
        error = kPrintErrMemory;
    } catch (...) {
        error = kPrintErrUnknown;
    }
    if (error < 0)
        return true;
    ReportPrintError(error, handle);
    return false;
}

} // namespace

int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    // The product is formed in 64 bits, so two large 32-bit factors cannot overflow before the
    // division. Rounding works on magnitudes and the sign is put back last: for -7 * 1 / 2 the
    // magnitude is (7 + 1) / 2 = 4 and the result -4.
    const int64_t product = int64_t(a) * b;
    const int64_t half = (c < 0 ? -int64_t(c) : int64_t(c)) / 2;
    const bool negative = (product < 0) != (c < 0);
    const int64_t magnitude =
        ((product < 0 ? -product : product) + half) / (c < 0 ? -int64_t(c) : int64_t(c));
    return int32_t(negative ? -magnitude : magnitude);
}

// --- colour mode -----------------------------------------------------------------------

void SetPrintColorMode(int32_t mode)
{
    // A mode outside the three known values falls back to automatic.
    g_printColorMode = mode >= kPrintColorAuto && mode <= kPrintColorOutline ? mode : 0;
}

int32_t GetPrintColorMode()
{
    return g_printColorMode;
}

bool IsColorDevice(const platform::PrintDevice* printer)
{
    if (!printer)
        return false;
    const platform::PrinterCaps caps = printer->Caps();
    // One bit on one plane gives 2 and counts as black and white; one bit on three planes gives 6
    // and counts as colour. The clamp keeps the shift count within the range a 64-bit shift
    // allows.
    const int64_t colours = (int64_t(1) << std::clamp(caps.bitsPixel, 0, 32)) * caps.planes;
    return colours > 2;
}

// The picture and outline modes decide without looking at the printer. Only automatic mode asks
// the device, and there a null printer counts as one without colours and gets the outline.
bool UseOutlinePrinting(const platform::PrintDevice* printer)
{
    if (g_printColorMode < kPrintColorAuto || g_printColorMode > kPrintColorOutline)
        g_printColorMode = kPrintColorAuto;
    if (g_printColorMode == kPrintColorPicture)
        return false;
    if (g_printColorMode == kPrintColorOutline)
        return true;
    return !IsColorDevice(printer);
}

// --- the print job ---------------------------------------------------------------------

std::string PrintDocumentName(const std::string& title, const std::string& shortName)
{
    // " Picture" takes 8 of the 31 characters, so a title of 23 still fits and one of 24 switches
    // to the short name.
    std::string name = title + " Picture";
    if (name.size() > kMaxDocumentName)
        name = shortName + "'s Picture";
    return name;
}

// The device and port buffers are both input and output: they arrive with the saved names and, on
// a match, are overwritten with the spelling of the installed printer. The match ignores case and
// needs device and port to agree. On false all three buffers are unchanged.
bool FindPrinterDriver(char* driver, size_t driverSize, char* device, size_t deviceSize, char* port,
                       size_t portSize)
{
    platform::PrintService* service = platform::GetPrintService();
    if (!service || !device || !*device || std::strlen(device) >= deviceSize || !port || !*port ||
        std::strlen(port) >= portSize)
        return false;
    for (const platform::PrinterName& p : service->Printers()) {
        if (!platform::EqualsNoCase(p.device, device) || p.driver.empty())
            continue;
        // Every size is tested before the first copy, so the three names are replaced together or
        // not at all. The driver name must also leave room to spare: a buffer of 16 takes at most
        // 11 characters.
        if (!platform::EqualsNoCase(p.port, port) || p.device.size() >= deviceSize ||
            p.port.size() >= portSize || !driver || p.driver.size() + 4 >= driverSize)
            continue;
        CopyName(device, deviceSize, p.device);
        CopyName(driver, driverSize, p.driver);
        CopyName(port, portSize, p.port);
        return true;
    }
    return false;
}

// Ends the job as well as telling the user: the handle is empty afterwards and the progress window
// hidden. Callers must therefore not touch the device after this call. A code outside the table is
// reported as the unknown error.
void ReportPrintError(int16_t code, PrintHandle& handle)
{
    const int16_t index = code >= 0 && code <= kPrintErrUnknown ? code : int16_t(kPrintErrUnknown);
    const unsigned id = kPrintErrorStrings + unsigned(index);
    const std::string text =
        platform::HasProgramString(id) ? platform::ProgramString(id) : kPrintErrorTexts[index];
    CCoreApp* app = g_CoreApp;
    // Redraw is off while the message box is up. The earlier setting is saved and put back, not
    // simply cleared, because a caller may have switched redraw off already.
    const BOOL redrawOff = app ? app->IsRedrawOff() : 0;
    if (app)
        app->SetRedrawOff(1);
    platform::MessageBox(text, app ? app->GetTitle() : "", platform::MB_OK);
    if (app) {
        app->InvalidateRect(nullptr);
        app->SetRedrawOff(redrawOff);
    }
    handle.reset();
    if (platform::PrintService* service = platform::GetPrintService())
        service->HideProgress();
}

// The pointer returned is borrowed from the handle and lives only as long as the handle keeps the
// device. On every failure the handle is left empty and null is returned, so a caller that gets
// null has nothing to close.
platform::PrintDevice* StartPrintJob(PrintHandle& handle)
{
    handle.reset();
    CCoreApp* app = g_CoreApp;
    platform::PrintService* service = platform::GetPrintService();
    if (service && app && app->GetCorPrefs()) {
        static_assert(CCorPrefs::kDevModeSize == platform::kPrinterSetupSize);
        uint8_t setup[CCorPrefs::kDevModeSize] = {};
        char driver[CCorPrefs::kDriverSize] = {};
        char device[CCorPrefs::kNameSize] = {};
        char port[CCorPrefs::kNameSize] = {};
        app->GetCorPrefs()->GetPrinterSetup(setup, driver, device, port);
        if (FindPrinterDriver(driver, sizeof driver, device, sizeof device, port, sizeof port)) {
            const platform::PrinterName name{device, driver, port};
            // Three attempts, each asking for less: the saved printer with its saved setup, the
            // same printer without the setup, then the device name alone.
            handle = service->Open(name, setup);
            if (!handle)
                handle = service->Open(name, nullptr);
            if (!handle)
                handle = service->Open({device, {}, {}}, nullptr);
        }
    }
    // Reached when no saved printer is listed any more or none of the attempts opened it. A
    // default printer with any of its three names missing is not tried.
    if (!handle && service) {
        const platform::PrinterName fallback = service->DefaultPrinter();
        if (!fallback.device.empty() && !fallback.driver.empty() && !fallback.port.empty())
            handle = service->Open(fallback, nullptr);
    }
    if (!handle) {
        ReportPrintError(kPrintErrSetup, handle);
        return nullptr;
    }
    // Tested before StartDoc, so a printer without graphics never gets a document begun.
    if (!handle->Caps().canBitBlt) {
        ReportPrintError(kPrintErrNoGraphics, handle);
        return nullptr;
    }
    // The name of a print run comes first, then one made from the application's title; the fixed
    // word serves when there is no application.
    const std::string name = !g_runDocumentName.empty() ? g_runDocumentName
                             : app ? PrintDocumentName(app->GetTitle(), app->GetAppName())
                                   : "Picture";
    if (!handle->StartDoc(name)) {
        // A user who chose not to print is told nothing.
        if (handle->Cancelled())
            handle.reset();
        else
            ReportPrintError(kPrintErrStartDoc, handle);
        return nullptr;
    }
    if (!handle->StartPage()) {
        ReportPrintError(kPrintErrStartPage, handle);
        return nullptr;
    }
    service->ShowProgress("Printing...");
    return handle.get();
}

// Saves the current run name before replacing it, so runs can nest: the inner name holds until the
// inner run ends, then the outer one returns. An empty name leaves the outer name in force. Nested
// runs must end in the reverse order of their start for this to work.
PrintRun::PrintRun(std::string documentName)
    : m_service(platform::GetPrintService()), m_outerName(g_runDocumentName)
{
    if (!documentName.empty())
        g_runDocumentName = std::move(documentName);
    if (m_service)
        m_service->BeginRun();
}

PrintRun::~PrintRun()
{
    if (m_service)
        m_service->EndRun();
    g_runDocumentName = std::move(m_outerName);
}

// The document is ended only when the page ended properly. An empty handle means the job was
// already closed by an error, and the answer is then true, so callers must combine it with their
// own drawing result.
bool EndPrintJob(PrintHandle& handle)
{
    bool ended = true;
    if (handle) {
        if (!handle->EndPage()) {
            ReportPrintError(kPrintErrEndPage, handle);
            ended = false;
        } else if (!handle->EndDoc()) {
            ReportPrintError(kPrintErrEndDoc, handle);
            ended = false;
        }
        handle.reset();
    }
    if (platform::PrintService* service = platform::GetPrintService())
        service->HideProgress();
    return ended;
}

// --- pages ------------------------------------------------------------------------------

bool PrintPage(COffScreen& page, platform::PrintDevice& printer, const DibRect& dest,
               const DibRect& source)
{
    // The whole screen is invalidated and updated before the page's pixels are read for printing.
    if (g_CoreApp)
        g_CoreApp->InvalidateRect(nullptr);
    UpdateScreen(5);
    return UseOutlinePrinting(&printer) ? PrintOutline(page, printer, dest, source)
                                        : PrintPicture(page, printer, dest, source);
}

bool PrintPicture(const CDibG& page, platform::PrintDevice& printer, const DibRect& dest,
                  const DibRect& source)
{
    // Clipping comes before any row pointer is taken, so the copy loop stays inside the page. An
    // area wholly outside the page is a failure, not an empty print.
    const DibRect s = Clipped(source, page);
    const platform::PaletteEntry* colours = Colours(page);
    if (s.IsEmpty() || !colours)
        return false;
    // A copy: the page itself keeps its pixels for the screen.
    const int w = s.Width(), h = s.Height();
    std::vector<uint8_t> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = page.GetRowPtr(s.top + y) + s.left;
        uint8_t* out = pixels.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x)
            out[x] = row[x] == kUnprintedIndex ? kPaperIndex : row[x];
    }
    // The copy is packed, so its row pitch equals its width whatever the pitch of the page.
    const platform::IndexedPixels view{pixels.data(), w, h, w};
    return printer.DrawPicture(view, 0, 0, w, h, colours, dest.left, dest.top, dest.right,
                               dest.bottom);
}

// The index comparison comes first: equal indices skip the distance calculation. Different indices
// with similar colours still make no edge.
bool ColorsDiffer(uint8_t pixel, uint8_t right, uint8_t below,
                  const platform::PaletteEntry* colours)
{
    return (right != pixel && Distance2(colours[pixel], colours[right]) > kEdgeLimit) ||
           (below != pixel && Distance2(colours[pixel], colours[below]) > kEdgeLimit);
}

// Marks the black pixels in a map of the source area first, then draws the map as filled
// rectangles. A pixel is black when it is dark itself or when its colour differs strongly from its
// right or lower neighbour.
bool PrintOutline(const CDibG& page, platform::PrintDevice& printer, const DibRect& dest,
                  const DibRect& source)
{
    const DibRect s = Clipped(source, page);
    const platform::PaletteEntry* colours = Colours(page);
    if (s.IsEmpty() || !colours)
        return false;
    const int w = s.Width(), h = s.Height();
    std::vector<uint8_t> black(size_t(w) * size_t(h), 0);
    // The last row and column are left white, because they have no lower or right neighbour to
    // compare with.
    for (int y = 0; y + 1 < h; ++y) {
        const uint8_t* row = page.GetRowPtr(s.top + y) + s.left;
        const uint8_t* next = page.GetRowPtr(s.top + y + 1) + s.left;
        for (int x = 0; x + 1 < w; ++x) {
            const uint8_t p = row[x], r = row[x + 1], d = next[x];
            // No edge is drawn beside a dark pixel; that neighbour is judged on its own, and an
            // extra edge here would thicken its outline.
            black[size_t(y) * size_t(w) + x] =
                IsDark(colours[p]) ||
                (!IsDark(colours[r]) && !IsDark(colours[d]) && ColorsDiffer(p, r, d, colours));
        }
    }
    const int dw = dest.Width(), dh = dest.Height();
    // Printer dots per source pixel, rounded down but at least 1: 900 dots for 300 pixels give 3.
    // A smaller scale still prints a dot instead of an empty rectangle.
    const int bx = dw / w >= 2 ? dw / w : 1;
    const int by = dh / h >= 2 ? dh / h : 1;
    bool ok = true;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            if (!black[size_t(y) * size_t(w) + x])
                continue;
            // Joins the black pixels below each other in one column into one rectangle, which
            // saves printer calls. With 200 rows on 600 dots, rows 10 to 14 fill from 30 to 42 + 3
            // = 45.
            const int y0 = y;
            while (y + 1 < h && black[size_t(y + 1) * size_t(w) + x])
                ++y;
            const int left = MulDiv(x, dw, w) + dest.left;
            // The fill stands before "&& ok" so that it is still called after an earlier one
            // failed; the other way round, the first failure would suppress the rest of the
            // drawing.
            ok = printer.FillBlack(left, MulDiv(y0, dh, h) + dest.top, left + bx,
                                   MulDiv(y, dh, h) + dest.top + by) &&
                 ok;
        }
    }
    return ok;
}

// Works in place by swapping each pixel with its opposite, from the outer rows inwards. With three
// rows, the first and third trade places mirrored, and the middle one, which has no partner, is
// reversed by itself.
void RotateRect180(CDibG& page, const DibRect& rect)
{
    const DibRect r = Clipped(rect, page);
    if (r.IsEmpty())
        return;
    int top = r.top, bottom = r.bottom - 1;
    for (; top < bottom; ++top, --bottom) {
        uint8_t* upper = page.GetRowPtr(top) + r.left;
        uint8_t* lower = page.GetRowPtr(bottom) + r.left;
        for (int i = 0; i < r.Width(); ++i)
            std::swap(upper[i], lower[r.Width() - 1 - i]);
    }
    if (top == bottom) {
        uint8_t* middle = page.GetRowPtr(top) + r.left;
        std::reverse(middle, middle + r.Width());
    }
}

void FramePageRect(CDibG& page, const DibRect& rect)
{
    const DibRect r = Clipped(rect, page);
    if (r.IsEmpty())
        return;
    for (int x = r.left; x < r.right; ++x) {
        page.SetPixel(x, r.top, 0);
        page.SetPixel(x, r.bottom - 1, 0);
    }
    // The corners belong to the two horizontal lines already drawn, so the sides start one row in
    // and stop one row early. A rectangle of one or two rows needs no sides.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        page.SetPixel(r.left, y, 0);
        page.SetPixel(r.right - 1, y, 0);
    }
}

// --- the two print functions -------------------------------------------------------------

bool PrintSpot(int16_t spotId)
{
    // Declared outside the inner block, so the screen is released and the cursor restored before
    // the job is ended.
    PrintHandle handle;
    platform::PrintDevice* printer = StartPrintJob(handle);
    if (!printer)
        return false;
    bool printed = false;
    {
        PrintingScope scope;
        CSpot* spot = SpotOf(spotId);
        COffScreen* page = g_CoreApp ? g_CoreApp->GetWorkPage() : nullptr;
        const DibRect bounds = spot ? spot->GetBounds() : DibRect{};
        if (page && page->IsValid() && !bounds.IsEmpty()) {
            const DibRect source = Clipped(bounds, *page);
            const platform::PrinterCaps c = printer->Caps();
            const int w = bounds.Width(), h = bounds.Height();
            int pw, ph;
            // Compares the shapes of paper and spot by cross-multiplying in 64 bits, which avoids
            // division. Paper of 200 by 250 with a spot of 400 by 300 gives 60000 against 100000,
            // so the width is the limit and the else branch runs.
            if (int64_t(c.horzSize) * h >= int64_t(c.vertSize) * w) {
                ph = c.vertRes;
                pw = MulDiv(MulDiv(c.vertRes, w, h), c.logPixelsX, c.logPixelsY);
            } else {
                // The spot fills the full width and its height follows. With 2000 dots across and
                // equal resolutions, 400 by 300 becomes 2000 by 1500; on 2500 dots of height it is
                // centred from 500 to 2000. The ratio of the two resolutions keeps the proportions
                // right on printers whose dots are not square.
                pw = c.horzRes;
                ph = MulDiv(MulDiv(c.horzRes, h, w), c.logPixelsY, c.logPixelsX);
            }
            const DibRect dest{(c.horzRes - pw) >> 1, (c.vertRes - ph) >> 1, (c.horzRes + pw) >> 1,
                               (c.vertRes + ph) >> 1};
            printed = Guarded(handle, [&] { return PrintPage(*page, *printer, dest, source); });
        }
    }
    // EndPrintJob comes first so that it runs even when nothing was printed. A missing spot or
    // work page thus still closes the started page, but the answer is false.
    return EndPrintJob(handle) && printed;
}

void PrintSpotTiles(PrintTileCallback callback, int16_t circular, int16_t frame)
{
    if (!callback)
        return;
    PrintHandle handle;
    platform::PrintDevice* printer = StartPrintJob(handle);
    if (!printer)
        return;
    {
        PrintingScope scope;
        // Decided once, before the callbacks run; a callback that changes the colour mode does not
        // affect this sheet.
        const bool outline = UseOutlinePrinting(printer);
        struct Tile
        {
            int number;
            DibRect bounds;
            int angle;
        };
        std::vector<Tile> tiles;
        int tileW = 0, tileH = 0;
        for (int16_t i = 1; i <= 4; ++i) {
            int16_t spotId = 0, angle = 0;
            if (!callback(i, &spotId, &angle))
                continue;
            CSpot* spot = SpotOf(spotId);
            if (!spot || spot->GetBounds().IsEmpty())
                continue;
            // The number is kept with the tile, because skipped tiles must not move the others out
            // of their places.
            tiles.push_back({i, spot->GetBounds(), angle});
            // The sheet is laid out for the largest tile.
            tileW = std::max(tileW, spot->GetBounds().Width());
            tileH = std::max(tileH, spot->GetBounds().Height());
        }
        COffScreen* work = g_CoreApp ? g_CoreApp->GetWorkPage() : nullptr;
        if (!tiles.empty() && work && work->IsValid()) {
            Guarded(handle, [&] {
                // Two tiles and three gaps of an eighth of a tile in each direction: a tile width
                // of 160 gives gaps of 20 and a sheet of 380.
                const int sheetW = 2 * tileW + 3 * (tileW / 8);
                const int sheetH = 2 * tileH + 3 * (tileH / 8);
                COffScreen sheet;
                // Thrown so that Guarded reports the memory message instead of the unknown error.
                if (!sheet.Create(sheetW, sheetH, work->GetPalette()))
                    throw CMemoryException();
                sheet.Fill(kPaperIndex);
                for (const Tile& t : tiles) {
                    // Column and row for tiles 1 to 4. The circular order runs down the left side
                    // and up the right; the reading order goes row by row.
                    static const int kCircular[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
                    static const int kReading[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
                    const int* place = circular ? kCircular[t.number - 1] : kReading[t.number - 1];
                    const int x = place[0] ? sheetW - tileW - tileW / 8 : tileW / 8;
                    const int y = place[1] ? sheetH - tileH - tileH / 8 : tileH / 8;
                    const DibRect from = Clipped(t.bounds, *work);
                    // A spot reaching past the page is copied only where the page has pixels,
                    // shifted by the part cut off: with 10 columns missing on the left, the copy
                    // starts 10 columns into its place and the gap keeps the paper colour.
                    sheet.CopyRect(*work, {from.left, from.top},
                                   {x + from.left - t.bounds.left, y + from.top - t.bounds.top},
                                   {from.Width(), from.Height()});
                    const DibRect placed{x, y, x + t.bounds.Width(), y + t.bounds.Height()};
                    int angle = t.angle;
                    // Brings the angle into the range 0 to 360, so -180 and 540 both count as 180.
                    // That is the one angle that turns a tile; others print upright.
                    while (angle < 0)
                        angle += 360;
                    while (angle > 360)
                        angle -= 360;
                    if (angle == 180)
                        RotateRect180(sheet, placed);
                    // Drawn after the turn, so the frame follows the tile's outer edge in the
                    // sheet.
                    if (frame)
                        FramePageRect(sheet, placed);
                }
                const platform::PrinterCaps c = printer->Caps();
                // The sheet is scaled to the full printable area, width and height each by its own
                // factor.
                const DibRect dest{0, 0, c.horzRes, c.vertRes};
                const DibRect source{0, 0, sheetW, sheetH};
                return outline ? PrintOutline(sheet, *printer, dest, source)
                               : PrintPicture(sheet, *printer, dest, source);
            });
        }
    }
    EndPrintJob(handle);
}
