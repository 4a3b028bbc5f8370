// The book's own content, built from content/block5 as the build builds it,
// read through the real book screen: every page of every section by the
// page buttons, every link, every contents entry and every demonstration,
// every demonstration panel inside its page, and every help text in the
// book's bubble.

#include "book/BookFormat.h"
#include "book/FBButtons.h"
#include "book/FBDemoFrame.h"
#include "book/FBModule.h"
#include "book/FBNotesFrame.h"
#include "book/FBScrollTOCList.h"
#include "book/FBook.h"
#include "engine/runtime/CoreApi.h"
#include "framework/CString2.h"
#include "framework/CTextBox.h"
#include "framework/EFilmStrip.h"
#include "framework/EObjectCORE.h"
#include "framework/GlyphFont.h"
#include "framework/PeMouseOverHelp.h"
#include "support/bubble_fit.h"
#include "support/engine_app.h"
#include "tools/resbuild/Builder.h"
#include "tools/resbuild/Manifest.h"
#include "tools/resbuild/Picture.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

class BookContentTest : public kvtest::EngineAppTest
{
protected:
    // Animations and sounds run by the clock: this one moves a millisecond at
    // every reading, so that waits on them come to an end.
    platform::FakeClock moving{1000, 1};
    platform::ScopedClock movingScope{moving};
    std::map<std::pair<std::string, int>, std::vector<uint8_t>> items;

    void SetUp() override
    {
        const resbuild::BuiltBlock block =
            resbuild::BuildBlock(resbuild::LoadManifest(KV_CONTENT_DIR "/block5/manifest.txt"));
        for (const resbuild::BuiltItem& item : block.items) {
            items[{item.type, item.id}] = item.data;
            // The test's engine gives every block its palette, background and origin.
            if (item.id == 5000 && (item.type == "PAL" || item.type == "SPR" || item.type == "PNT"))
                continue;
            AddItem(5, item.type.c_str(), item.id, item.data);
        }
        // The book's fonts, where the content has none yet.
        for (int id : {5070, 5071, 5072}) {
            if (items.count({"SPR", id}))
                continue;
            fwtest::FontItems font = fwtest::MakeFont(fwtest::TestGlyphs());
            AddItem(5, "SPR", id, std::move(font.sheet));
            AddItem(5, "IST", id, std::move(font.order));
        }
        Start();
        app.tables[4] = ModuleJumpTable{};
        app.tables[5] = BookModuleJumpTable;
        app.EnterModule(4, 1);
        g_BookSection = kBookRovarSection;
        g_BookPage = 1;
        PushModule(int16_t(kBookModule));
        RunTicks(2);
        ASSERT_NE(Screen(), nullptr);
    }

    FBModule* Screen() { return GetBookScreen(); }

    const std::vector<uint8_t>& Item(const char* type, int id)
    {
        static const std::vector<uint8_t> none;
        auto it = items.find({type, id});
        return it == items.end() ? none : it->second;
    }

    std::string TitleOf(int16_t section, int16_t page)
    {
        const std::vector<uint8_t>& record = Item("FBP", PageResourceIdFor(section, page));
        std::optional<FBPageRecord> r = ReadPageRecord(record.data(), record.size());
        if (!r)
            return "";
        const std::vector<uint8_t>& text = Item("CST", r->textId);
        return ParsePageText(text.data(), text.size(), BookPageCount(section)).title;
    }

    // The page the book shows, with its own title and no demo left running.
    void ExpectOnPage(int16_t section, int16_t page)
    {
        EXPECT_EQ(g_BookSection, section);
        EXPECT_EQ(Screen()->GetShownPage(), page);
        ASSERT_NE(Screen()->GetPageRecord(), nullptr);
        ASSERT_NE(Screen()->GetNotesFrame(), nullptr);
        EXPECT_EQ(Screen()->GetNotesFrame()->GetPageText().title, TitleOf(section, page));
        EXPECT_EQ(Screen()->GetPageRecord()->IsContents(), page == 1);
    }

    // A link's picture names the page it leads to: within a section one
    // picture leads to one page, and one page is named by one picture.
    struct LinkNames
    {
        std::map<int, int> pageOf;    // by picture
        std::map<int, int> pictureOf; // by page
    };

