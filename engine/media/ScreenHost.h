#pragma once

// What the screen objects (statics, spots, animations, control-bar icons)
// need from the engine application object, which lives in a higher layer.
// The application object installs its host; until then (and in tests that
// install nothing) the defaults below apply: nothing is composed, no module
// answers, module and screen coordinates are the same.

#include "engine/media/Hosts.h"
#include "engine/media/SurfaceTypes.h"

#include <cstddef>
#include <cstdint>

class CAnimList;
class CCorAnim;
class CCorStatic;
class CCorStaticAry;
class CDirtyRectList;
class COffScreen;
class CText;
class CTextList;
class CMovieList;
class CPalId;

class CScreenHost
{
public:
    virtual ~CScreenHost() = default;

    // Adds the rectangle (screen coordinates) to the dirty rectangles; null
    // stands for the whole screen.
    virtual void InvalidateRect(const DibRect* /*rect*/) {}
    // Composes and shows the dirty rectangles now.
    virtual void RefreshScreen() {}
    // Draws the module background into the background page again.
    virtual void RedrawBackground() {}
    virtual COffScreen* GetBackgroundPage() { return nullptr; }
    virtual CDirtyRectList* GetDirtyRects() { return nullptr; }
    virtual CCorStaticAry* GetStatics() { return nullptr; }
    virtual CAnimList* GetAnimList() { return nullptr; }

    // The first palette entry of the module colours that remap records
    // count from.
    virtual int GetPaletteBase() { return 10; }
    // The palette index nearest to an engine colour code within first..last.
    virtual int FindColorIndex(int16_t /*code*/, int /*first*/, int /*last*/) { return 0; }
    // The same for an RGB value (red in the low byte), and the RGB value of
    // an engine colour code.
    virtual int FindNearestColor(uint32_t /*rgb*/, int /*first*/, int /*last*/) { return 0; }
    virtual uint32_t ColorCodeRGB(int16_t /*code*/) { return 0; }
    // The application's text list, or null.
    virtual CTextList* GetTextList() { return nullptr; }
    // A text of that list is about to be deleted: whatever still refers to
    // it lets go.
    virtual void ForgetText(CText* /*text*/) {}
    // The application's movie list, or null, and its movies-open flag.
    virtual CMovieList* GetMovieList() { return nullptr; }
    virtual void SetMoviesOpen(bool /*open*/) {}
    // The identity palette of the current screen palette, or null.
    virtual CPalId* GetScreenPalId() { return nullptr; }

    // Module coordinates to screen coordinates and back.
    virtual int16_t ToScreenH(int16_t x) { return x; }
    virtual int16_t ToScreenV(int16_t y) { return y; }
    virtual int16_t ToModuleH(int16_t x) { return x; }
    virtual int16_t ToModuleV(int16_t y) { return y; }

    // The current module's entries; 0 when it has none.
    virtual int16_t StaticClicked(CCorStatic* /*item*/, int16_t /*spriteId*/) { return 0; }
    virtual int16_t AnimClicked(CCorAnim* /*anim*/, int16_t /*spriteId*/) { return 0; }
    virtual void AnimEvent(CCorAnim* /*anim*/, int32_t /*value*/) {}

    // Leaves the current module and enters that one.
    virtual void SwitchToModule(int /*module*/) {}

    virtual void ServiceSounds() {}
};

// The installed host, or the default one.
CScreenHost& GetScreenHost();
// Rectangle helpers shared by the screen objects.
inline bool RectsMeet(const DibRect& a, const DibRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A remap table from a record {u16 count, count x (u8 from, u8 to)} whose
// colours count from base: identity, then table[from + base] = to + base.
// Pairs whose index or colour would fall outside the 256 entries are
// skipped. `size` bounds the record when known (0: trust the count).
void BuildRemapTable(uint8_t table[256], const uint8_t* record, int base, size_t size = 0);
