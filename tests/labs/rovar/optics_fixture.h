#pragma once

// A small optics world for the tests: shape records made by turning index-0
// geometry, conic rows, shape parameters for every type and a dot table,
// written as the lab's resource file and loaded as the lab loads them.

#include "../../engine/runtime/runtime_fixture.h"
#include "engine/runtime/CoreApi.h"
#include "labs/rovar/LabConstants.h"
#include "labs/rovar/optics/ObstacleHost.h"
#include "labs/rovar/optics/ShapeFormat.h"
#include "labs/rovar/optics/ShapeTables.h"
#include "labs/rovar/optics/TargetObstacle.h"
#include "support/sprite_items.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace opticstest {

using kvtest::SolidSprite;
using optics::ShapeParams;
using optics::ShapeRecord;

struct FixtureContent
{
    std::map<std::pair<int16_t, int16_t>, ShapeRecord> records;
    std::vector<optics::ConicRow> rows;
    std::map<int, ShapeParams> params;
    std::vector<int16_t> dots; // (key, value) words

    void Add(const std::vector<ShapeRecord>& list)
    {
        for (const ShapeRecord& r : list)
            records[{r.type, r.side}] = r;
    }

    static ShapeParams Params(int16_t behaviour, int frames = optics::kShapeFrames,
                              int16_t handle = 30, int16_t firstSprite = 500, int16_t offset = 36)
    {
        ShapeParams p;
        p.frameCount = frames;
        p.baseSprite = firstSprite;
        for (int k = 0; k < frames; ++k)
            p.frames[k] = {static_cast<int16_t>(firstSprite + k), offset, offset};
        p.behaviour = behaviour;
        p.handleDistance = handle;
        return p;
    }

    // Boxes, lenses, mixer, target and walls with the behaviours the lab's
    // own content gives them.
    static FixtureContent Standard()
    {
        FixtureContent c;
        struct Box
        {
            int16_t type;
            double halfLength, halfThickness;
            int16_t behaviour;
        };
        for (const Box& b :
             {Box{9, 30, 10, 0}, Box{10, 30, 3, 1}, Box{11, 25, 3, 4}, Box{16, 25, 3, 0},
              Box{17, 25, 3, 4}, Box{18, 30, 15, 2}, Box{19, 40, 3, 1}}) {
            c.Add(optics::BoxShapeRecords(b.type, b.halfLength, b.halfThickness));
            c.params[b.type] = Params(b.behaviour);
        }
        // The clear pane's sides without its parameters: a kind the content
        // gives no shape.
        c.Add(optics::BoxShapeRecords(optics::kClearPaneType, 25, 2));
        c.Add(optics::ConicLensRecords(0, 30, 8, 2));
        c.Add(optics::ConicLensRecords(1, 30, 3, 9));
        c.Add(optics::ConicLensRecords(2, 20, 5, 5 - 400.0 / 150));
        c.Add(optics::ConicLensRecords(3, 20, 3, 3 + 400.0 / 150));
        c.Add(optics::CircleLensRecords(4, 30, 7, 109));
        c.Add(optics::CircleLensRecords(5, 28, 12, 47));
        c.Add(optics::CircleLensRecords(6, 20, 4, 109));
        c.Add(optics::CircleLensRecords(7, 20, 7, 47));
        for (int16_t t = 0; t < 8; ++t)
            c.params[t] = Params(2);
        c.rows = {{1, 0, 0, 0, 150, 0},
                  {1, 0, 0, 0, -150, 0},
                  {1, 0, 0, 0, -150, 0},
                  {1, 0, 0, 0, 150, 0}};
        c.Add({optics::CircleShapeRecord(optics::kMixerType, 17, 45.0)});
        c.params[8] = Params(0, optics::kMixerFrames, 20, 700, 24);
        c.Add({optics::CircleShapeRecord(optics::kTargetType, 12, 45.0)});
        c.params[12] = Params(0, optics::kShapeFrames, 12, 520, 16);
        for (auto& f : c.params[12].frames)
            f.sprite = 520; // one frame; the colours follow it
        c.Add({optics::WallShapeRecord(398, 2, 10)});
        c.params[20] = Params(0);
        for (int16_t t : {13, 14, 15, 21})
            c.params[t] =
                Params(0, optics::kShapeFrames, 20, static_cast<int16_t>(400 + 10 * t), 20);
        for (int16_t mask = 1; mask < 32; ++mask) {
            c.dots.push_back(mask);
            c.dots.push_back(static_cast<int16_t>(mask - 1));
        }
        return c;
    }

    void Write(reswriter::ResFileWriter& w) const
    {
        WriteTo([&w](const char* type, uint16_t id, std::vector<uint8_t> data) {
            w.Add(type, id, data);
        });
    }