    // Presses each link of the shown page where its picture is drawn, in the
    // text or on the "See Also:" line, and comes back.
    void FollowLinks(int16_t section, int16_t page, std::set<int>& reached, LinkNames& names)
    {
        FBNotesFrame* notes = Screen()->GetNotesFrame();
        const int count = notes->GetLinkCount();
        EXPECT_EQ(count, int(notes->GetPageText().links.size()));
        for (int i = 0; i < count; ++i) {
            const FBLinkEntry link = Screen()->GetNotesFrame()->GetLink(i);
            SCOPED_TRACE("link " + std::to_string(i) + " to " + std::to_string(link.target));
            if (!link.soundLink) {
                const int namedPage = names.pageOf.emplace(link.picture, link.target).first->second;
                EXPECT_EQ(namedPage, link.target)
                    << "picture " << link.picture << " also leads to page " << namedPage;
                const int namingPicture =
                    names.pictureOf.emplace(link.target, link.picture).first->second;
                EXPECT_EQ(namingPicture, link.picture)
                    << "page " << link.target << " is also named by picture " << namingPicture;
            }
            const bool inText = link.active != 0;
            const bool onLine = link.linePosition >= 0;
            if (!inText && !onLine && !link.soundLink)
                continue; // scrolled out of the text's window and listed elsewhere
            if (link.soundLink) {
                EXPECT_FALSE(Item("SND", link.target).empty());
                if (!inText)
                    continue;
            }
            const CPoint16 at = inText ? link.textPoint : link.linePoint;
            const CPoint16 press{
                int16_t(at.x + (link.pictureRect.left + link.pictureRect.right) / 2),
                int16_t(at.y + (link.pictureRect.top + link.pictureRect.bottom) / 2)};
            EXPECT_EQ(Screen()->GetNotesFrame()->ClickLink(press), 1);
            if (link.soundLink) {
                ExpectOnPage(section, page);
                continue;
            }
            ExpectOnPage(section, link.target);
            reached.insert(link.target);
            ASSERT_TRUE(Screen()->CanGoBack());
            Screen()->BackAction(false);
            ExpectOnPage(section, page);
        }
    }

    void PlayDemos()
    {
        FBDemoFrame* demos = Screen()->GetDemoFrame();
        ASSERT_NE(demos, nullptr);
        const FBPageRecord* r = Screen()->GetPageRecord();
        int present = 0;
        for (const FBDemoEntry& d : r->demos)
            present += d.id > 0 ? 1 : 0;
        EXPECT_EQ(demos->GetDemoCount(), present);
        // Forward, then back, so that a type-6 page runs with and without its intro.
        for (int16_t n = 1; n <= present; ++n)
            demos->PlayDemo(n);
        for (int16_t n = int16_t(present - 1); n >= 1; --n)
            demos->PlayDemo(n);
        EXPECT_EQ(demos->GetPlayedCount(), present > 0 ? 2 * present - 1 : 0);
    }
};

TEST_F(BookContentTest, EveryPageLinkContentsEntryAndDemonstrationOfEverySection)
{
    for (int16_t section : {kBookRovarSection, kBookElecSection, kBookSoundSection}) {
        SCOPED_TRACE("section " + std::to_string(section));
        Screen()->SectionTabAction(section);
        ExpectOnPage(section, 1);
        const int16_t pages = BookPageCount(section);

        // Every contents entry leads to the page it names.
        const std::vector<uint8_t>& table = Item("IN#", PageResourceIdFor(section, 1));
        std::optional<std::vector<int16_t>> entries = ReadContentsTable(table.data(), table.size());
        ASSERT_TRUE(entries.has_value());
        std::set<int> listed(entries->begin(), entries->end());
        EXPECT_EQ(listed.size(), size_t(pages - 1)) << "every text page is in the contents";
        ASSERT_NE(Screen()->GetNotesFrame()->GetContentsList(), nullptr);
        EXPECT_EQ(Screen()->GetNotesFrame()->GetContentsList()->GetLineCount(),
                  int(entries->size()));
        for (size_t line = 0; line < entries->size(); ++line) {
            const int16_t page = (*entries)[line];
            SCOPED_TRACE("contents line " + std::to_string(line) + " to " + std::to_string(page));
            ASSERT_NE(Screen()->GetNotesFrame()->GetContentsList(), nullptr);
            Screen()->GetNotesFrame()->GetContentsList()->SelectionChanged(int16_t(line));
            GetCurrentModule()->RunDeferredTransitions();
            ExpectOnPage(section, page);
            Screen()->ContentsAction();
            ExpectOnPage(section, 1);
        }

        // Page by page with the next button, following links and playing demos.
        std::set<int> reached;
        LinkNames names;
        for (int16_t page = 1; page <= pages; ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            ExpectOnPage(section, page);
            if (HasFailure())
                return;
            FollowLinks(section, page, reached, names);
            PlayDemos();
            EXPECT_EQ(Screen()->CanGoNext(), page < pages);
            if (page < pages)
                Screen()->PageStepAction(1, false);
        }
        // And back with the previous button.
        for (int16_t page = pages; page > 1; --page)
            Screen()->PageStepAction(-1, false);
        ExpectOnPage(section, 1);
        EXPECT_GT(reached.size(), size_t(pages / 2)) << "most pages are linked from another";
    }
}

