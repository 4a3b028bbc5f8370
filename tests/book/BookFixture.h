#pragma once

// The book on the real engine, headless: a small book of our own in block
// 5, entered from the lab's module by a module push as the lab does it.

#include "book/BookFormat.h"
#include "book/FBModule.h"
#include "book/FBook.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/EObjectCORE.h"
#include "framework/GlyphFont.h"
#include "support/engine_app.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace booktest {

using kvtest::SolidSprite;

inline std::vector<uint8_t> Record(uint16_t kind, uint16_t textId)
{
    FBPageRecord r;
    r.kind = kind;
    r.textId = textId;
    return EncodePageRecord(r);
}

inline std::vector<uint8_t> Text(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

class BookScreenTest : public kvtest::EngineAppTest
{
protected:
    // The engine's screen update runs queued animation steps to their end,
    // which a clock that stands still never reaches: this one moves a
    // millisecond at every reading.
    platform::FakeClock moving{1000, 1};
    platform::ScopedClock movingScope{moving};

    // Every page of every section has a record and a text, except the
    // light section's page 5 (cut short) and page 6 (missing).
    // Light-section pages a test gives its own text or record.
    std::map<int, std::string> texts;
    std::map<int, FBPageRecord> records;
    // Items a test adds before the book's are written.
    virtual void AddMore() {}

    void SetUp() override
    {
        for (int16_t section : {kBookElecSection, kBookSoundSection, kBookRovarSection}) {
            const int base = BookSectionBase(section);
            AddItem(5, "PAL", base, screentest::Palette());
            AddItem(5, "SPR", base, SolidSprite(kvtest::kScreenW, kvtest::kScreenH, 30 + section));
            for (int page = 1; page <= BookPageCount(section); ++page) {
                const int textId = base + 200 + page;
                std::vector<uint8_t> record = Record(page == 1 ? 1 : 2, uint16_t(textId));
                if (section == kBookRovarSection && records.count(page))
                    record = EncodePageRecord(records[page]);
                if (section == kBookRovarSection && page == 5)
                    record.resize(kPageRecordSize - 1);
                if (!(section == kBookRovarSection && page == 6))
                    AddItem(5, "FBP", base + page, record);
                std::string text = "??Page " + std::to_string(page) + ">Words <#5301,2>here.";
                if (section == kBookRovarSection && page == 2)
                    text = "??Two>Look <#5301,3>here <#5302,5000>and more words";
                if (section == kBookRovarSection && texts.count(page))
                    text = texts[page];
                AddItem(5, "CST", textId, Text(text));
            }
        }
        // The page font: capitals on a 14-pixel line pitch.
        std::vector<glyphsheet::Glyph> glyphs;
        for (char c = ' '; c <= 'z'; ++c)
            glyphs.push_back(fwtest::Solid(c, c == ' ' ? 3 : 5, 8, 3, c == ' ' ? 0 : 7));
        for (int id : {5070, 5071, 5072}) {
            fwtest::FontItems font = fwtest::MakeFont(glyphs);
            AddItem(5, "SPR", id, std::move(font.sheet));
            AddItem(5, "IST", id, std::move(font.order));
        }
        AddItem(5, "SPR", 5301, SolidSprite(10, 8, 60));
        AddItem(5, "SPR", 5302, SolidSprite(9, 9, 61));
        AddMore();
        Start();
        app.tables[4] = ModuleJumpTable{};
        app.tables[5] = BookModuleJumpTable;
        app.EnterModule(4, 1);
        ASSERT_EQ(app.GetCurrentModule(), 4);
    }

    // What the lab's book button does.
    void EnterFromLab()
    {
        g_BookSection = kBookRovarSection;
        g_BookPage = 1;
        PushModule(int16_t(kBookModule));
        RunTicks(2);
    }

    FBModule* Screen() { return GetBookScreen(); }

    // A button's action, with the transitions the framework carries out
    // after the click that ran it.
    template <class F> void Click(F action)
    {
        action();
        if (EObjectCORE* module = GetCurrentModule())
            module->RunDeferredTransitions();
    }
};

} // namespace booktest
