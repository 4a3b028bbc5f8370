/*
 * Runs a push button by sliding its strip of cells behind a fixed clip rectangle. The state
 * changes set a flag and call Draw, which asks CurrentCell for the cell and queues the matching
 * move on the animation. The stored x and y stay those of the first cell, so hit tests and
 * highlights do not depend on the cell now showing.
 */
#include "framework/CCoreBtn.h"

#include "engine/media/AnimOps.h"
#include "engine/media/ResTypes.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/CBublHelpManager.h"
#include "framework/DrawingHelpers.h"
#include "framework/LabTableHook.h"
#include "framework/SpriteGlue.h"

namespace {

uint32_t PackPosition(int16_t h, int16_t v)
{
    // Each half goes through uint16_t so that a negative h cannot spill its sign into v: (-1, 2)
    // packs to 0x0002FFFF.
    return uint32_t(uint16_t(h)) | uint32_t(uint16_t(v)) << 16;
}

} // namespace

CCoreBtn::~CCoreBtn()
{
    if (anim) {
        // Bubble help must not look at an animation that is gone.
        CBublHelpManager::ForgetSprite(anim);
        DisposeAnim(anim);
    }
}

void CCoreBtn::Create(int16_t picture, int16_t left, int16_t top, int16_t width, int16_t height)
{
    pictureId = picture;
    x = left;
    y = top;
    cellWidth = width;
    cellHeight = height;
    anim = NewAnim(x, y, pictureId);
    const CRect16 clip(x, y, x + width, y + height);
    SetAnimClipRect(anim, &clip);
}

bool CCoreBtn::OwnsSprite(CCorAnim* other) const
{
    return anim && other == anim;
}

int16_t CCoreBtn::CurrentCell() const
{
    if (!enabled)
        return 2;
    if (selected)
        return 3;
    return pressed ? 1 : 0;
}

void CCoreBtn::Draw()
{
    if (anim) {
        AnimAddInstruction(anim, kAnimSetSprite, uint16_t(pictureId));
        // With y 100 and cells 30 high, the pressed cell puts the strip at 70, so that its second
        // cell fills the clip.
        AnimAddInstruction(anim, kAnimMoveTo, PackPosition(x, y - CurrentCell() * cellHeight));
    }
    shown = 1;
}

void CCoreBtn::Hide()
{
    if (anim)
        AnimAddSetSprite(anim, kNoSpriteId);
    shown = 0;
}

void CCoreBtn::HideAnimated(int16_t scriptId)
{
    if (!shown)
        return;
    AnimLoadScript(anim, scriptId);
    Hide();
    // The strip goes back to the button's own place, wherever the script left it.
    if (anim)
        AnimAddMoveTo(anim, x, y);
}

void CCoreBtn::ShowAnimated(int16_t scriptId)
{
    if (shown)
        return;
    AnimLoadScript(anim, scriptId);
    Draw();
}

void CCoreBtn::Enable()
{
    enabled = 1;
    // Draw also sets shown, so a change of enabling brings up a hidden button, while Press and
    // Release leave it hidden.
    Draw();
}

void CCoreBtn::Disable()
{
    enabled = 0;
    Draw();
}

void CCoreBtn::Press()
{
    if (pressed)
        return;
    pressed = 1;
    if (shown)
        Draw();
}

void CCoreBtn::Release()
{
    if (!pressed)
        return;
    pressed = 0;
    if (shown)
        Draw();
}

int16_t CCoreBtn::Track()
{
    if (pressed || !enabled)
        return 0;
    if (LabGhostActive()) {
        Press();
        // Press is virtual, so the flag is set here whatever an override does.
        pressed = 1;
        return 1;
    }
    pressed = TrackAnimPress(anim) ? 1 : 0;
    return pressed;
}

bool CCoreBtn::HitTest(CPoint16 p, bool tolerant) const
{
    const CRect16 r(x, y, x + cellWidth, y + cellHeight);
    if (!shown || !PtInRectInclusive(p.x, p.y, &r))
        return false;
    return MaskHitTest(p.x, p.y, pictureId, x, y, tolerant);
}

CPoint16 CCoreBtn::GetCentre() const
{
    return CPoint16(x + cellWidth / 2, y + cellHeight / 2);
}

void CCoreBtn::BringToFront()
{
    AnimBringToFront(anim);
}

int16_t CCoreBtn::CreateImageSprite(int16_t brush, CPoint16* position) const
{
    if (position)
        *position = CPoint16(x - 2, y - 2);
    const int16_t cell = CreateBlankSprite(cellWidth, cellHeight, 1);
    if (cell < 0)
        return kNoSpriteId;
    FillSprite(cell, 0, false);
    CRect16 source(0, 0, cellWidth, cellHeight);
    if (!enabled)
        source.Offset(CPoint16(0, int16_t(2 * cellHeight)));
    else if (pressed)
        source.Offset(CPoint16(0, cellHeight));
    // The working cell is only needed to build the outline and is freed below; the caller receives
    // the outline alone.
    CopySpriteRect(pictureId, source, cell, CPoint16(0, 0), 1, nullptr);
    const int16_t outline = CompositeMask(cell, brush);
    DisposeSprite(cell);
    return outline;
}