// The demo window, its buttons and labels draw nothing past the edges of
// the right-hand page: the screen there stays as the section's contents
// page, which shows no demonstration, leaves it.
TEST_F(BookContentTest, EveryDemonstrationPanelLiesInsideThePage)
{
    for (int16_t section : {kBookRovarSection, kBookElecSection, kBookSoundSection}) {
        SCOPED_TRACE("section " + std::to_string(section));
        Screen()->SectionTabAction(section);
        ExpectOnPage(section, 1);
        ASSERT_FALSE(Screen()->GetDemoFrame()->GetWindow()->IsVisible());
        UpdateScreen(0);
        std::vector<uint8_t> bare(size_t(kvtest::kScreenW) * kvtest::kScreenH);
        for (int y = 0; y < kvtest::kScreenH; ++y)
            for (int x = 0; x < kvtest::kScreenW; ++x)
                bare[size_t(y) * kvtest::kScreenW + x] = Work(x, y);
        auto bareAt = [&](int x, int y) { return bare[size_t(y) * kvtest::kScreenW + x]; };

        // The page is the paper around the demo window's corner.
        const CPoint16 corner = Screen()->GetDemoFrame()->GetWindow()->GetPosition();
        const uint8_t paper = bareAt(corner.x, corner.y);
        int left = corner.x, right = corner.x, bottom = corner.y;
        while (left > 0 && bareAt(left - 1, corner.y) == paper)
            --left;
        while (right + 1 < kvtest::kScreenW && bareAt(right + 1, corner.y) == paper)
            ++right;
        while (bottom + 1 < kvtest::kScreenH && bareAt(corner.x, bottom + 1) == paper)
            ++bottom;
        ASSERT_LT(bottom, kvtest::kScreenH - 1) << "the page ends above the screen's edge";

        bool panels = false;
        for (int16_t page = 2; page <= BookPageCount(section); ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            Screen()->PageStepAction(1, false);
            ExpectOnPage(section, page);
            FBDemoFrame* demos = Screen()->GetDemoFrame();
            if (!demos->GetWindow()->IsVisible() && demos->GetDemoCount() == 0)
                continue;
            panels = true;
            UpdateScreen(0);
            int outside = 0;
            for (int y = corner.y; y < kvtest::kScreenH; ++y)
                for (int x = left - 4; x < kvtest::kScreenW; ++x)
                    if ((x < left || x > right || y > bottom) && Work(x, y) != bareAt(x, y))
                        ++outside;
            EXPECT_EQ(outside, 0) << "pixels drawn past the page (" << left << ", " << right << ", "
                                  << bottom << ")";
        }
        EXPECT_TRUE(panels) << "the section shows demonstrations";
    }
}

TEST_F(BookContentTest, EveryHelpTextShowsWholeInTheBooksBubble)
{
    auto* book = dynamic_cast<FBook*>(GetCurrentModule());
    ASSERT_NE(book, nullptr);
    auto* help = dynamic_cast<PeMouseOverHelp*>(book->GetHelpHandler());
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(items.count({"SPR", 5072})) << "the bubble's font is the content's own";
    // The print button stands in for each item that has help: the bubble
    // reads the hovered item's help id.
    EVisualItem* item = Screen()->GetPrintButton();
    ASSERT_NE(item, nullptr);
    uint16_t ownId = 0;
    ASSERT_TRUE(item->GetHelpId(&ownId));
    int shown = 0;
    for (uint16_t id = 1; id < 256; ++id) {
        item->SetHelpId(id);
        help->MouseEnter(item, CPoint16(100, 100));
        CString2 text;
        help->GetHelpText(text);
        if (text.GetLength() == 0)
            continue;
        SCOPED_TRACE("help id " + std::to_string(id) + ": \"" + text.GetBuffer() + "\"");
        help->ShowBubble(CPoint16(100, 100));
        ASSERT_NE(help->GetText(), nullptr);
        EXPECT_EQ(kvtest::BubbleTextOverflow(help->GetText()->GetTextBox()), "");
        help->HideBubble();
        help->MouseLeave(item);
        ++shown;
    }
    item->SetHelpId(ownId);
    EXPECT_GE(shown, 38) << "the texts of the book's buttons and title pictures";
}

