// Scrollable text lists: the top line's bounds, the bar's thumb for the
// list, selection by clicks, lines inserted before the selection and lines
// shortened with an ellipsis.

#include "FrameworkFixture.h"
#include "ListFixture.h"

#include "framework/EScrollableTextList.h"
#include "framework/FontRegistry.h"
#include "framework/SpriteGlue.h"

#include <cmath>

using namespace fwtest;
using kvtest::SpriteItem;

namespace {

using Button = platform::NullEventQueue::Button;

// List and picture numbers are used in two forms: Enter files the tall arrows and the string list
// under 2000 plus the number, while the specs and LoadStringList are handed the bare number.
constexpr int16_t kFont = 40;
constexpr int16_t kArrow = 20;   // 3 rows of 10 x 10
constexpr int16_t kTall = 21;    // 3 rows of 10 x 60
constexpr int16_t kLines20 = 60; // "Line 1" .. "Line 20"
constexpr EFilmStripSpec kArrowSpec{kArrow, 3, 1, 10, 10};
constexpr EFilmStripSpec kTallSpec{kTall, 3, 1, 10, 60};
constexpr uint8_t kColours[4] = {30, 31, 32, 33};
constexpr uint8_t kHighlight = 90;

// Turns the selection callback into entries of the shared Log(), so a test can check how often it
// was called as well as the final selection.
class LogList : public EScrollableTextList
{
public:
    using EScrollableTextList::EScrollableTextList;
    void SelectionChanged(int16_t line) override
    {
        Log().push_back("selected " + std::to_string(line));
    }
};

class TextListTest : public ListTest
{
protected:
    // The resources have to be in place before Start(), and the font is registered only once the
    // framework has been entered. The log is emptied last, so a test sees just the entries it
    // causes itself.
    LogDirector* Enter()
    {
        AddListContent(kFont, kArrow);
        // 180 rows of pixels divided by 60 give the three pictures the colours 40, 41 and 42.
        AddItem(2, "SPR", 2000 + kTall,
                SpriteItem(10, 180, [](int, int y) { return uint8_t(40 + y / 60); }));
        AddItem(2, "IST", 2000 + kLines20, StringList(Numbered("Line ", 20)));
        Start();
        // Being static, the variable can be set by a lambda that captures nothing; each call of
        // Enter overwrites it with the new director.
        static LogDirector* a;
        EnterFramework([] { return a = new LogDirector("A"); });
        RegisterFont(kFont, 12, 1);
        SetDefaultTextColor(kHighlight, 0);
        Log().clear();
        return a;
    }
    // Eight rows 60 wide at (100, 100), its bar to the right.
    LogList* MakeList(LogDirector* a, int16_t rows = 8, bool frame = false,
                      const EFilmStripSpec& arrows = kArrowSpec)
    {
        // The caller must delete the list. The same spec serves both arrows, and the width of 60
        // from x 100 puts the bar at x 160.
        return new LogList(a, CPoint16(100, 100), 60, rows, kFont, 5, kColours, arrows, arrows,
                           CPoint16(0, 0), frame ? 1 : 0);
    }
    void AddLines(LogList* list, int n)
    {
        // Index -1 appends. The strings are handed over to the list, and the rows and the bar are
        // brought up to date once, after the last insertion.
        for (int i = 0; i < n; ++i)
            list->InsertLine(new CString2(("Line " + std::to_string(i + 1)).c_str()), -1);
        list->RefreshRows();
        list->GetScrollBar()->Relayout();
    }
    // `row` counts from the top visible row, not from the first line of the list, so the result
    // depends on the scroll position.
    static std::string Shown(LogList* list, int row)
    {
        CEmbedableString& t = list->GetRow(int16_t(row))->GetText();
        return std::string(t.GetBuffer(), size_t(t.GetLength()));
    }
    void Draw()
    {
        RunTicks(2);
        UpdateScreen(0);
    }
};

// Each case sets a starting line, makes one move through a member pointer and compares the top
// line. With 20 lines in 8 rows a page moves by 7 and page down stops at 20 - 8 = 12, so 10 gives
// 12 and not 17. Line down is bounded by the last line instead, so 19 is reachable.
TEST_F(TextListTest, TheTopLineStaysInsideTheList)
{
    LogDirector* a = Enter();
    LogList* list = MakeList(a);
    list->LoadStringList(kLines20, -1);
    ASSERT_EQ(list->GetLineCount(), 20);
    using Move = void (EScrollableTextList::*)();
    struct Case
    {
        const char* name;
        int16_t from;
        Move move;
        int16_t to;
    };
    const Case cases[] = {
        {"page down", 10, &EScrollableTextList::PageDown, 12},
        {"page down at the end", 12, &EScrollableTextList::PageDown, 12},
        {"page up", 12, &EScrollableTextList::PageUp, 5},
        {"page up near the top", 3, &EScrollableTextList::PageUp, 0},
        {"line down", 4, &EScrollableTextList::LineDown, 5},
        {"line down at the last line", 19, &EScrollableTextList::LineDown, 19},
        {"line up at the top", 0, &EScrollableTextList::LineUp, 0},
        {"line up", 7, &EScrollableTextList::LineUp, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Offsets are in pixels, hence the factor; the assertion below makes sure the move really
        // starts from the intended line.
        list->ScrollToOffset(c.from * list->GetRowHeight());
        ASSERT_EQ(list->GetTopLine(), c.from);
        (list->*c.move)();
        EXPECT_EQ(list->GetTopLine(), c.to);
    }
    list->ScrollToOffset(100000);
    EXPECT_EQ(list->GetTopLine(), 19) << "beyond the content: the last line";
    EXPECT_EQ(Shown(list, 0), "Line 20");
    EXPECT_EQ(Shown(list, 1), "");
    list->ScrollToOffset(-50);
    EXPECT_EQ(list->GetTopLine(), 0);
    EXPECT_TRUE(list->IsAtTop());
    delete list;

    // Without lines every move leaves the top line at -1.
    list = MakeList(a);
    for (Move m : {&EScrollableTextList::LineDown, &EScrollableTextList::LineUp,
                   &EScrollableTextList::PageDown, &EScrollableTextList::PageUp})
        (list->*m)();
    list->ScrollToOffset(30);
    EXPECT_EQ(list->GetTopLine(), -1);
    EXPECT_TRUE(list->IsAtTop());
    EXPECT_TRUE(list->IsAtBottom());
    delete list;
}

TEST_F(TextListTest, TheThumbMapsTheTopLineOntoTheTrack)
{
    LogDirector* a = Enter();
    LogList* list = MakeList(a);
    const int16_t rowHeight = list->GetRowHeight();
    ASSERT_GT(rowHeight, 0);
    const int16_t height = int16_t(8 * rowHeight);
    const int16_t track = int16_t(height - 20);
    ETextListScrollBar* bar = list->GetScrollBar();
    EXPECT_EQ(bar->GetBounds(), CRect16(160, 110, 170, int16_t(110 + track)));
    EXPECT_EQ(bar->GetFirstArrow()->GetPosition(), CPoint16(160, 100));
    EXPECT_EQ(bar->GetSecondArrow()->GetPosition(), CPoint16(160, int16_t(100 + height - 10)));
    EXPECT_DOUBLE_EQ(bar->GetTrackFactor(), double(height) / track);

    struct Case
    {
        int lines;
        int16_t top;
    };
    for (const Case c : {Case{20, 0}, Case{20, 5}, Case{20, 12}, Case{40, 17}, Case{9, 1}}) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines from " << c.top);
        // Every case starts with a new list, so the bar has to be fetched again; the pointer from
        // the deleted list must not be used.
        delete list;
        list = MakeList(a);
        bar = list->GetScrollBar();
        AddLines(list, c.lines);
        list->ScrollToOffset(c.top * rowHeight);
        bar->SyncThumb();
        const double scale = double(c.lines) / 8;
        // The thumb shrinks as lines are added but not below 10 pixels, and it can't be longer
        // than the track.
        const int16_t length = int16_t(std::max(10.0, std::trunc(track / scale)));
        EXPECT_EQ(bar->GetThumbLength(), std::min<int16_t>(length, track));
        const int16_t target =
            int16_t(std::trunc(c.top * rowHeight / (scale * bar->GetTrackFactor())));
        EXPECT_EQ(bar->GetThumbTarget(), target);
        EXPECT_EQ(bar->GetThumbOffset(), target);
        // A thumb let go where it is leaves the content where it is.
        bar->FollowThumb();
        EXPECT_EQ(list->GetTopLine(), c.top);
    }
    bar->ThumbToEnd();
    EXPECT_EQ(list->GetTopLine(), 1);
    EXPECT_TRUE(list->IsAtBottom());
    EXPECT_TRUE(bar->GetSecondArrow()->IsDisabled());
    delete list;
}

TEST_F(TextListTest, AListThatFitsHasNoThumbAndEmptyRowsBelowItsLines)
{
    LogDirector* a = Enter();
    LogList* list = MakeList(a, 8, true);
    AddLines(list, 3);
    ETextListScrollBar* bar = list->GetScrollBar();
    // Three lines in eight rows would give 3 / 8, but the scale doesn't drop below 1.
    EXPECT_DOUBLE_EQ(bar->GetScale(), 1.0);
    EXPECT_FALSE(bar->GetThumb()->IsVisible());
    EXPECT_TRUE(bar->GetFirstArrow()->IsDisabled());
    EXPECT_TRUE(bar->GetSecondArrow()->IsDisabled());
    EXPECT_EQ(Shown(list, 2), "Line 3");
    EXPECT_EQ(Shown(list, 3), "");
    EXPECT_EQ(list->GetRow(3)->GetLine(), nullptr);
    ASSERT_NE(list->GetFrame(), nullptr);
    Draw();
    // The list begins at (100, 100), so this point is one pixel outside its corner.
    EXPECT_EQ(Work(99, 99), ColorNumberToPaletteIndex(15)) << "the frame's outline";
    EXPECT_EQ(Work(150, 101 + 7 * list->GetRowHeight()), ColorNumberToPaletteIndex(14));
    delete list;
}

TEST_F(TextListTest, ClicksSelectLinesAndAnEmptyRowClearsTheSelection)
{
    LogDirector* a = Enter();
    LogList* list = MakeList(a);
    AddLines(list, 5);
    const int16_t h = list->GetRowHeight();
    // Aims at the middle of a row, so the result doesn't hang on a border pixel: with rows 12
    // high, row 2 is clicked at y 100 + 24 + 6 = 130.
    auto click = [&](int row) {
        const CPoint16 p(150, int16_t(100 + row * h + h / 2));
        queue.InjectMouseDown(Button::Left, p.x, p.y);
        app.HandleMouseDown(CPoint32{p.x, p.y});
        queue.InjectMouseUp(Button::Left, p.x, p.y);
    };
    click(2);
    EXPECT_EQ(list->GetSelectedLine(), 2);
    EXPECT_EQ(list->GetRow(2)->GetBackColor(), kHighlight);
    click(2);
    click(4);
    EXPECT_EQ(list->GetRow(2)->GetBackColor(), 0);
    EXPECT_EQ(list->GetRow(4)->GetBackColor(), kHighlight);
    click(6); // past the last line
    EXPECT_EQ(list->GetSelectedLine(), -1);
    EXPECT_EQ(list->GetRow(4)->GetBackColor(), 0);
    // The log is shared with the director, so only entries that begin with "selected" are
    // compared. Neither the second click on row 2 nor the click that clears the selection adds
    // one.
    std::vector<std::string> selections;
    for (const std::string& s : Log())
        if (s.rfind("selected", 0) == 0)
            selections.push_back(s);
    EXPECT_EQ(selections, (std::vector<std::string>{"selected 2", "selected 4"}));

    // A line inserted before the selection moves it, and the top line, down.
    list->Select(3);
    list->ScrollToOffset(2 * h);
    list->InsertLine(new CString2("New"), 0);
    EXPECT_EQ(list->GetSelectedLine(), 4);
    EXPECT_EQ(list->GetTopLine(), 3);
    list->RefreshRows();
    EXPECT_EQ(Shown(list, 1), "Line 4");
    EXPECT_EQ(list->GetRow(1)->GetBackColor(), kHighlight);
    EXPECT_EQ(list->InsertLine(new CString2("Last"), 99), 6) << "past the end appends";
    delete list;
}

// Letter widths aren't assumed. The cut text must be a prefix plus the ellipsis, must fit in 60
// pixels, and must no longer fit with one more letter, which together pin down the longest
// possible cut.
TEST_F(TextListTest, ALineTooWideEndsWithAnEllipsisAfterWhatFits)
{
    LogDirector* a = Enter();
    LogList* list = MakeList(a);
    list->InsertLine(new CString2("ABCDEFGHIJKLMN"), -1);
    list->InsertLine(new CString2("ABCDEF"), -1);
    list->InsertLine(new CString2("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"), -1);
    list->RefreshRows();
    const std::string cut = Shown(list, 0);
    ASSERT_GE(cut.size(), 2u);
    EXPECT_EQ(cut.back(), ETextListItem::kEllipsis);
    EXPECT_EQ(cut.substr(0, cut.size() - 1),
              std::string("ABCDEFGHIJKLMN").substr(0, cut.size() - 1));
    EXPECT_LE(GetTextWidth(kFont, cut.c_str()), 60);
    // `cut` holds the ellipsis too, so its size is one more than the number of letters kept, and
    // this prefix is exactly one letter longer.
    const std::string longer =
        std::string("ABCDEFGHIJKLMN").substr(0, cut.size()) + ETextListItem::kEllipsis;
    EXPECT_GT(GetTextWidth(kFont, longer.c_str()), 60) << "one character more would not fit";
    EXPECT_EQ(Shown(list, 1), "ABCDEF") << "a line that fits stays whole";
    EXPECT_EQ(list->GetLine(0)->GetLength(), 14) << "the list keeps the whole line";
    delete list;
}

// Two arrows of 60 need 120 pixels, more than the two rows offer. The track length is held at 1
// because the track factor divides by it, and scrolling must go on working with such a bar.
TEST_F(TextListTest, ArrowsTallerThanTheListLeaveATrackOfOnePixel)
{
    LogDirector* a = Enter();
    LogList* list = MakeList(a, 2, false, kTallSpec);
    AddLines(list, 10);
    ETextListScrollBar* bar = list->GetScrollBar();
    EXPECT_EQ(bar->GetTrackLength(), 1);
    EXPECT_TRUE(std::isfinite(bar->GetTrackFactor()));
    bar->ThumbToEnd();
    list->ScrollToOffset(5 * list->GetRowHeight());
    bar->SyncThumb();
    EXPECT_EQ(list->GetTopLine(), 5);
    delete list;
}

} // namespace
