/*
 * Checks how page texts and page records of the book are encoded, and how a built block that holds
 * the book is validated. The encoder tests compare bytes and references directly, while their
 * fault tables run bad input through ErrorOf and look for a fragment of the message. The fixture
 * writes sources to a temporary directory, joins them in a manifest and passes it through
 * LoadManifest, BuildBlock and Validate. Its tests hand Book a callback that alters single pages
 * before they are written, and set fields beforehand to choose the font and the demo script.
 */
#include "build_error_of.h"

#include "support/temp_dir.h"
#include "tools/glyphsheet/GlyphSheet.h"
#include "tools/resbuild/Book.h"
#include "tools/resbuild/Error.h"
#include "tools/resbuild/Picture.h"
#include "tools/resbuild/Validator.h"

#include <gtest/gtest.h>

#include <functional>

using namespace resbuild;

namespace {

using Bytes = std::vector<uint8_t>;

using resbuildtest::ErrorOf;

std::string AsText(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

// Runs of spaces count as one separator, so no empty word comes out. After the last word p becomes
// npos, and the next search from there finds nothing and ends the loop.
std::vector<std::string> Words(const std::string& s)
{
    std::vector<std::string> out;
    size_t p = 0;
    while ((p = s.find_first_not_of(' ', p)) != std::string::npos) {
        size_t e = s.find(' ', p);
        // For the last word e is npos and e - p is far too long; substr cuts it at the end of the
        // string.
        out.push_back(s.substr(p, e - p));
        p = e;
    }
    return out;
}

// Flattens the references to one string, so a single comparison checks their types, ids, number
// and order. The relative flag is not part of it.
std::string RefsOf(const EncodedItem& e)
{
    std::string s;
    for (const ItemRef& r : e.refs)
        s += r.type + " " + std::to_string(r.id) + ";";
    return s;
}

} // namespace

TEST(ResbuildPageText, TitleBodyAndTagsAsTheBookReadsThem)
{
    // The comment and the empty line before the title vanish, and '>' closes the title. A single
    // line break in the body turns into a space, the two empty lines come out as two newlines, and
    // the final newline is dropped.
    EncodedItem e = EncodePageText("# a comment\n\nZudur\nMirrors <#5301,4>bounce<!c>\n"
                                   "light\n\n\nA second <#5302,5091> paragraph.\n",
                                   "p.txt");
    EXPECT_EQ(AsText(e.data), "  Zudur>Mirrors <#5301,4>bounce<!c> light\n\n"
                              "A second <#5302,5091> paragraph.");
    // A link's target becomes a reference only when it is a sound: target 4 adds nothing after SPR
    // 5301, while 5091 adds SND 5091.
    EXPECT_EQ(RefsOf(e), "SPR 5301;SPR 5302;SND 5091;");
    // Windows-1252 text.
    EXPECT_EQ(AsText(EncodePageText("Caf\xc3\xa9\n", "p.txt").data), "  Caf\xe9>");
}

TEST(ResbuildPageText, Faults)
{
    // One tag more than the 20 allowed. The title line comes first so that the missing title is
    // not what fails.
    std::string manyLinks = "T\n";
    for (int i = 0; i < 21; ++i)
        manyLinks += "<#5301,2>";
    // Several cases sit one step past a limit: 60 characters for 59, 2000 for 1999. The bytes C3
    // BD are U+00FD, which Windows-1252 stores as 0xFD, one of the three refused codes; E2 86 90
    // is an arrow that the code page lacks.
    struct Case
    {
        std::string text;
        const char* message;
    } cases[] = {
        {"# only a comment\n", "needs a title line"},
        {std::string(60, 'x') + "\nbody", "the title has 60 characters, at most 59 fit"},
        {"A > B\n", "a title cannot hold '>'"},
        {"T\n" + std::string(2000, 'x'), "the body has 2000 characters, at most 1999 fit"},
        {"T\nsee <#5301,4", "a link tag has no '>'"},
        {"T\nsee <#5301 4>", "is not <#picture,target>"},
        {"T\nsee <#123456,4>", "numbers of 1 to 5 digits"},
        {"T\nsee <#5301,0>", "numbers of 1 to 5 digits"},
        {"T\n\xc3\xbd", "0xFD, 0xFE and 0xFF are not text"},
        {"T\nsee <!not closed", "a comment tag has no '>'"},
        {manyLinks, "more than 20 link tags"},
        {"T\n\xe2\x86\x90", "no Windows-1252 form"},
    };
    for (const Case& c : cases) {
        // When nothing is thrown, got is empty and the search below fails, so input that is
        // wrongly accepted also fails the test.
        std::string got = ErrorOf([&] { EncodePageText(c.text, "p.txt"); });
        EXPECT_NE(got.find(c.message), std::string::npos) << c.text << " / got: " << got;
    }
}

TEST(ResbuildPageRecord, FieldsInRecordOrder)
{
    EncodedItem e = EncodePageRecord(
        Words("text 5103 type 6 demo 5160 2 1 demo 5162 1 3 intro 5170 2 base 5131 reload 1"),
        "m.txt", 4);
    // Twenty 16-bit words, low byte first: 5103 is 0x13EF and is stored as EF 13. The words are
    // kind, text, type, four demos of three words, two for the intro, base, one left at 0, and
    // reload. The two unused demos are the 12 zero bytes before 32 14 (5170).
    Bytes want = {0, 0, 0xEF, 0x13, 6, 0, 0x28, 0x14, 2, 0, 1, 0, 0x2A, 0x14,
                  1, 0, 3,    0,    0, 0, 0,    0,    0, 0, 0, 0, 0,    0,
                  0, 0, 0x32, 0x14, 2, 0, 0x0B, 0x14, 0, 0, 1, 0};
    EXPECT_EQ(e.data, want);
    // A count stands for consecutive ids: demo 5160 with count 2 needs ANI 5160 and 5161, intro
    // 5170 with count 2 needs 5170 and 5171. The base is listed before the demos, unlike in the
    // record.
    EXPECT_EQ(RefsOf(e), "CST 5103;SPR 5131;ANI 5160;ANI 5161;ANI 5162;ANI 5170;ANI 5171;");

    // Switch combinations need every pattern's picture after the base.
    e = EncodePageRecord(Words("kind 1 text 5101 type 2 demo 5140 1 1 demo 5140 1 2 base 5140 "
                               "hidden 1"),
                         "m.txt", 4);
    EXPECT_EQ(e.data[0], 1);
    // Repeated references are kept: 5140 appears for the base and for both demos. Two demos give 2
    // x 2 = 4 patterns, 5140 to 5143, so three more pictures follow.
    EXPECT_EQ(RefsOf(e), "CST 5101;SPR 5140;SPR 5140;SPR 5140;SPR 5141;SPR 5142;SPR 5143;");
}

TEST(ResbuildPageRecord, Faults)
{
    // In the slot cases a type 4 demo with count 15 already asks for 16 slots, and a demo of 12
    // with an intro of 4 adds up to 16 as well. The last case lists five demos, one over the
    // limit.
    struct Case
    {
        const char* words;
        const char* message;
    } cases[] = {
        {"base 5131", "needs 'text <id>'"},
        {"text 5103", "needs 'base <picture>'"},
        {"text 5103 base 5131 colour 3", "'colour' is no field"},
        {"text 5103 base 5131 type 7", "type: 7 is outside 0..6"},
        {"text 5103 base 5131 type 4", "demo type 4 needs a demo"},
        {"text 5103 base 5131 demo 5160", "'demo count' needs a number"},
        {"text 5103 base 5131 type 1 intro 5170 1 demo 5160 1 1", "only demo type 6"},
        {"text 5103 base 5131 type 4 demo 5160 15 1", "demo 1 needs 16 slots; 15 exist"},
        {"text 5103 base 5131 type 6 demo 5160 12 1 intro 5170 4 hidden 1", "needs 16 slots"},
        {"text 5103 base 5131 demo 1 1 1 demo 1 1 1 demo 1 1 1 demo 1 1 1 demo 1 1 1",
         "at most 4 demos"},
    };
    for (const Case& c : cases) {
        std::string got = ErrorOf([&] { EncodePageRecord(Words(c.words), "m.txt", 4); });
        EXPECT_NE(got.find(c.message), std::string::npos) << c.words << " / got: " << got;
    }
}

namespace {

// A whole book in block 5: every page of the three sections with a text that
// links to its neighbour, contents lists naming every page, demo labels.
class ResbuildBookValidate : public ::testing::Test
{
protected:
    ResbuildBookValidate()
    {
        dir.write("p.pal", "10 #000000\n11 #ffffff\n");
        // One drawing serves both sprites of the manifest; their size options make them differ in
        // height.
        dir.write("pic.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
                             "<rect width='8' height='8' fill='#fff'/></svg>");
        dir.write("s.snd", "tone 440 20\n");
        // The loop closes before the move, so its jump back to top does not cross it. loop.txt
        // below has the move inside the loop instead.
        dir.write("walk.txt", "sprite 5030\nwait 2\ntop: sprite 5030\nwait 1\nloop 3 top\n"
                              "move 4 0\nwait 1\n");
        dir.write("loop.txt", "sprite 5030\ntop: move 4 0\nwait 1\nloop 3 top\n");
    }

