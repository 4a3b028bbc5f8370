/*
 * Draws bevelled panel sprites, shows them over a dithered backdrop and changes the module palette
 * they are drawn with. One shared state holds the nesting level, the backdrop's sprite and
 * animations, the hidden icons and the saved palette. MakeRaisedPanel sets the palette, draws,
 * raises the level and limits clicks. CloseModalSprite takes this down again and restores the
 * palette once the level is 0, so each panel shown needs one matching close.
 */
#include "framework/ModalPanels.h"

#include "engine/media/CCorIcon.h"
#include "engine/media/CCorPalette.h"
#include "engine/media/ResTypes.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/DrawingHelpers.h"
#include "framework/SpriteGlue.h"

#include <array>

namespace {

// Eight strips of 60 rows cover 480 rows. The height must stay even, or the alternating rows would
// not line up where two strips meet.
constexpr int kBackdropStrips = 8;
constexpr int16_t kStripHeight = 60;

struct ModalState
{
    // The number of open backdrop levels; 0 means that no backdrop is up.
    int16_t level = 0;
    // One picture shared by all the strips; 0 stands for none.
    int16_t sprite = 0;
    CCorAnim* anims[kBackdropStrips] = {};
    // The control-bar icons the backdrop hid, and the module they belong to.
    std::array<CCorIcon*, 3> hiddenIcons{};
    int hiddenInModule = -1;
    // The palette as it was before the first panel changed it.
    std::array<platform::PaletteEntry, platform::kPaletteSize> saved{};
    // Lets only the first change save the palette, so a nested panel cannot save the panel colours
    // as the original ones.
    bool paletteSaved = false;
};

ModalState& State()
{
    static ModalState state;
    return state;
}

// The engine draws its control-bar icons over every animation; while a
// modal screen is up they could not be used and would cover it, so they go
// for that time, as they do while a panel's module object has the screen.
void HideControlBarIcons(ModalState& s)
{
    s.hiddenIcons = {};
    if (!g_CoreApp)
        return;
    s.hiddenInModule = g_CoreApp->GetCurrentModule();
    CCorIcon* icons[3] = {g_CoreApp->GetControlBarIcon(), g_CoreApp->GetControlBarIcon2(),
                          g_CoreApp->GetControlBarIcon3()};
    for (size_t i = 0; i < s.hiddenIcons.size(); ++i) {
        // Only icons that were showing are recorded, so one that was already hidden stays hidden
        // afterwards.
        if (icons[i] && icons[i]->IsShown()) {
            icons[i]->SetVisible(false);
            s.hiddenIcons[i] = icons[i];
        }
    }
}

void ShowHiddenControlBarIcons(ModalState& s)
{
    // A module entered meanwhile set its own icons up.
    if (g_CoreApp && g_CoreApp->GetCurrentModule() == s.hiddenInModule)
        for (CCorIcon* icon : s.hiddenIcons)
            if (icon)
                icon->SetVisible(true);
    s.hiddenIcons = {};
    s.hiddenInModule = -1;
}

const CPalId* ModulePalette()
{
    CCorPalette* palette = g_CoreApp ? g_CoreApp->GetPalette() : nullptr;
    return palette && palette->GetPalId().IsCreated() ? &palette->GetPalId() : nullptr;
}

void SetPanelPalette()
{
    ModalState& s = State();
    if (!s.paletteSaved) {
        GetPaletteEntries8(0, platform::kPaletteSize, s.saved.data());
        s.paletteSaved = true;
    }
    platform::PaletteEntry entries[platform::kPaletteSize];
    GetPaletteEntries8(0, platform::kPaletteSize, entries);
    // Four entries change and keep their flags; the other 252 are written back as they were read.
    entries[1] = {0x80, 0, 0, entries[1].flags};
    entries[5] = {0x80, 0, 0x80, entries[5].flags};
    entries[7] = {0xC0, 0xC0, 0xC0, entries[7].flags};
    entries[255] = {0xFF, 0xFF, 0xFF, entries[255].flags};
    SetPaletteEntries8(0, platform::kPaletteSize, entries);
}

void RestorePalette()
{
    ModalState& s = State();
    if (!s.paletteSaved)
        return;
    // Clearing the flag makes the next panel save the palette afresh.
    s.paletteSaved = false;
    SetPaletteEntries8(0, platform::kPaletteSize, s.saved.data());
}

// The rectangle's right and bottom lie just outside it, hence the - 1. The right and bottom lines
// are drawn last and so take the corners they share with the other two.
void Edges(int16_t sprite, const CRect16& r, uint8_t topLeft, uint8_t bottomRight)
{
    DrawSpriteLine(sprite, r.left, r.top, r.right, r.top, topLeft);
    DrawSpriteLine(sprite, r.left, r.top, r.left, r.bottom, topLeft);
    DrawSpriteLine(sprite, r.right - 1, r.top, r.right - 1, r.bottom, bottomRight);
    DrawSpriteLine(sprite, r.left, r.bottom - 1, r.right, r.bottom - 1, bottomRight);
}

// Packs four neighbouring pixels with a in the lowest byte: Pattern(5, 0) is 0x00050005.
uint32_t Pattern(uint8_t a, uint8_t b)
{
    return uint32_t(a) | uint32_t(b) << 8 | uint32_t(a) << 16 | uint32_t(b) << 24;
}

} // namespace

