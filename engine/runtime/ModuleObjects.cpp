/*
 * Builds and takes down the set of lists that one module works with. The two Make functions fill
 * empty slots only, so calling them again keeps the lists already there. The constructor that
 * takes the application uses both and adds the idle list and the scanner between them.
 */
#include "engine/runtime/ModuleObjects.h"

#include "engine/media/CCorAnim.h"
#include "engine/media/CCorStatic.h"
#include "engine/media/CMciAvi.h"
#include "engine/media/CMovieList.h"
#include "engine/media/CSpot.h"
#include "engine/media/CSpriteCache.h"
#include "engine/media/CTextList.h"
#include "engine/runtime/CScanMgr.h"
#include "engine/runtime/IdleList.h"

#include <vector>

void ModuleObjects::AnimListDisposer::operator()(CAnimList* list) const
{
    CAnimList::Dispose(list);
}

void ModuleObjects::MovieListDeleter::operator()(CMovieList* list) const
{
    // The pointers are copied first, since the list can no longer be walked once it is deleted.
    std::vector<CMciAvi*> movies(list->begin(), list->end());
    delete list;
    for (CMciAvi* m : movies)
        delete m;
}

ModuleObjects::ModuleObjects() = default;

ModuleObjects::ModuleObjects(CCoreApp& app)
{
    MakeDrawingLists();
    idlers = std::make_unique<CIdleList>();
    scanner = std::make_unique<CScanMgr>(app);
    MakeTextAndMovieLists();
}

// Left to the language, members would go in reverse order of declaration, which frees the sprite
// cache before the statics.
ModuleObjects::~ModuleObjects()
{
    // The animations and statics show sprites of the cache: it goes last.
    anims.reset();
    spots.reset();
    texts.reset();
    scanner.reset();
    movies.reset();
    statics.reset();
    idlers.reset();
    spriteCache.reset();
}

void ModuleObjects::MakeDrawingLists()
{
    if (!statics)
        statics = std::make_unique<CCorStaticAry>();
    if (!spriteCache)
        spriteCache = std::make_unique<CSpriteCache>();
    // make_unique cannot build a pointer with its own deleter, hence reset.
    if (!anims)
        anims.reset(new CAnimList);
    if (!spots)
        spots = std::make_unique<CSpotList>();
}

void ModuleObjects::MakeTextAndMovieLists()
{
    if (!texts)
        texts = std::make_unique<CTextList>();
    if (!movies)
        movies.reset(new CMovieList);
}