    // Returns the findings one per line, or an empty string. The callback runs once for each of
    // the 21 + 15 + 23 = 59 pages and may change the text and record in place.
    std::string Book(
        const std::function<void(int base, int page, std::string& text, std::string& record)>& edit)
    {
        std::string manifest = "SPR 5030 pic.svg size=8x8\nSPR 5031 pic.svg size=8x12\n"
                               "SND 5091 s.snd\n";
        const struct
        {
            // Page n has the id base + n. The base id itself holds the demo labels, and base + 1
            // holds the contents list and its page table.
            int base, pages;
        } sections[] = {{5100, 21}, {5400, 15}, {5700, 23}};
        for (auto s : sections) {
            std::string contents, table;
            for (int page = 1; page <= s.pages; ++page) {
                const int id = s.base + page;
                std::string title = "Page " + std::to_string(page);
                // The last page links back to the first: in a section of 15, page 14 gives 14 % 15
                // + 1 = 15 and page 15 gives 1.
                std::string text = title + "\nSee <#5030," + std::to_string(page % s.pages + 1) +
                                   "> and <#5030,5091>.\n";
                // Page 1 is the contents page and needs kind 1. The others show label 2, the
                // highest that the two-line label list allows.
                std::string record = "text " + std::to_string(id) + " base 5030" +
                                     (page == 1 ? " kind 1" : " type 1 demo 5030 1 2");
                // Gives the book its one animated demo, ANI 5460, which the manifest gains only
                // for this section.
                if (s.base == 5400 && page == 2)
                    record = "text 5402 base 5030 type 4 demo 5460 1 1";
                // Must come after the defaults are set and before the files are written. The
                // contents list below uses the separate title string, so an edited title no longer
                // matches it.
                edit(s.base, page, text, record);
                std::string name = "t" + std::to_string(id) + ".txt";
                dir.write(name, text);
                manifest += "CST " + std::to_string(id) + " " + name + "\n";
                manifest += "FBP " + std::to_string(id) + " = " + record + "\n";
                contents += std::to_string(page) + ": " + title + "\n";
                table += " " + std::to_string(page);
            }
            dir.write("c" + std::to_string(s.base) + ".txt", contents);
            dir.write("l" + std::to_string(s.base) + ".txt", "1: One\n2: Two\n");
            if (s.base == 5400)
                manifest +=
                    std::string("ANI 5460 ") + (loopedMove ? "loop.txt" : "walk.txt") + "\n";
            manifest += "IST " + std::to_string(s.base + 1) + " c" + std::to_string(s.base) +
                        ".txt\nIN# " + std::to_string(s.base + 1) + " =" + table + "\n" + "IST " +
                        std::to_string(s.base) + " l" + std::to_string(s.base) + ".txt\n";
        }
        // The header goes in front because the block line must come before any item. Later calls
        // overwrite the same file names, so one test can build many books.
        auto path = dir.write("m5.txt", "block 5\npalette p.pal\n" + manifest);
        BuiltBlock block = BuildBlock(LoadManifest(path.string()));
        // The font joins the finished block directly and has no manifest line. With an ascent of 0
        // the book is validated without a font.
        if (fontAscent > 0)
            block.items.push_back(TextFont(fontAscent, fontDescent));
        std::string all;
        for (const std::string& f : Validate({block}, {}))
            all += f + "\n";
        return all;
    }

