#include "platform/print.h"

namespace platform {

namespace {
PrintService* g_printService = nullptr;
}

PrintService* GetPrintService()
{
    return g_printService;
}

void SetPrintService(PrintService* service)
{
    g_printService = service;
}

} // namespace platform