    // The same items through any adder of (type, id, data).
    template <typename Add> void WriteTo(Add&& w) const
    {
        std::vector<ShapeRecord> list;
        for (const auto& [key, r] : records)
            list.push_back(r);
        w("BY#", uint16_t(4000 + optics::kShapeRecordsId), optics::EncodeShapeRecordItem(list));
        w("IN#", uint16_t(4000 + optics::kConicRowsId), optics::EncodeConicRowItem(rows));
        for (const auto& [type, p] : params)
            w("IN#", uint16_t(4000 + optics::kShapeParamsBaseId + type),
              optics::EncodeShapeParamsItem(p));
        std::vector<uint8_t> dotItem;
        auto word = [&](int16_t v) {
            dotItem.push_back(uint8_t(v & 0xFF));
            dotItem.push_back(uint8_t((uint16_t(v) >> 8) & 0xFF));
        };
        word(static_cast<int16_t>(dots.size()));
        for (int16_t v : dots)
            word(v);
        w("IN#", uint16_t(4000 + optics::kTargetDotTableId), dotItem);
    }
};

// Collects what an element queues.
class RayLog : public IRayQueue
{
public:
    void QueueRay(std::unique_ptr<CRay> ray) override { rays.push_back(*ray); }
    std::vector<CRay> rays;
};

// The engine with the lab's block open and the tables loaded.
class OpticsTest : public kvtest::AppTest
{
protected:
    OpticsTest() { SetTableGeometry(kLabTableSize, kLabTableOrigin); }
    ~OpticsTest() override
    {
        FreeObstacleShapes();
        FreeTargetDotTable();
    }

    // Writes the content as block 4 and loads it; extra items may be added.
    void Load(const FixtureContent& content,
              const std::function<void(reswriter::ResFileWriter&)>& more = {})
    {
        reswriter::ResFileWriter w;
        content.Write(w);
        if (more)
            more(w);
        WriteBlock(4, w);
        app.SetCurrentModule(4);
        ASSERT_TRUE(app.OpenResourceFile(4, 0));
        std::string error;
        ASSERT_TRUE(LoadObstacleShapes(&error)) << error;
        ASSERT_TRUE(LoadTargetDotTable(&error)) << error;
    }

    void LoadStandard() { Load(FixtureContent::Standard()); }

    // Like LoadStandard, with solid pictures for the fixture's sprite ids and
    // the screen's objects, so that elements have picture sizes and
    // animations.
    void LoadWithPictures(const std::function<void(reswriter::ResFileWriter&)>& more = {})
    {
        Load(FixtureContent::Standard(), [&more](reswriter::ResFileWriter& w) {
            if (more)
                more(w);
            for (int id = 500; id < 508; ++id)
                w.Add("SPR", uint16_t(4000 + id), SolidSprite(72, 72, 30));
            for (int id = 520; id < 528; ++id)
                w.Add("SPR", uint16_t(4000 + id), SolidSprite(32, 32, 30));
            for (int id = 530; id < 558; ++id)
                w.Add("SPR", uint16_t(4000 + id), SolidSprite(40, 40, 30));
            for (int id = 610; id < 618; ++id)
                w.Add("SPR", uint16_t(4000 + id), SolidSprite(32, 32, 30));
            for (int id = 700; id < 716; ++id)
                w.Add("SPR", uint16_t(4000 + id), SolidSprite(48, 48, 30));
        });
        // The dot patterns live in block 6; without its file the engine would
        // ask for the program's CD.
        reswriter::ResFileWriter dots;
        for (int id = 6300; id < 6371; ++id)
            dots.Add("SPR", uint16_t(id), SolidSprite(32, 32, 11));
        WriteBlock(6, dots);
        app.CreateScreenObjects();
        m_screen = true;
    }

private:
    bool m_screen = false;

protected:
    void TearDown() override
    {
        if (m_screen)
            app.DestroyScreenObjects();
    }
};

// The lab's module over the content the builder wrote into a data folder:
// its resource files open, the screen objects made (so pictures have their
// sizes), and the obstacle shapes and target dots loaded from it.
class ShippedOpticsTest : public kvtest::AppTest
{
protected:
    explicit ShippedOpticsTest(const std::string& dataDir)
    {
        SetTableGeometry(kLabTableSize, kLabTableOrigin);
        app.SetResourcePath(dataDir + "/");
        app.SetProgramDir(dataDir + "/");
        app.SetCurrentModule(4);
        loaded = app.OpenResourceFile(0, 0) && app.OpenResourceFile(4, 0) &&
                 app.OpenResourceFile(6, 0) && app.OpenResourceFile(8, 0);
        app.CreateScreenObjects();
        if (loaded)
            loaded = LoadObstacleShapes(&error) && LoadTargetDotTable(&error);
    }
    ~ShippedOpticsTest() override
    {
        FreeObstacleShapes();
        FreeTargetDotTable();
        app.DestroyScreenObjects();
    }

    bool loaded = false;
    std::string error;
};

} // namespace opticstest
