/*
 * Keeps a use count for each listed picture in the current module's list. Releasing only lowers
 * the count and reports it, so disposing of the sprite at 0 is left to the caller.
 */
#include "framework/PictureList.h"

#include "engine/runtime/ScreenApi.h"
#include "framework/EObjectCORE.h"
#include "framework/SpriteGlue.h"

int16_t AcquirePicture(int16_t pictureId, int16_t share)
{
    EObjectCORE* module = GetCurrentModule();
    if (!module)
        return pictureId;
    PictureList& list = module->GetPictureList();
    for (PictureRecord& r : list)
        if (r.id == pictureId) {
            ++r.count;
            return pictureId;
        }
    if (share)
        for (PictureRecord& r : list)
            if (!r.exclusive && SpritesEqual(r.id, pictureId)) {
                ++r.count;
                DisposeSprite(pictureId);
                return r.id;
            }
    list.push_back(PictureRecord{pictureId, 1, static_cast<int16_t>(share ? 0 : 1)});
    return pictureId;
}

int16_t ReleasePicture(int16_t pictureId)
{
    EObjectCORE* module = GetCurrentModule();
    if (!module)
        return -1;
    PictureList& list = module->GetPictureList();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->id == pictureId) {
            // The count is copied out first, since erasing the record ends the iterator's
            // validity.
            const int16_t count = --it->count;
            if (count <= 0)
                list.erase(it);
            return count;
        }
    return -1;
}
