// The shipped items of the table's file, probe, example and print commands,
// as the builder wrote them into the data folder.

#include "optics_fixture.h"

#include "engine/runtime/ScreenApi.h"
#include "labs/rovar/BeamSegment.h"
#include "labs/rovar/files/FileTypes.h"
#include "labs/rovar/table/TableFileCommands.h"
#include "labs/rovar/table/TableWizard.h"

#include <gtest/gtest.h>

namespace {

// Runs against the real data folder. A constructor cannot stop a test with ASSERT, so it notes
// success in loaded and the cause in error, and every test has to check loaded first.
class TableFilesContentTest : public kvtest::AppTest
{
protected:
    TableFilesContentTest()
    {
        SetTableGeometry(kLabTableSize, kLabTableOrigin);
        app.SetResourcePath(std::string(KV_DATA_DIR) + "/");
        app.SetCurrentModule(4);
        // The && stops at the first file that fails to open, and the shapes and target dots are
        // read only when all three files are open.
        loaded =
            app.OpenResourceFile(0, 0) && app.OpenResourceFile(4, 0) && app.OpenResourceFile(6, 0);
        app.CreateScreenObjects();
        if (loaded)
            loaded = LoadObstacleShapes(&error) && LoadTargetDotTable(&error);
    }
    ~TableFilesContentTest() override
    {
        FreeObstacleShapes();
        FreeTargetDotTable();
        app.DestroyScreenObjects();
    }
    CPoint16 Size(int16_t sprite)
    {
        // Starting from 0 means that a call which fills in nothing yields an empty size, which the
        // size checks below refuse.
        int16_t w = 0, h = 0;
        GetSpriteSize(sprite, &w, &h);
        return CPoint16(w, h);
    }

    bool loaded = false;
    std::string error;
};

TEST_F(TableFilesContentTest, TypeListsFramesAndProbePictures)
{
    ASSERT_TRUE(loaded) << error;
    const CFileTypeTable tables = CFileTypeTable::Load(kImportTypesId, 1);
    ASSERT_EQ(tables.types.size(), 2u);
    EXPECT_EQ(tables.types[0].signature, (std::vector<uint8_t>{0x4C, 0x54, 0x49, 0x4C}));
    EXPECT_EQ(tables.types[1].signature, (std::vector<uint8_t>{0x4C, 0x49, 0x54, 0x4C}));
    const CFileTypeTable pictures = CFileTypeTable::Load(kExportTypesId, 0);
    ASSERT_EQ(pictures.types.size(), 2u);
    EXPECT_EQ(pictures.GetEntry(0), "bmp");
    EXPECT_EQ(pictures.GetEntry(1), "pcx");
    EXPECT_EQ(SplitFilterText(pictures.filterText).size(), 2u);

    // The table's surface copy lands at (22, 21) and is 398 x 396; the frame
    // stays on the screen at (197, 3).
    for (int16_t frame : {kExportFramePicture, kPrintFramePicture, kPrintBeamsOnlyFramePicture}) {
        // The lower limits are 22 + 398 = 420 and 21 + 396 = 417, so that the surface fits into
        // the frame. The upper limits keep the frame on a 640 by 480 screen: 640 - 197 = 443 and
        // 480 - 3 = 477.
        const CPoint16 s = Size(frame);
        EXPECT_GE(s.x, 420) << frame;
        EXPECT_GE(s.y, 417) << frame;
        EXPECT_LE(s.x, 443) << frame;
        EXPECT_LE(s.y, 477) << frame;
    }
    EXPECT_GT(Size(kProbeOffPicture).x, kProbeHotSpot.x);
    // One probe picture for each of the seven colours; the hot spot must fall within its picture.
    for (int16_t c = 0; c < 7; ++c) {
        EXPECT_GT(Size(int16_t(kProbeLeftPictures + c)).y, kProbeHotSpotLeftHalf.y) << c;
        EXPECT_GT(Size(int16_t(kProbeRightPictures + c)).x, kProbeHotSpotRightHalf.x) << c;
    }
}

TEST_F(TableFilesContentTest, EveryExampleTableLoadsAndTraces)
{
    ASSERT_TRUE(loaded) << error;
    const int16_t n = CountExampleLayouts();
    EXPECT_GE(n, 5);
    CTableWizard table;
    table.Init(kLabTableFrame);
    for (int16_t i = 0; i < n; ++i) {
        std::string why;
        // One table object serves all layouts, so it is reset before each load and its rays are
        // cleared before each trace.
        table.Reset();
        ASSERT_TRUE(table.LoadLayoutResource(int16_t(kFirstExampleLayout + i), 0, nullptr, 0, &why))
            << i << ": " << why;
        EXPECT_FALSE(table.GetSources().empty()) << i;
        table.ShowAllPlaced();
        table.ClearRays();
        table.TraceRays(0);
        EXPECT_EQ(g_TraceStatus, 0) << i;
        EXPECT_GT(table.GetSegments().size(), 1u) << i;
    }
}

} // namespace