// The book's pictures as their sources draw them, at the size the book
// shows them.
QImage BookPicture(const char* path)
{
    return resbuild::LoadSourceImage(std::string(KV_CONTENT_DIR "/block5/") + path, 280, 280, true);
}

// Whether a pixel is, give or take the smoothing of its edges, this colour.
bool Near(const QImage& image, int x, int y, QRgb colour)
{
    const QRgb p = image.pixel(x, y);
    return qAlpha(p) > 200 && std::abs(qRed(p) - qRed(colour)) < 40 &&
           std::abs(qGreen(p) - qGreen(colour)) < 40 && std::abs(qBlue(p) - qBlue(colour)) < 40;
}

// In the eye, the light goes in through the pupil: wherever the iris is
// drawn, the rays cross its column only in the gap between its two halves,
// clear of both.
TEST(BookPictures, TheEyesLightPassesThroughThePupil)
{
    const QImage eye = BookPicture("light/art/eye.svg");
    ASSERT_FALSE(eye.isNull());
    const QRgb iris = qRgb(0x3c, 0x8c, 0xe0);
    const QRgb rays[] = {qRgb(0xe0, 0xa0, 0x00), qRgb(0xe0, 0x3c, 0x3c)};
    int irisColumns = 0;
    for (int x = 0; x < eye.width(); ++x) {
        std::vector<int> irisRows;
        std::vector<int> rayRows;
        for (int y = 0; y < eye.height(); ++y) {
            if (Near(eye, x, y, iris))
                irisRows.push_back(y);
            for (QRgb ray : rays)
                if (Near(eye, x, y, ray)) {
                    rayRows.push_back(y);
                    break;
                }
        }
        if (irisRows.size() < 4)
            continue;
        SCOPED_TRACE("column " + std::to_string(x));
        ++irisColumns;
        // The pupil is the widest gap between the iris's rows.
        size_t gap = 1;
        for (size_t i = 1; i < irisRows.size(); ++i)
            if (irisRows[i] - irisRows[i - 1] > irisRows[gap] - irisRows[gap - 1])
                gap = i;
        const int pupilTop = irisRows[gap - 1];
        const int pupilBottom = irisRows[gap];
        EXPECT_GT(pupilBottom - pupilTop, 20) << "the pupil is open";
        EXPECT_FALSE(rayRows.empty()) << "the light crosses the iris's place";
        for (int y : rayRows) {
            EXPECT_GT(y, pupilTop + 2) << "light on the iris above the pupil";
            EXPECT_LT(y, pupilBottom - 2) << "light on the iris below the pupil";
        }
    }
    EXPECT_GE(irisColumns, 3) << "the iris is drawn";
}

// The cover's light is split as a prism splits it: down its right edge,
// below the lamp, the colours come in the rainbow's order, red, bent the
// least, at the top.
TEST(BookPictures, TheCoversSpectrumRunsFromRedToViolet)
{
    const QImage cover = BookPicture("light/art/cover.svg");
    ASSERT_FALSE(cover.isNull());
    const QRgb spectrum[] = {qRgb(0xff, 0x2a, 0x2a), qRgb(0xf0, 0x8c, 0x1c), qRgb(0xff, 0xe0, 0x40),
                             qRgb(0x2a, 0xa0, 0x40), qRgb(0x3a, 0x5a, 0xff), qRgb(0x4b, 0x00, 0x82),
                             qRgb(0xb0, 0x40, 0xff)};
    const int x = cover.width() - 16;
    std::vector<int> order;
    for (int y = cover.height() / 3; y < cover.height(); ++y)
        for (int c = 0; c < int(std::size(spectrum)); ++c)
            if (Near(cover, x, y, spectrum[c]) && (order.empty() || order.back() != c))
                order.push_back(c);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

} // namespace
