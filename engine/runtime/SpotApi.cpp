/*
 * Gives modules access to clickable spots by number: each call looks the spot up by its
 * module-relative id and reads or changes that one object, or hands a whole list to the spot list.
 * Ids are resolved to absolute ones on the way in and turned back on the way out, and positions
 * are converted between module and screen coordinates in the same manner. The application's spot
 * list is the shared state, so a spot must have been loaded or created before the other calls can
 * find it. A spot that is found implies that the application and its list exist, which is why they
 * are not checked again.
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

// --- spots --------------------------------------------------------------------------

int16_t LoadSpots(int16_t listId)
{
    CCoreApp* app = App();
    if (!app || !app->GetSpotList())
        return 0;
    return static_cast<int16_t>(
        app->GetSpotList()->LoadList(app->ResolveResourceId(listId, kResTypeSpotList)));
}

int16_t UnloadSpots(int16_t listId)
{
    CCoreApp* app = App();
    if (!app || !app->GetSpotList())
        return 0;
    return static_cast<int16_t>(
        app->GetSpotList()->UnloadList(app->ResolveResourceId(listId, kResTypeSpotList)));
}

int16_t RemoveSpotListStatics(int16_t listId)
{
    CCoreApp* app = App();
    if (!app || !app->GetSpotList())
        return 0;
    return static_cast<int16_t>(
        app->GetSpotList()->RemoveListStatics(app->ResolveResourceId(listId, kResTypeSpotList)));
}

// The id is not checked against spots already in the list.
void NewSpot(int16_t spotId, const CRect16* rect)
{
    CCoreApp* app = App();
    if (!app || !app->GetSpotList() || !rect)
        return;
    auto* spot = new CSpot(app->ResolveResourceId(spotId, kResTypeSpot));
    spot->SetBounds({app->ToScreenH(rect->left), app->ToScreenV(rect->top),
                     app->ToScreenH(rect->right), app->ToScreenV(rect->bottom)});
    // The list holds the new spot from here on, and DeleteSpot removes it through the list.
    app->GetSpotList()->Add(spot);
}

void DeleteSpot(int16_t spotId)
{
    if (CSpot* spot = SpotById(spotId))
        App()->GetSpotList()->Delete(spot);
}

BOOL SpotExists(int16_t spotId)
{
    return SpotById(spotId) ? 1 : 0;
}

void EnableSpot(int16_t spotId, int16_t enabled)
{
    if (CSpot* spot = SpotById(spotId))
        spot->SetEnabled(enabled != 0);
}

void SetClickAction(int16_t spotId, void (*action)(int16_t))
{
    if (CSpot* spot = SpotById(spotId))
        spot->SetClickAction(action);
}

SpotAction GetSpotClickAction(int16_t spotId)
{
    CSpot* spot = SpotById(spotId);
    return spot ? spot->GetClickAction() : nullptr;
}

void SetSpotModule(int16_t spotId, int16_t module)
{
    if (CSpot* spot = SpotById(spotId))
        spot->SetGoToModule(module);
}

// The spot stores an absolute id, so the new one is resolved first. Later calls have to name the
// spot by newId.
void SetSpotId(int16_t spotId, int16_t newId)
{
    if (CSpot* spot = SpotById(spotId))
        spot->SetResId(App()->ResolveResourceId(newId, kResTypeSpot));
}

int16_t FindSpot(int32_t point)
{
    CCoreApp* app = App();
    if (!app || !app->GetSpotList())
        return 0;
    // The point packs x in the low and y in the high 16 bits: 0x00640032 is x 50, y 100. The casts
    // to 16 bits restore the sign, so a half of 0xFFFF becomes -1.
    const auto x = static_cast<int16_t>(point & 0xFFFF);
    const auto y = static_cast<int16_t>((static_cast<uint32_t>(point) >> 16) & 0xFFFF);
    const int32_t id = app->GetSpotList()->FindAt({app->ToScreenH(x), app->ToScreenV(y)});
    // The list answers with an absolute id, and 0 means no spot was hit; a hit is turned back into
    // the module's own numbering.
    return id ? app->GetLocalResourceIndex(static_cast<int16_t>(id)) : 0;
}

void ShowSpot(int16_t spotId)
{
    if (CSpot* spot = SpotById(spotId)) {
        spot->SetHighlighted(true);
        // A highlight is drawn only while spots are visible as a whole, so that switch is turned
        // on too. HideSpot clears just the one highlight and leaves the switch on for the other
        // spots.
        App()->SetSpotsVisible(1);
    }
}

void HideSpot(int16_t spotId)
{
    if (CSpot* spot = SpotById(spotId))
        spot->SetHighlighted(false);
}

// Tells the spot's own highlight flag, whatever the application's overall visibility switch says.
BOOL IsSpotShown(int16_t spotId)
{
    CSpot* spot = SpotById(spotId);
    return spot && spot->IsHighlighted() ? 1 : 0;
}

// The sprite id comes first and the spot id second, the reverse of most setters here.
void SetSpotSprite(int16_t spriteId, int16_t spotId)
{
    CSpot* spot = SpotById(spotId);
    if (!spot)
        return;
    // The old static is removed before a new one is attached, so the spot does not leave its
    // former picture behind. With kNoSpriteId the spot ends up without a picture.
    spot->RemoveStatic();
    if (spriteId != kNoSpriteId)
        spot->AttachStatic(App()->ResolveResourceId(spriteId, kResTypeSprite));
}

void RemoveSpotStatic(int16_t spotId)
{
    if (CSpot* spot = SpotById(spotId))
        spot->RemoveStatic();
}

void SetSpotAlignment(int16_t spotId, int16_t flags)
{
    if (CSpot* spot = SpotById(spotId))
        spot->SetAlignment(static_cast<uint16_t>(flags));
}

void SetSpotSound(int16_t soundId, int16_t spotId)
{
    // The sound id is stored unresolved, unlike a sprite id, and goes to PlaySound in that form.
    // An id of 0 means no sound.
    if (CSpot* spot = SpotById(spotId))
        spot->SetSoundId(soundId);
}

int16_t GetSpotSound(int16_t spotId)
{
    CSpot* spot = SpotById(spotId);
    return spot ? spot->GetSoundId() : 0;
}

void PlaySpotSound(int16_t spotId)
{
    CSpot* spot = SpotById(spotId);
    if (spot && spot->GetSoundId() != 0)
        PlaySound(spot->GetSoundId(), 0, 0);
}

// When the spot is missing the caller's rectangle is left untouched, while GetSpotLocation writes
// zeros.
void GetSpotRect(int16_t spotId, CRect16* rect)
{
    CSpot* spot = SpotById(spotId);
    if (!spot || !rect)
        return;
    const DibRect& b = spot->GetBounds();
    CCoreApp* app = App();
    *rect = CRect16(app->ToModuleH(static_cast<int16_t>(b.left)),
                    app->ToModuleV(static_cast<int16_t>(b.top)),
                    app->ToModuleH(static_cast<int16_t>(b.right)),
                    app->ToModuleV(static_cast<int16_t>(b.bottom)));
}

// The answer 0 can be a real position or a missing spot; SpotExists tells the two apart.
int16_t GetSpotH(int16_t spotId)
{
    CSpot* spot = SpotById(spotId);
    return spot ? App()->ToModuleH(static_cast<int16_t>(spot->GetBounds().left)) : 0;
}

int16_t GetSpotV(int16_t spotId)
{
    CSpot* spot = SpotById(spotId);
    return spot ? App()->ToModuleV(static_cast<int16_t>(spot->GetBounds().top)) : 0;
}

// Either pointer may be null when only one coordinate is wanted.
void GetSpotLocation(int16_t spotId, int16_t* h, int16_t* v)
{
    if (h)
        *h = GetSpotH(spotId);
    if (v)
        *v = GetSpotV(spotId);
}
