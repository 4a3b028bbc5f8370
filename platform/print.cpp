#include "platform/print.h"

#include "platform/services.h"

namespace platform {

PrintService* GetPrintService()
{
    return GetServices().print;
}

} // namespace platform
