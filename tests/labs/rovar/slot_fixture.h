#pragma once

// The slot dialogs' test fixture: the dialog pictures in a block file of
// the test's folder, a clock that moves, and saves made through the save
// commit.

#include "../../engine/runtime/runtime_fixture.h"
#include "../../engine/screen/media_env.h"
#include "engine/runtime/CResFile.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "labs/rovar/slots/OpenScroll.h"
#include "labs/rovar/slots/SlotRecords.h"
#include "labs/rovar/table/LayoutRecords.h"
#include "tools/reswriter/ResWriter.h"

#include <gtest/gtest.h>

namespace slottest {

constexpr uint8_t kColours[5] = {134, 134, 132, 25, 132};

inline std::vector<uint8_t> TableImage(int16_t x)
{
    CLayout l;
    CLayoutRecord r;
    r.type = 13;
    r.classKind = 1;
    r.x = x;
    r.y = 200;
    r.colour = 7;
    l.first = {r};
    return WriteSavedTable(l);
}

// One row past the lowest that a ring picture (the selection frame, the
// scanner's highlight) covers when it is centred on a slot at `slot`.
inline int RingEnd(const CRect16& slot, int16_t ring)
{
    int16_t w = 0, h = 0;
    GetSpriteSize(ring, &w, &h);
    return slot.top + (slot.bottom - slot.top) / 2 - h / 2 + h;
}

class SlotDialogTest : public kvtest::AppTest
{
protected:
    // Time moves a little with every look at the clock, so that animations run.
    platform::FakeClock ticking{1000, 5};
    platform::ScopedClock useTicking{ticking};

    SlotDialogTest()
    {
        // A slot an earlier test clicked is no first click's partner here.
        ForgetSlotClicks();
        GetCoreGlobals().installPath = [this] { return dir.str() + "/"; };
        reswriter::ResFileWriter w;
        auto add = [&](int id, int width, int height) {
            w.Add("SPR", uint16_t(4000 + id), screentest::SolidSprite(width, height, 14));
        };
        add(850, 8, 8);
        add(851, 36, 28);
        add(852, 32, 24);
        add(853, 32, 24);
        for (int id = 854; id <= 858; ++id)
            add(id, 40, 20);
        add(859, 100, 20);
        add(865, 36, 28);
        for (int id = 866; id <= 871; ++id)
            add(id, 16, 16);
        add(860, 2, 12);
        for (int id = 861; id <= 864; ++id)
            add(id, 48, 48);
        for (int id = 872; id <= 877; ++id)
            add(id, 40, 20);
        WriteBlock(4, w);
        app.SetCurrentModule(4);
        EXPECT_TRUE(app.OpenResourceFile(4, 0));
        app.CreateScreenObjects();
        app.SetStarted(1);
    }

    // Saves tables into the user's slots through the save commit.
    void SaveSlots(const std::vector<std::pair<int, std::string>>& slots)
    {
        CResFile file(4000, nullptr, 1, 0, 0);
        for (const auto& [slot, name] : slots) {
            LoadedSlots loaded;
            LoadSlots(file, 4000, false, 60, loaded);
            SlotSave save;
            save.table = loaded.table;
            save.names = loaded.names;
            save.names[size_t(slot)] = name;
            save.newSlot = slot;
            save.newPicture = NewSprite(32, 24, 1);
            const auto image = TableImage(int16_t(10 * slot));
            save.tableData = image.data();
            save.tableSize = image.size();
            DisposeSlotSprites(loaded);
            ASSERT_EQ(CommitSlotSave(file, save).status, kRscOk);
            DisposeSprite(save.newPicture);
        }
    }

    std::unique_ptr<COpenScroll> Open(int16_t rows = 20)
    {
        return std::make_unique<COpenScroll>(rows, 3, 850, 4000, kColours, &table, nullptr, &result,
                                             831, 12, nullptr);
    }

    std::vector<uint8_t> table;
    uint16_t result = 99;
};

} // namespace slottest
