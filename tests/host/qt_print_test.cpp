// Printing to a PDF file through Qt's print support, with no printer needed:
// documents, pages, the picture and black rectangles.

#include "platform/pictures.h"
#include "platform/qt/qt_print.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPrinter>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Qt allows one application object per process, so an existing one is reused and a new one is made
// only when there is none. The cast is unchecked and relies on that instance being a GUI
// application. The argument variables are static because Qt keeps referring to them as long as the
// application lives, and it is never deleted here.
QGuiApplication& PrintApp()
{
    static int argc = 1;
    static char name[] = "qt_print_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = QCoreApplication::instance()
                                      ? static_cast<QGuiApplication*>(QCoreApplication::instance())
                                      : new QGuiApplication(argc, argv);
    return *app;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, so a missing PDF shows up in the callers' checks of its contents.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Page objects of a PDF file ("/Type /Page", not "/Pages").
int PageCount(const std::string& pdf)
{
    int pages = 0;
    // The searched text is 11 characters long, so at + 11 is the character just after a match. An
    // 's' there means "/Pages", the tree node, and is not counted; a match at the very end of the
    // file is.
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos;
         at = pdf.find("/Type /Page", at + 1))
        if (at + 11 >= pdf.size() || pdf[at + 11] != 's')
            ++pages;
    return pages;
}

TEST(QtPrint, WithoutPrintersTheDefaultIsAPdfFile)
{
    PrintApp();
    kvtest::TempDir dir;
    platform::QtPrintService service(dir.str(), true);
    const platform::PrinterName def = service.DefaultPrinter();
    EXPECT_EQ(def.device, platform::QtPrintService::kPdfDevice);
    EXPECT_FALSE(def.driver.empty());
    EXPECT_FALSE(def.port.empty());
    EXPECT_EQ(service.Printers().size(), 1u);
    // An unknown device gives null; it does not fall back to the PDF device.
    EXPECT_EQ(service.Open({"No Such Printer", "X", "Y"}, nullptr), nullptr);
    // The "Printing..." window's icon is the program's own.
    const platform::ProgramPicture* icon = platform::FindProgramPicture(24585);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->height, 32);
}

