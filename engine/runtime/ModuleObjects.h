#pragma once

// The engine objects of one module: its lists, held together so that a
// pushed module can put the whole set aside and have it back, and so that
// the set is taken down in one order wherever it goes.

#include "engine/runtime/CoreTypes.h"

#include <cstdint>
#include <memory>

class CAnimList;
class CCoreApp;
class CCorStaticAry;
class CIdleList;
class CMovieList;
class CScanMgr;
class CSpotList;
class CSpriteCache;
class CTextList;
struct ModuleJumpTable;

struct ModuleObjects
{
    // An animation walk under way keeps its list until it ends.
    struct AnimListDisposer
    {
        void operator()(CAnimList* list) const;
    };
    // The list does not own its movies: they go with it, once it is gone.
    struct MovieListDeleter
    {
        void operator()(CMovieList* list) const;
    };

    // No list yet: start-up and the screen make theirs as they need them.
    ModuleObjects();
    // Every list, empty: the set of a module pushed over a kept one.
    explicit ModuleObjects(CCoreApp& app);
    ModuleObjects(const ModuleObjects&) = delete;
    ModuleObjects& operator=(const ModuleObjects&) = delete;
    ~ModuleObjects();

    // Those of the statics, sprite cache, animations and spots that do not
    // exist yet.
    void MakeDrawingLists();
    // The texts and movies, where they do not exist yet.
    void MakeTextAndMovieLists();

    std::unique_ptr<CCorStaticAry> statics;
    std::unique_ptr<CSpriteCache> spriteCache;
    std::unique_ptr<CAnimList, AnimListDisposer> anims;
    std::unique_ptr<CTextList> texts;
    std::unique_ptr<CSpotList> spots;
    std::unique_ptr<CIdleList> idlers;
    std::unique_ptr<CScanMgr> scanner;
    std::unique_ptr<CMovieList, MovieListDeleter> movies;
};

// The kept module while another one is pushed over it.
struct SuspendedModuleState
{
    std::unique_ptr<ModuleObjects> objects;
    ModuleJumpTable* jumpTable = nullptr;
    int32_t backgroundId = 0;
    int32_t currentModule = 0;
    int32_t previousModule = 0;
    BOOL spotsVisible = 0;
    CRect32 clickRect;
};
