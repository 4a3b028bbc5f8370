// Any bytes as a table file a child picks in the lab's open dialog: the
// dialog's type check, the reader, the table built from it and one trace of
// its light, on the shipped content.
#include "lab_world.h"
#include "labs/rovar/screen/UserTableWizard.h"
#include "labs/rovar/table/TableFileCommands.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzzing::LabWorld world;
    static const std::string path = fuzzing::ScratchFile("picked.tbl");
    fuzzing::WriteScratch(path, data, size);
    world.Forget();
    world.headless.fileDialog.Choose(path, 0);
    CUserTableWizard& table = *g_LabTableScreen;
    if (OpenTableFile(table))
        table.TraceRays(0);
    table.Reset();
    return 0;
}
