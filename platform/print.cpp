/*
 * Converts a printer's name and page orientation to and from the fixed-size saved record, and
 * looks up the installed print service. Writing starts from zeros, so fields not set here read as
 * absent.
 */
#include "platform/print.h"

#include "platform/byteorder.h"
#include "platform/services.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr size_t kDeviceNameSize = 32;
constexpr size_t kFieldsAt = 40;
constexpr size_t kOrientationAt = 44;

} // namespace

void WritePrinterSetup(const PrinterSetup& setup, uint8_t* record)
{
    if (!record)
        return;
    std::memset(record, 0, kPrinterSetupSize);
    // Copies at most 31 bytes, so the cleared byte 31 ends even a name that was cut.
    std::memcpy(record, setup.device.data(), std::min(setup.device.size(), kDeviceNameSize - 1));
    if (setup.orientation != PageOrientation::Printer) {
        StoreU32LE(record + kFieldsAt, kSetupOrientation);
        StoreU16LE(record + kOrientationAt, uint16_t(setup.orientation));
    }
}

PrinterSetup ReadPrinterSetup(const uint8_t* record)
{
    PrinterSetup setup;
    if (!record)
        return setup;
    const char* name = reinterpret_cast<const char*>(record);
    // Bounded, as a record from elsewhere may fill all 32 bytes without a NUL.
    setup.device.assign(name, strnlen(name, kDeviceNameSize));
    if (LoadU32LE(record + kFieldsAt) & kSetupOrientation) {
        const uint16_t o = LoadU16LE(record + kOrientationAt);
        // Other values leave the orientation at Printer.
        if (o == uint16_t(PageOrientation::Portrait) || o == uint16_t(PageOrientation::Landscape))
            setup.orientation = PageOrientation(o);
    }
    return setup;
}

PrintService* GetPrintService()
{
    return GetServices().print;
}

} // namespace platform
