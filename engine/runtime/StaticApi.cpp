/*
 * Flat functions over the core application's list of static pictures. Callers hold an id that is
 * one more than the picture's slot in that list, which leaves 0 free to mean none. Positions are
 * converted from module to screen coordinates when a picture is added and back again when they are
 * read. Adding, counting and searching answer 0 when there is no application or no list.
 */
#include "engine/runtime/FlatApiShared.h"
#include "engine/runtime/ScreenApi.h"

#include "engine/media/CChunkList.h"
#include "engine/media/CCorAnim.h"
#include "engine/media/CCorIcon.h"
#include "engine/media/CCorPalette.h"
#include "engine/media/CCorStatic.h"
#include "engine/media/COffScreen.h"
#include "engine/media/CPcxFile.h"
#include "engine/media/CSoundMgr.h"
#include "engine/media/CSpot.h"
#include "engine/media/CSprite.h"
#include "engine/media/CSpriteCache.h"
#include "engine/media/SoundApi.h"
#include "engine/runtime/CScanMgr.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/ModalLoop.h"
#include "platform/byteorder.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/events.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace flatapi;

// --- static pictures -------------------------------------------------------------------

int16_t NewStatic(int16_t pictureId, int16_t x, int16_t y, int16_t flags)
{
    CCoreApp* app = App();
    if (!app || !app->GetStatics())
        return 0;
    const int16_t id = app->ResolveResourceId(pictureId, kResTypeSprite);
    // The page is passed along with the converted position. Slot 0 becomes id 1, and a slot of -1
    // would become id 0.
    const int32_t slot = app->GetStatics()->Add(
        app->GetBackgroundPage(), {app->ToScreenH(x), app->ToScreenV(y)}, id, flags != 0, true);
    return static_cast<int16_t>(slot + 1);
}

void DeleteStatic(int16_t staticId)
{
    CCoreApp* app = App();
    // Ids of 0 and below are dropped here, because taking one away would give a negative slot; id
    // 3 removes slot 2.
    if (app && app->GetStatics() && staticId > 0)
        app->GetStatics()->Remove(staticId - 1, app->GetBackgroundPage());
}

void ClearStatics()
{
    CCoreApp* app = App();
    if (!app || !app->GetStatics())
        return;
    // DeleteAll is handed no background page, unlike Remove, so the current background is set
    // again once the list is empty.
    app->GetStatics()->DeleteAll();
    app->SetBackground(app->GetBackgroundId());
}

int16_t GetStaticId(const CCorStatic* item)
{
    return item ? static_cast<int16_t>(item->GetScanId() + 1) : 0;
}

int16_t GetStaticH(int16_t staticId)
{
    CCorStatic* item = StaticById(staticId);
    // An item that was found is taken as proof that the application exists, so App() is not tested
    // again.
    return item ? App()->ToModuleH(static_cast<int16_t>(item->GetPosition().x)) : 0;
}

int16_t GetStaticV(int16_t staticId)
{
    CCorStatic* item = StaticById(staticId);
    return item ? App()->ToModuleV(static_cast<int16_t>(item->GetPosition().y)) : 0;
}

void GetStaticLocation(int16_t staticId, int16_t* h, int16_t* v)
{
    // An unknown id leaves both outputs untouched, so a caller must not read them without a valid
    // id. Either pointer may be null when only one coordinate is wanted.
    if (!StaticById(staticId))
        return;
    if (h)
        *h = GetStaticH(staticId);
    if (v)
        *v = GetStaticV(staticId);
}

int16_t FindStaticInRect(const CRect16* rect)
{
    CCoreApp* app = App();
    if (!app || !app->GetStatics() || !rect)
        return 0;
    const DibRect r{rect->left, rect->top, rect->right, rect->bottom};
    // The rectangle goes in as it was given, without the conversion NewStatic applies to its
    // position. The index found becomes an id by adding one, so an index of -1 answers 0.
    return static_cast<int16_t>(app->GetStatics()->FindMostOverlapped(r) + 1);
}

int16_t CountStatics()
{
    CCoreApp* app = App();
    return app && app->GetStatics() ? static_cast<int16_t>(app->GetStatics()->Count()) : 0;
}

// Here n is a place in the list's linked order, counted from 1, and not a static id. The result is
// 1 for found and 0 for not found, so it is no id either.
int16_t GetNthStatic(int16_t n, int16_t* pictureId, int16_t* h, int16_t* v)
{
    CCoreApp* app = App();
    if (!app || !app->GetStatics() || n < 1)
        return 0;
    CCorStaticAry* statics = app->GetStatics();
    int32_t i = statics->GetHeadIndex();
    // Follows n - 1 links from the head: n = 3 takes two. A list that is too short ends the walk
    // at kNone, and GetAt is then relied on to give null.
    for (int k = 1; k < n && i != CIndexedList::kNone; ++k)
        i = statics->GetNextIndex(i);
    CCorStatic* item = statics->GetAt(i);
    if (!item)
        return 0;
    if (pictureId)
        *pictureId =
            app->ResolveResourceId(static_cast<int16_t>(item->GetSpriteId()), kResTypeSprite);
    if (h)
        *h = app->ToModuleH(static_cast<int16_t>(item->GetPosition().x));
    if (v)
        *v = app->ToModuleV(static_cast<int16_t>(item->GetPosition().y));
    return 1;
}

void SetStaticColorRemap(int16_t staticId, const uint8_t* pairs)
{
    if (CCorStatic* item = StaticById(staticId))
        item->SetColorRemap(pairs);
}
