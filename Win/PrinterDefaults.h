#pragma once

// The printing steps of the program's start-up: the printer settings the
// program starts from, and the user's first printer setup made from them.

#include "platform/print.h"

#include <cstdint>

class CCorPrefs;

// The default printer's settings with the page turned to landscape, as the
// lab's table and the book's pages are laid out; false (the record left
// alone) when there is no printer.
bool FetchLandscapeDefaults(platform::PrintService* service, uint8_t* record);

// When the user has no printer setup yet (a blank setup record and no
// names): pictures are printed in colour, the setup becomes `defaults`
// (when given) and the names those of the default printer, and the
// preferences are saved. A setup the user already has is left alone.
void StoreFirstPrinterSetup(CCorPrefs& prefs, const uint8_t* defaults,
                            platform::PrintService* service);