void GetBevelColors(uint8_t out[5], bool light)
{
    const uint8_t greys[5] = {0x88, 0x66, 0xBB, 0x00, uint8_t(light ? 0xE9 : 0xAA)};
    const CPalId* palette = ModulePalette();
    for (int i = 0; i < 5; ++i)
        out[i] =
            palette ? uint8_t(palette->GetNearestPaletteIndex(greys[i], greys[i], greys[i])) : 0;
}

uint8_t GetDarkestPaletteIndex()
{
    platform::PaletteEntry entries[platform::kPaletteSize];
    GetPaletteEntries8(0, platform::kPaletteSize, entries);
    int best = 25;
    int bestSum = 3 * 255;
    for (int i = 1; i < platform::kPaletteSize; ++i) {
        const int sum = entries[i].red + entries[i].green + entries[i].blue;
        // The strict comparison keeps the lowest index among equals: if entries 3 and 9 are both
        // black, the result is 3.
        if (sum < bestSum) {
            bestSum = sum;
            best = i;
        }
    }
    return uint8_t(best);
}

int16_t MakeSunkenPanel(CRect16* rect, const uint8_t* colours)
{
    // Must come before the search for the darkest entry. If entry 1 had been the black one, it
    // would be picked and then turn dark red.
    SetPanelPalette();
    const uint8_t c[5] = {colours ? colours[0] : uint8_t(5), colours ? colours[1] : uint8_t(1),
                          colours ? colours[2] : uint8_t(7),
                          colours ? colours[3] : GetDarkestPaletteIndex(),
                          colours ? colours[4] : uint8_t(7)};
    const int16_t width = rect->right - rect->left;
    // Rounds the width up: 101 becomes 104, and 100 stays 100.
    rect->right = int16_t(rect->left + ((width + 3) & ~3));
    const int16_t sprite = CreateBlankSprite(rect->right - rect->left, rect->bottom - rect->top, 1);
    // A failure leaves the rectangle widened and the panel colours set; MakeRaisedPanel puts the
    // palette back when no level is open.
    if (sprite < 0)
        return 0;
    CRect16 r(0, 0, rect->right - rect->left, rect->bottom - rect->top);
    FillSpriteRect(sprite, &r, Pattern(c[4], c[4]));
    // Five one-pixel rings follow, each one pixel further in: outer frame, bevel, middle frame,
    // bevel, outer frame colour again. The second bevel swaps light and dark, so the border looks
    // raised and the area inside it sunken.
    FrameSpriteRect(sprite, &r, c[3]);
    GrowRect16(&r, -1);
    Edges(sprite, r, c[0], c[1]);
    GrowRect16(&r, -1);
    FrameSpriteRect(sprite, &r, c[2]);
    GrowRect16(&r, -1);
    Edges(sprite, r, c[1], c[0]);
    GrowRect16(&r, -1);
    FrameSpriteRect(sprite, &r, c[3]);
    return sprite;
}

CCorAnim* MakeRaisedPanel(CRect16* rect, const uint8_t* colours)
{
    const int16_t sprite = MakeSunkenPanel(rect, colours);
    if (sprite == 0) {
        if (State().level == 0)
            RestorePalette();
        return nullptr;
    }
    BeginModalBackdrop(colours ? colours[3] : GetDarkestPaletteIndex());
    CCorAnim* anim = NewAnim(rect->left, rect->top, sprite);
    SetModalArea(anim);
    return anim;
}

void CloseModalSprite(CCorAnim* anim)
{
    if (anim) {
        // Read before the blank frame is added, while the animation still shows the picture that
        // has to be disposed of.
        const int16_t sprite = GetAnimSprite(anim);
        AnimAddFrame(anim, kNoSpriteId);
        WaitAnimationDone(anim, false);
        DisposeAnim(anim);
        if (sprite != kNoSpriteId)
            DisposeSprite(sprite);
    }
    // This part also runs for a null animation, so the call still ends one backdrop level.
    SetModalArea(nullptr);
    EndModalBackdrop();
    if (State().level == 0)
        RestorePalette();
}

