#include "book/FBScrollTOCList.h"

#include "book/BookFormat.h"
#include "book/BookLayout.h"
#include "book/BookStrips.h"
#include "book/FBModule.h"
#include "book/FBNotesFrame.h"
#include "book/FBook.h"
#include "engine/media/SoundApi.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/EObjectCORE.h"
#include "framework/EResources.h"
#include "framework/SpriteGlue.h"

#include <array>

namespace {

constexpr int16_t kListWidth = 186;
constexpr int16_t kListRows = 23;
constexpr int16_t kListFont = 70;
constexpr int16_t kListLayer = 4;
constexpr int16_t kChoiceSound = 5091;

int16_t g_PendingPage = 0;

std::array<uint8_t, 4> ListColours(int16_t section)
{
    std::array<int16_t, 4> numbers{25, 76, 155, 187};
    if (section == kBookElecSection)
        numbers = {31, 34, 161, 190};
    else if (section == kBookSoundSection)
        numbers = {7, 58, 171, 207};
    std::array<uint8_t, 4> indexes{};
    for (size_t i = 0; i < numbers.size(); ++i)
        indexes[i] = static_cast<uint8_t>(ColorNumberToPaletteIndex(numbers[i]));
    return indexes;
}

EFilmStripSpec Arrow(const EFilmStripSpec& spec, int16_t section, int16_t n)
{
    EFilmStripSpec s = spec;
    s.pictureId = PageResourceIdFor(section, n);
    return s;
}

// After the click: the list that was clicked may go with the page change.
void GoToChosenPage()
{
    const int16_t page = g_PendingPage;
    g_PendingPage = 0;
    FBModule* screen = GetBookScreen();
    if (!screen || page <= 0)
        return;
    StartWatchCursor();
    screen->PushHistory();
    g_BookPage = page;
    screen->GoToPage(page);
    if (FBNotesFrame* notes = screen->GetNotesFrame())
        notes->UpdateContentsButton();
    screen->UpdatePageButtons();
    screen->UpdateBackButton();
    StopWatchCursor();
    FlushEvents(0xFFFF);
}

} // namespace

FBScrollTOCList::FBScrollTOCList(EDirector* parent, int16_t section)
    : EScrollableTextList(parent, kBookContentsListPoint, kListWidth, kListRows, kListFont,
                          kListLayer, ListColours(section).data(),
                          Arrow(kBookScrollUpStrip, section, 17),
                          Arrow(kBookScrollDownStrip, section, 18), kBookContentsListOffset, 0)
{
}

int16_t FBScrollTOCList::PageForLine(int16_t section, int16_t line)
{
    CResourceCopy copy(kResTypeIntList, PageResourceIdFor(section, kBookContentsItem));
    const auto pages = ReadContentsTable(static_cast<const uint8_t*>(copy.Data()), copy.Size());
    if (!pages || line < 0 || line >= static_cast<int16_t>(pages->size()))
        return 0;
    return (*pages)[static_cast<size_t>(line)];
}

void FBScrollTOCList::SelectionChanged(int16_t line)
{
    PlaySound(kChoiceSound, -1, 0);
    Delay(0);
    g_PendingPage = PageForLine(g_BookSection, line);
    if (EObjectCORE* module = GetCurrentModule())
        module->RequestDeferredCall(GoToChosenPage);
}
