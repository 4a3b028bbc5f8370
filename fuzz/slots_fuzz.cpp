// Any bytes as the lab's saved-work file: the slots are read as the open and
// save dialogs read them, a new table is saved into the first empty slot, and
// a save that says it worked must show that slot when read again.
#include "engine/runtime/CResFile.h"
#include "engine/runtime/ScreenApi.h"
#include "lab_world.h"
#include "labs/rovar/slots/SlotRecords.h"
#include "labs/rovar/table/LayoutRecords.h"
#include "platform/folders.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::vector<uint8_t> TableImage()
{
    CLayout layout;
    CLayoutRecord r;
    r.type = 13;
    r.classKind = 1;
    r.x = 120;
    r.y = 200;
    r.colour = 7;
    layout.first = {r};
    return WriteSavedTable(layout);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzzing::LabWorld world;
    // The saved work of the current user, who has no folder of their own.
    static const std::string path = platform::UserDataFolder() + "Mod4000.rsc";
    static const std::vector<uint8_t> image = TableImage();
    fuzzing::WriteScratch(path, data, size);
    world.Forget();

    int saved = -1;
    {
        CResFile file(4000, nullptr, 1, 0, 0);
        LoadedSlots loaded;
        LoadSlots(file, 4000, false, 60, loaded);
        SlotSave save;
        save.table = loaded.table;
        save.names = loaded.names;
        for (int i = 0; i < 60 && save.newSlot < 0; ++i)
            if (save.table[size_t(i)].recordId == 0)
                save.newSlot = i;
        DisposeSlotSprites(loaded);
        if (save.newSlot >= 0) {
            save.names[size_t(save.newSlot)] = "fuzz";
            save.newPicture = NewSprite(32, 24, 1);
            save.tableData = image.data();
            save.tableSize = image.size();
            if (CommitSlotSave(file, save).status == kRscOk)
                saved = save.newSlot;
            DisposeSprite(save.newPicture);
        }
    }
    if (saved >= 0) {
        CResFile again(4000, nullptr, 1, 0, 0);
        LoadedSlots loaded;
        LoadSlots(again, 4000, false, 60, loaded);
        const bool there = loaded.table[size_t(saved)].recordId != 0;
        DisposeSlotSprites(loaded);
        if (!there)
            std::abort();
    }
    return 0;
}
