/*
 * Builds the error box and covers the screen with a checkerboard while a dialog is open. The cover
 * is one sprite shared by eight anims, kept in a single state for the whole program together with
 * a nesting count. Begin and end calls must be paired, since only the outermost pair creates and
 * removes the cover.
 */
#include "framework/Alerts.h"

#include "engine/media/ResTypes.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/SpritePixels.h"
#include "platform/msgbox.h"

#include <array>
#include <string>

namespace {

constexpr int16_t kBusyCodeList = 988;

std::string ListText(int16_t list, int16_t index)
{
    char text[256] = {};
    if (list != 0 && ResourceExists(kResTypeStrings, list))
        GetIndexedString(text, sizeof text, list, index);
    return text;
}

struct Backdrop
{
    int levels = 0;
    int16_t sprite = -1;
    std::array<CCorAnim*, 8> anims{};
} g_backdrop;

} // namespace

int ErrorAlert(int32_t code, int16_t whatList, int16_t whatIndex, int16_t whereList,
               int16_t whereIndex)
{
    if (code == 13) {
        whatList = kBusyCodeList;
        whatIndex = 1;
    }
    const std::string text = "Error: " + std::to_string(code) +
                             ".   At: " + ListText(whereList, whereIndex) + ".  " +
                             ListText(whatList, whatIndex) + ".";
    return platform::MessageBox(text, "", platform::MB_ABORTRETRYIGNORE);
}

void BeginModalBackdrop(uint8_t colour)
{
    // The count is tested before it is raised: the first call sees 0 and goes on, a nested one
    // sees 1 and returns, so its colour is ignored.
    if (g_backdrop.levels++ > 0)
        return;
    const int16_t sprite = NewSprite(640, 60, 1);
    SpritePixels px(sprite);
    if (sprite < 0 || !px.IsValid()) {
        if (sprite >= 0)
            DisposeSprite(sprite);
        // Resetting the state also takes the count back to 0, so the matching end call finds
        // nothing to do.
        g_backdrop = {};
        return;
    }
    // Fills whole rows by their byte length. The height of 60 is even, so the pattern runs on
    // without a seam from one band to the next.
    for (int y = 0; y < px.Height(); ++y)
        for (int x = 0; x < px.RowBytes(); ++x)
            px.Bits()[size_t(y) * px.RowBytes() + x] = (x + y) % 2 == 0 ? colour : 0;
    g_backdrop.sprite = sprite;
    // Eight bands of 60 lines start at 0, 60 and so on to 420 and together cover 480 lines.
    for (size_t i = 0; i < g_backdrop.anims.size(); ++i)
        g_backdrop.anims[i] = NewAnim(0, int16_t(60 * i), sprite);
    Delay(0);
}

void EndModalBackdrop()
{
    if (g_backdrop.levels == 0 || --g_backdrop.levels > 0)
        return;
    // Every band is told to go blank before the first wait, so they are not cleared one after
    // another. The shared sprite is disposed of last, when no band uses it any more.
    for (CCorAnim* anim : g_backdrop.anims)
        if (anim)
            AnimAddFrame(anim, kNoSpriteId);
    for (CCorAnim* anim : g_backdrop.anims)
        if (anim)
            WaitAnimDone(anim);
    for (CCorAnim* anim : g_backdrop.anims)
        if (anim)
            DisposeAnim(anim);
    if (g_backdrop.sprite >= 0)
        DisposeSprite(g_backdrop.sprite);
    g_backdrop = {};
}