void SetModalArea(CCorAnim* anim)
{
    if (!anim) {
        // Lifting the limit does not bring back an area set earlier; a caller with another panel
        // still open has to set that one again.
        SetClickRect(nullptr);
        EnableAdultSectionKey(1);
        EnableQuitKey(1);
        return;
    }
    int16_t w = 0, h = 0, x = 0, y = 0;
    GetSpriteSize(GetAnimSprite(anim), &w, &h);
    GetAnimLocation(anim, &x, &y);
    // The area is worked out once from the present picture and position, so it does not follow an
    // animation that moves later.
    const CRect16 area(x, y, x + w, y + h);
    SetClickRect(&area);
    EnableAdultSectionKey(0);
    EnableQuitKey(0);
}

void BeginModalBackdrop(uint8_t colour)
{
    ModalState& s = State();
    // A nested call ignores its colour and keeps the first backdrop.
    if (s.level > 0) {
        ++s.level;
        return;
    }
    s.sprite = CreateBlankSprite(640, kStripHeight, 1);
    // On failure the level stays 0, so the matching EndModalBackdrop returns without doing
    // anything.
    if (s.sprite < 0) {
        s.sprite = 0;
        for (CCorAnim*& anim : s.anims)
            anim = nullptr;
        return;
    }
    for (int16_t y = 0; y < kStripHeight; ++y) {
        const CRect16 row(0, y, 640, y + 1);
        // Odd rows start with 0 where even rows start with the colour, which makes the
        // checkerboard: colour 7 gives 0x00070007, then 0x07000700.
        FillSpriteRect(s.sprite, &row, y % 2 == 0 ? Pattern(colour, 0) : Pattern(0, colour));
    }
    for (int i = 0; i < kBackdropStrips; ++i)
        s.anims[i] = NewAnim(0, int16_t(i * kStripHeight), s.sprite);
    HideControlBarIcons(s);
    Delay(0);
    s.level = 1;
}

void EndModalBackdrop()
{
    ModalState& s = State();
    if (s.level <= 0)
        return;
    if (--s.level > 0)
        return;
    // All strips are blanked before the first wait, and the shared sprite goes only after every
    // animation using it has been disposed of.
    for (CCorAnim* anim : s.anims)
        if (anim)
            AnimAddFrame(anim, kNoSpriteId);
    for (CCorAnim* anim : s.anims)
        WaitAnimationDone(anim, false);
    for (CCorAnim*& anim : s.anims) {
        if (anim)
            DisposeAnim(anim);
        anim = nullptr;
    }
    if (s.sprite)
        DisposeSprite(s.sprite);
    s.sprite = 0;
    ShowHiddenControlBarIcons(s);
}

int16_t GetModalBackdropLevel()
{
    return State().level;
}

void GetPaletteEntries8(int first, int count, platform::PaletteEntry* entries)
{
    const CPalId* palette = ModulePalette();
    // The pointer is the base of a full table: with first 10, writing begins at entries[10]. On a
    // refused range or without a palette the buffer is left untouched.
    if (!palette || !entries || first < 0 || count <= 0 || first + count > platform::kPaletteSize)
        return;
    palette->GetEntries(first, count, entries + first);
}

bool SetPaletteEntries8(int first, int count, const platform::PaletteEntry* entries)
{
    CCorPalette* module = g_CoreApp ? g_CoreApp->GetPalette() : nullptr;
    if (!module || !entries || first < 0 || count <= 0 || first + count > platform::kPaletteSize)
        return false;
    CPalId& palette = module->GetPalId();
    uint8_t rgb[3 * platform::kPaletteSize];
    const platform::PaletteEntry* now = palette.GetEntries();
    for (int i = 0; i < platform::kPaletteSize; ++i) {
        // The palette is rebuilt from all 256 colours, so those outside the range come from the
        // present one. With first 10 and count 2, only 10 and 11 are the caller's.
        const platform::PaletteEntry& e = i >= first && i < first + count ? entries[i] : now[i];
        rgb[3 * i] = e.red;
        rgb[3 * i + 1] = e.green;
        rgb[3 * i + 2] = e.blue;
    }
    // The pages draw through this palette object, so they follow it.
    if (!palette.CreateFromRGB(rgb))
        return false;
    if (platform::Display* display = platform::GetDisplay())
        display->RealizePalette(palette.GetEntries());
    // The whole screen is invalidated because a changed entry can be in use anywhere on it.
    const CRect16 screen = GetScreenRect();
    InvalidateModuleRect(screen);
    return true;
}

uint8_t* GetPaletteRGB(uint8_t* out, uint16_t* count)
{
    if (!out)
        return nullptr;
    // Zeroed first, so without a palette the result is all black. The caller's buffer must hold 3
    // * 256 = 768 bytes.
    platform::PaletteEntry entries[platform::kPaletteSize] = {};
    GetPaletteEntries8(0, platform::kPaletteSize, entries);
    for (int i = 0; i < platform::kPaletteSize; ++i) {
        out[3 * i] = entries[i].red;
        out[3 * i + 1] = entries[i].green;
        out[3 * i + 2] = entries[i].blue;
    }
    if (count)
        *count = platform::kPaletteSize;
    return out;
}
