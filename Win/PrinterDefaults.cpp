/*
 * Prepares the printer setup for a first run. FetchLandscapeDefaults takes the print service's
 * default setup and turns it to landscape; StoreFirstPrinterSetup puts a given setup, with the
 * default printer's names, into preferences that hold no printer yet, and saves them.
 */
#include "Win/PrinterDefaults.h"

#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/Printing.h"
#include "platform/profile.h"
#include "platform/text_copy.h"

#include <cstring>
#include <string>

bool FetchLandscapeDefaults(platform::PrintService* service, uint8_t* record)
{
    static_assert(CCorPrefs::kDevModeSize == platform::kPrinterSetupSize);
    uint8_t defaults[platform::kPrinterSetupSize] = {};
    // The work is done in a local buffer, so a failure leaves record untouched. On success
    // kPrinterSetupSize bytes are copied, and record must have room for them.
    if (!service || !record || !service->DefaultSetup(defaults))
        return false;
    platform::PrinterSetup setup = platform::ReadPrinterSetup(defaults);
    setup.orientation = platform::PageOrientation::Landscape;
    platform::WritePrinterSetup(setup, defaults);
    std::memcpy(record, defaults, sizeof defaults);
    return true;
}

void StoreFirstPrinterSetup(CCorPrefs& prefs, const uint8_t* defaults,
                            platform::PrintService* service)
{
    // Blank means empty driver, device and port names and a setup of zero bytes only; a single
    // nonzero byte is enough to leave the stored preferences alone.
    bool blank =
        prefs.m_szDriver[0] == '\0' && prefs.m_szDevice[0] == '\0' && prefs.m_szPort[0] == '\0';
    for (uint8_t b : prefs.m_DevMode)
        blank = blank && b == 0;
    if (!blank)
        return;
    SetPrintColorMode(kPrintColorPicture);
    // A null defaults leaves the setup zeroed; otherwise it must hold as many bytes as m_DevMode.
    if (defaults)
        std::memcpy(prefs.m_DevMode, defaults, sizeof prefs.m_DevMode);
    // The default printer as WIN.INI names it: "device,driver,port".
    char line[81];
    platform::GetProfileString("windows", "device", ",,,", line, sizeof line);
    const std::string text = line;
    platform::PrinterName printer;
    const size_t first = text.find(',');
    if (first != std::string::npos) {
        const size_t second = text.find(", ", first + 1);
        const size_t third = second == std::string::npos ? second : text.find(", ", second + 2);
        printer.device = text.substr(0, first);
        printer.driver = text.substr(first + 1, second == std::string::npos ? std::string::npos
                                                                            : second - first - 1);
        if (second != std::string::npos)
            printer.port = text.substr(second + 2, third - second - 2);
    }
    // Nothing on this system writes that line; the print service knows the
    // default printer instead, and without its names the setup above would
    // never be used.
    if ((printer.device.empty() || printer.driver.empty() || printer.port.empty()) && service)
        printer = service->DefaultPrinter();
    // The names are stored only as a complete set of three. Save runs either way, so the setup
    // copied above is kept even when no printer is known.
    if (!printer.device.empty() && !printer.driver.empty() && !printer.port.empty()) {
        platform::CopyBounded(prefs.m_szDevice, sizeof prefs.m_szDevice, printer.device);
        platform::CopyBounded(prefs.m_szDriver, sizeof prefs.m_szDriver, printer.driver);
        platform::CopyBounded(prefs.m_szPort, sizeof prefs.m_szPort, printer.port);
    }
    prefs.Save();
}