    // Font 70's glyph sheet: two letters of the given extent.
    static BuiltItem TextFont(int ascent, int descent)
    {
        std::vector<glyphsheet::Glyph> glyphs;
        for (char c : {'a', 'b'}) {
            glyphsheet::Glyph g;
            g.code = static_cast<uint8_t>(c);
            g.width = 4;
            g.ascent = ascent;
            g.descent = descent;
            // Each glyph has one row more than ascent and descent together: 8 and 3 give 12 rows
            // of 4 pixels, 48 in all.
            g.pixels.assign(size_t(4 * (ascent + 1 + descent)), 7);
            glyphs.push_back(g);
        }
        const glyphsheet::Sheet sheet = glyphsheet::Layout(glyphs, 100);
        BuiltItem item;
        item.type = "SPR";
        // Font 70 of block 5. Type and id are filled in by hand because this item does not pass
        // through BuildBlock.
        item.id = 5070;
        item.width = sheet.width;
        item.height = sheet.height;
        item.data = EncodeSprite({sheet.width, sheet.height, sheet.pixels}, false);
        item.file = "fonts";
        return item;
    }

    // Read by Book when it runs, so a test must set these fields before the call.
    int fontAscent = 0, fontDescent = 0;
    bool loopedMove = false;

    kvtest::TempDir dir;
};

} // namespace

TEST_F(ResbuildBookValidate, AWholeBookPasses)
{
    // The base for the tests below: the unedited book gives no finding, so what they find comes
    // from their own change.
    EXPECT_EQ(Book([](int, int, std::string&, std::string&) {}), "");
}

TEST_F(ResbuildBookValidate, EveryFaultIsFound)
{
    // Each edit breaks one rule by a small step: page 16 of 15, label 3 of 2, a picture 12 high
    // where 11 fit, or an id that the manifest does not list.
    struct Case
    {
        int base, page;
        std::function<void(std::string&, std::string&)> edit;
        const char* message;
    } cases[] = {
        {5400, 3, [](std::string& t, std::string&) { t += "<#5030,16>"; },
         "CST 5403 of the sound section: link tag <#5030,16>: page 16 is not in 1 .. 15"},
        {5100, 4, [](std::string& t, std::string&) { t += "<#5031,2>"; },
         "SPR 5031 is a link picture 12 pixels high; at most 11 fit the text line"},
        {5100, 5, [](std::string& t, std::string&) { t += "<#5032,2>"; },
         "CST 5105 names SPR 5032, which does not exist"},
        {5100, 6,
         [](std::string&, std::string& r) { r = "text 5106 base 5030 type 1 demo 5030 1 3"; },
         "FBP 5106 demo 1 label 3 is not 1 to 2 (IST 5100)"},
        {5100, 1, [](std::string&, std::string& r) { r = "text 5101 base 5030"; },
         "FBP 5101 is the contents page and needs kind 1"},
        {5100, 7, [](std::string&, std::string& r) { r = "text 5199 base 5030"; },
         "FBP 5107 names CST 5199, which does not exist"},
        {5700, 9, [](std::string& t, std::string&) { t = "Nine\n"; },
         "IST 5701 line 9 \"Page 9\" leads to page 9, titled \"Nine\""},
    };
    for (const Case& c : cases) {
        // Book calls this for every page, so the check on base and page confines the edit to a
        // single one.
        std::string got = Book([&](int base, int page, std::string& text, std::string& record) {
            if (base == c.base && page == c.page)
                c.edit(text, record);
        });
        EXPECT_NE(got.find(c.message), std::string::npos) << c.message << " / got: " << got;
    }
}

TEST_F(ResbuildBookValidate, MissingPagesAndContentsTables)
{
    // Builds a block without Book: one page, a contents list of two lines and a page table with
    // one entry. The other sections have nothing at all.
    dir.write("t.txt", "Page 1\n");
    dir.write("c.txt", "1: Page 1\n2: Page 2\n");
    auto path = dir.write("m5.txt", "block 5\npalette p.pal\nSPR 5030 pic.svg\n"
                                    "CST 5101 t.txt\nFBP 5101 = kind 1 text 5101 base 5030\n"
                                    "IST 5101 c.txt\nIN# 5101 = 1\n");
    std::string all;
    for (const std::string& f : Validate({BuildBlock(LoadManifest(path.string()))}, {}))
        all += f + "\n";
    EXPECT_NE(all.find("the light section has 21 pages, but FBP 5102 is missing"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("IN# 5101 has 1 pages for the 2 lines of the contents list"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("the sound section needs the contents list IST 5401 and its page table"),
              std::string::npos)
        << all;
}

TEST_F(ResbuildBookValidate, TheTextFontSetsTheLinePitchAndTheLinkPictureHeight)
{
    const auto same = [](int, int, std::string&, std::string&) {};
    // Page 3 exists, so the height of the picture is the only thing wrong with this link.
    const auto tallLink = [](int base, int page, std::string& text, std::string&) {
        if (base == 5100 && page == 2)
            text += "<#5031,3>"; // 12 pixels high
    };
    // The pitch comes to ascent + descent + 3: 8 and 3 give the needed 14, and 7 and 3 below give
    // 13.
    fontAscent = 8;
    fontDescent = 3;
    EXPECT_EQ(Book(same), "");
    EXPECT_NE(Book(tallLink).find("SPR 5031 is a link picture 12 pixels high; at most 11 fit"),
              std::string::npos);
    // The pitch stays 14 while one pixel moves from descent to ascent, which is enough for the
    // picture 12 pixels high.
    fontAscent = 9;
    fontDescent = 2;
    EXPECT_EQ(Book(tallLink), "") << "a taller ascent leaves room for a taller picture";
    fontAscent = 7;
    fontDescent = 3;
    EXPECT_NE(Book(same).find("font 5070 has a line pitch of 13 pixels, the page text needs 14"),
              std::string::npos);
}

TEST_F(ResbuildBookValidate, ADemoScriptMayNotJumpAcrossAMove)
{
    // Makes Book list loop.txt as ANI 5460. The reported instruction is the loop, fourth when
    // counted from 1, whose jump back passes the move.
    loopedMove = true;
    EXPECT_NE(Book([](int, int, std::string&, std::string&) {
              }).find("ANI 5460 jumps across a move at instruction 4"),
              std::string::npos);
}
