/*
 * Acts as a set of printers that write into the public fields of NullPrintService. Open gives a
 * device for a listed printer; the device is then taken through StartDoc, StartPage, drawing,
 * EndPage and EndDoc, and a step fails if its flag is set or the document or page it needs does
 * not exist. Devices hold a reference to the service and read its flags and capabilities at each
 * call, so a change reaches devices already open, and the service must outlive them.
 */
#include "platform/null/null_print.h"

namespace platform {

namespace {

class NullPrintDevice final : public PrintDevice
{
public:
    NullPrintDevice(NullPrintService& service, PrinterName name)
        : m_service(service), m_name(std::move(name))
    {
    }

    PrinterCaps Caps() const override { return m_service.caps; }
    bool StartDoc(const std::string& name) override
    {
        // Set before the early return, so Cancelled tells a user's cancel from a plain failure.
        m_cancelled = m_service.cancelDoc;
        if (m_service.failStartDoc || m_cancelled)
            return false;
        m_service.documents.push_back({m_name, name, {}, false});
        // An index stays good when a later document makes the vector reallocate; a pointer would
        // not.
        m_document = m_service.documents.size() - 1;
        return true;
    }
    bool Cancelled() const override { return m_cancelled; }
    bool StartPage() override
    {
        if (m_service.failStartPage || !Document())
            return false;
        Document()->pages.emplace_back();
        return true;
    }
    bool EndPage() override
    {
        if (m_service.failEndPage || !Page())
            return false;
        Page()->ended = true;
        return true;
    }
    bool EndDoc() override
    {
        if (m_service.failEndDoc || !Document())
            return false;
        Document()->ended = true;
        return true;
    }
    bool DrawPicture(const IndexedPixels& pixels, int srcX, int srcY, int width, int height,
                     const PaletteEntry* colours, int left, int top, int right, int bottom) override
    {
        // The source rectangle must lie wholly inside the pixels: in a picture 10 wide, srcX 6
        // with width 4 passes and width 5 fails.
        if (m_service.failDraw || !Page() || width <= 0 || height <= 0 || srcX < 0 || srcY < 0 ||
            srcX + width > pixels.width || srcY + height > pixels.height)
            return false;
        NullPrintService::Drawing d;
        d.picture = true;
        d.left = left, d.top = top, d.right = right, d.bottom = bottom;
        d.width = width;
        d.height = height;
        for (int y = 0; y < height; ++y) {
            // Steps by stride, which may differ from the width; the copy is packed tight, as
            // PixelAt expects.
            const uint8_t* row = pixels.top + (srcY + y) * pixels.stride + srcX;
            d.pixels.insert(d.pixels.end(), row, row + width);
        }
        d.colours.assign(colours, colours + kPaletteSize);
        Page()->drawings.push_back(std::move(d));
        return true;
    }
    bool FillBlack(int left, int top, int right, int bottom) override
    {
        if (m_service.failDraw || !Page())
            return false;
        NullPrintService::Drawing d;
        d.left = left, d.top = top, d.right = right, d.bottom = bottom;
        Page()->drawings.push_back(std::move(d));
        return true;
    }

private:
    NullPrintService::Document* Document()
    {
        return m_document < m_service.documents.size() ? &m_service.documents[m_document] : nullptr;
    }
    // Drawing goes to the last page started. The pointer is fetched anew for each use, as adding a
    // page or document can move them.
    NullPrintService::Page* Page()
    {
        NullPrintService::Document* doc = Document();
        return doc && !doc->pages.empty() ? &doc->pages.back() : nullptr;
    }

    NullPrintService& m_service;
    PrinterName m_name;
    // Above any real index, so Document returns null until StartDoc succeeds.
    size_t m_document = size_t(-1);
    bool m_cancelled = false;
};

} // namespace

NullPrintService::NullPrintService()
{
    // A4 in landscape at 300 pixels per inch.
    caps.horzRes = 3300;
    caps.vertRes = 2300;
    caps.horzSize = 280;
    caps.vertSize = 195;
    caps.logPixelsX = 300;
    caps.logPixelsY = 300;
}

std::unique_ptr<PrintDevice> NullPrintService::Open(const PrinterName& printer,
                                                    const uint8_t* setup)
{
    // Logged before any refusal, so opened and setups stay in step with one entry per attempt,
    // failed ones included.
    opened.emplace_back(printer, setup != nullptr);
    setups.push_back(setup ? ReadPrinterSetup(setup) : PrinterSetup{});
    if (refuseOpen)
        return nullptr;
    // Only the device name has to match.
    for (const PrinterName& p : printers)
        if (p.device == printer.device)
            return std::make_unique<NullPrintDevice>(*this, printer);
    return nullptr;
}

bool NullPrintService::DefaultSetup(uint8_t* record)
{
    if (defaultPrinter.device.empty())
        return false;
    WritePrinterSetup({defaultPrinter.device, defaultOrientation}, record);
    return true;
}

void NullPrintService::ShowProgress(const std::string& text)
{
    progressShown = true;
    progressText = text;
    // Counts each call; hiding does not reset it.
    ++progressShows;
}

void NullPrintService::HideProgress()
{
    progressShown = false;
}

} // namespace platform
