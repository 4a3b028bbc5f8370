/*
 * Shows a section's pages as a scrolling list and turns a chosen line into a page change made in
 * two stages. SelectionChanged looks the page up, stores it in one file-wide slot and asks the
 * current module for a deferred call; GoToChosenPage later empties the slot and moves through the
 * host. The slot is shared, so a new choice replaces one still waiting.
 */
#include "book/FBScrollTOCList.h"

#include "book/BookFormat.h"
#include "book/BookFrameHost.h"
#include "book/BookLayout.h"
#include "book/BookPlace.h"
#include "book/BookStrips.h"
#include "engine/media/SoundApi.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/EObjectCORE.h"
#include "framework/EResources.h"
#include "framework/SpriteGlue.h"

#include <array>
#include <utility>

namespace {

constexpr int16_t kListWidth = 186;
constexpr int16_t kListRows = 23;
constexpr int16_t kListFont = 70;
constexpr int16_t kListLayer = 4;
constexpr int16_t kChoiceSound = 5091;

// The choice whose page change waits until its click is over.
struct PendingChoice
{
    // Only compared with the address of a list being destroyed; the page change itself needs just
    // the host and the page.
    const FBScrollTOCList* list = nullptr;
    IBookFrameHost* host = nullptr;
    int16_t page = 0;
};

PendingChoice g_Pending;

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
    // Emptied before the page change, which may delete the list. A further deferred call then
    // finds no host and does nothing.
    const PendingChoice chosen = std::exchange(g_Pending, PendingChoice{});
    if (!chosen.host || chosen.page <= 0)
        return;
    StartWatchCursor();
    chosen.host->FollowPageLink(chosen.page);
    StopWatchCursor();
    FlushEvents(0xFFFF);
}

} // namespace

// The colour array is a temporary that lives only until the base constructor returns.
FBScrollTOCList::FBScrollTOCList(EDirector* parent, IBookFrameHost& host, int16_t section)
    : EScrollableTextList(parent, kBookContentsListPoint, kListWidth, kListRows, kListFont,
                          kListLayer, ListColours(section).data(),
                          Arrow(kBookScrollUpStrip, section, 17),
                          Arrow(kBookScrollDownStrip, section, 18), kBookContentsListOffset, 0),
      m_host(host)
{
}

FBScrollTOCList::~FBScrollTOCList()
{
    if (g_Pending.list == this)
        g_Pending = PendingChoice{};
}

int16_t FBScrollTOCList::PageForLine(int16_t section, int16_t line)
{
    // The table is read afresh for each call. An unreadable table, a negative line or one past the
    // end gives 0, which GoToChosenPage takes as no move.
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
    g_Pending = PendingChoice{this, &m_host, PageForLine(g_BookSection, line)};
    if (EObjectCORE* module = GetCurrentModule())
        module->RequestDeferredCall(GoToChosenPage);
}