// Prints the same small picture through one service, first as one page and then as two, and checks
// the finished files by their raw PDF text.
TEST(QtPrint, DocumentsOfOneAndTwoPagesBecomePdfFiles)
{
    PrintApp();
    kvtest::TempDir dir;
    platform::QtPrintService service(dir.str(), true);
    // Eight palette indexes, used below as two rows of four.
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<platform::PaletteEntry> colours(256);
    // A different colour for each index: entry 5, for example, becomes 5, 250, 2.
    for (int i = 0; i < 256; ++i)
        colours[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
    for (int pages : {1, 2}) {
        SCOPED_TRACE(pages);
        auto printer = service.Open(service.DefaultPrinter(), nullptr);
        ASSERT_NE(printer, nullptr);
        const platform::PrinterCaps caps = printer->Caps();
        // At the 300 dots per inch checked below, 1000 dots are about 85 mm, so these bounds hold
        // easily for an A4 sheet with margins.
        EXPECT_GT(caps.horzRes, 1000);
        EXPECT_GT(caps.vertRes, 1000);
        EXPECT_GT(caps.horzSize, 100);
        EXPECT_EQ(caps.logPixelsX, 300);
        EXPECT_GT(caps.bitsPixel, 1);
        ASSERT_TRUE(printer->StartDoc("Test Title Picture"));
        const platform::IndexedPixels view{pixels.data(), 4, 2, 4};
        for (int p = 0; p < pages; ++p) {
            ASSERT_TRUE(printer->StartPage());
            EXPECT_TRUE(printer->DrawPicture(view, 0, 0, 4, 2, colours.data(), 100, 100,
                                             caps.horzRes - 100, caps.vertRes / 2));
            EXPECT_TRUE(printer->FillBlack(0, 0, 50, 50));
            // Four columns starting at column 2 would end at 6, but the picture is only 4 wide.
            // The refusal must not spoil the page, which still has to end normally.
            EXPECT_FALSE(printer->DrawPicture(view, 2, 0, 4, 2, colours.data(), 0, 0, 1, 1))
                << "a source past the pixels is refused";
            ASSERT_TRUE(printer->EndPage());
        }
        ASSERT_TRUE(printer->EndDoc());
        const std::string path = service.LastPdfPath();
        // The "(2)" numbers the file, not its pages: the second round prints the same title into
        // the same folder, where the first round's file already stands.
        EXPECT_EQ(path, dir.str() + (pages == 1 ? "/Test Title Picture.pdf"
                                                : "/Test Title Picture (2).pdf"));
        const std::string pdf = ReadFile(path);
        ASSERT_GE(pdf.size(), 5u);
        EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
        EXPECT_EQ(PageCount(pdf), pages);
        EXPECT_NE(pdf.find("/Subtype /Image"), std::string::npos);
    }
}

// The saved setup turns the page; whatever the paper, a margin is left
// around what is printed.
TEST(QtPrint, TheSetupTurnsThePageAndAMarginIsKept)
{
    PrintApp();
    kvtest::TempDir dir;
    platform::QtPrintService service(dir.str(), true);
    // DefaultSetup fills this buffer first; each case below then overwrites it with its own
    // orientation before opening a printer with it.
    uint8_t setup[platform::kPrinterSetupSize] = {};
    ASSERT_TRUE(service.DefaultSetup(setup));
    EXPECT_EQ(platform::ReadPrinterSetup(setup).device, platform::QtPrintService::kPdfDevice);
    const struct
    {
        platform::PageOrientation orientation;
        bool wide;
    } cases[] = {
        {platform::PageOrientation::Landscape, true},
        {platform::PageOrientation::Portrait, false},
    };
    for (const auto& c : cases) {
        platform::WritePrinterSetup({platform::QtPrintService::kPdfDevice, c.orientation}, setup);
        auto printer = service.Open(service.DefaultPrinter(), setup);
        ASSERT_NE(printer, nullptr);
        const platform::PrinterCaps caps = printer->Caps();
        // The dots and the millimetres must both turn, or a caller working out a scale from them
        // would stretch the picture.
        EXPECT_EQ(caps.horzRes > caps.vertRes, c.wide);
        EXPECT_EQ(caps.horzSize > caps.vertSize, c.wide);
        // A4 less at least 10 mm on each side.
        const int shortSide = std::min(caps.horzSize, caps.vertSize);
        const int longSide = std::max(caps.horzSize, caps.vertSize);
        // The short side must lie between 180 and 190 mm, which is a margin of 10 to 15 mm on each
        // side. Taking the smaller and larger size first lets one set of bounds serve both
        // orientations.
        EXPECT_LE(shortSide, 210 - 20);
        EXPECT_LE(longSide, 297 - 20);
        EXPECT_GE(shortSide, 210 - 30);
        ASSERT_TRUE(printer->StartDoc(c.wide ? "Wide" : "Tall"));
        ASSERT_TRUE(printer->StartPage());
        EXPECT_TRUE(printer->FillBlack(0, 0, caps.horzRes, caps.vertRes));
        ASSERT_TRUE(printer->EndPage());
        ASSERT_TRUE(printer->EndDoc());
        // The page itself is turned: 842 x 595 points, or 595 x 842.
        const std::string pdf = ReadFile(service.LastPdfPath());
        const size_t box = pdf.find("/MediaBox [0 0 ");
        ASSERT_NE(box, std::string::npos);
        // The searched text is 15 characters long, so these three digits are the start of the
        // page's width in points.
        EXPECT_EQ(pdf.substr(box + 15, 3), c.wide ? "842" : "595");
    }
}

// Before a document the user is asked where it goes: a cancel prints
// nothing and says so, a file chosen in the dialog is where the PDF goes.
TEST(QtPrint, TheUserChoosesOrCancelsBeforeTheDocument)
{
    PrintApp();
    kvtest::TempDir dir;
    platform::QtPrintService service(dir.str(), true);
    std::string offered;
    // The file name is already set on the printer when the question is asked, so it can be
    // recorded here. Returning false is the cancel.
    service.SetAsk([&](QPrinter& printer) {
        offered = printer.outputFileName().toStdString();
        return false;
    });
    // The engine's names are 8-bit text; the file's name is the same in UTF-8.
    const std::pair<const char*, const char*> names[] = {
        {"Test Title Picture", "/Test Title Picture.pdf"},
        {"Light \xE9t\xE9", "/Light \xC3\xA9t\xC3\xA9.pdf"},
    };
    for (const auto& [name, file] : names) {
        auto printer = service.Open(service.DefaultPrinter(), nullptr);
        ASSERT_NE(printer, nullptr);
        EXPECT_FALSE(printer->StartDoc(name));
        // StartDoc returns false here, and Cancelled tells that the user's choice was the reason.
        EXPECT_TRUE(printer->Cancelled());
        EXPECT_EQ(offered, dir.str() + file) << "the file offered";
        EXPECT_FALSE(std::filesystem::exists(offered));
    }

    const std::string chosen = dir.str() + "/class 3 table.pdf";
    service.SetAsk([&](QPrinter& p) {
        // The name set on the printer inside the callback replaces the offered one, and
        // LastPdfPath has to report it afterwards.
        p.setOutputFileName(QString::fromStdString(chosen));
        return true;
    });
    auto printer = service.Open(service.DefaultPrinter(), nullptr);
    ASSERT_NE(printer, nullptr);
    ASSERT_TRUE(printer->StartDoc("Test Title Picture"));
    EXPECT_FALSE(printer->Cancelled());
    ASSERT_TRUE(printer->StartPage());
    ASSERT_TRUE(printer->EndPage());
    ASSERT_TRUE(printer->EndDoc());
    EXPECT_EQ(service.LastPdfPath(), chosen);
    EXPECT_EQ(ReadFile(chosen).substr(0, 5), "%PDF-");
}

// The sheets of one printout ask once: the later ones go where the first
// went, each to a file of its own; a cancelled first sheet cancels the rest.
TEST(QtPrint, TheSheetsOfARunAskOnce)
{
    PrintApp();
    kvtest::TempDir dir;
    platform::QtPrintService service(dir.str(), true);
    int asked = 0;
    bool answer = true;
    const std::string chosen = dir.str() + "/notes.pdf";
    // Both variables are captured by reference, so the test can change the answer between runs and
    // count the questions across all of them. The same name is set each time; the numbered names
    // expected below therefore come from the service.
    service.SetAsk([&](QPrinter& p) {
        ++asked;
        p.setOutputFileName(QString::fromStdString(chosen));
        return answer;
    });
    // Prints one empty page as a document of its own and returns its path. A refused document
    // returns an empty string instead of LastPdfPath, so a cancelled sheet cannot be taken for an
    // earlier file.
    auto sheet = [&] {
        auto printer = service.Open(service.DefaultPrinter(), nullptr);
        if (!printer || !printer->StartDoc("Book Picture"))
            return std::string();
        // The chain stops at the first step that fails, so a document is not ended after a failed
        // page.
        EXPECT_TRUE(printer->StartPage() && printer->EndPage() && printer->EndDoc());
        return service.LastPdfPath();
    };
    service.BeginRun();
    EXPECT_EQ(sheet(), chosen);
    EXPECT_EQ(sheet(), dir.str() + "/notes (2).pdf");
    EXPECT_EQ(sheet(), dir.str() + "/notes (3).pdf");
    service.EndRun();
    EXPECT_EQ(asked, 1);

    answer = false;
    // A new run asks afresh, even though the last one had an answer. Its first sheet is cancelled
    // and the second is refused without a question, so the count rises only from 1 to 2.
    service.BeginRun();
    EXPECT_EQ(sheet(), "");
    EXPECT_EQ(sheet(), "");
    service.EndRun();
    EXPECT_EQ(asked, 2);
    // Outside a run every document asks.
    answer = true;
    // Two documents outside a run add two questions, from 2 to 4; only the count matters here, so
    // the returned paths are ignored.
    sheet();
    sheet();
    EXPECT_EQ(asked, 4);
}

} // namespace
