/*
 * Shows a text on the screen by joining a CTextBox, the engine animation that displays it and two
 * strings. The box is built over m_Shown, and GetText chooses between that string and m_Pending by
 * visibility, so the text setters work in both states. Show and Hide carry the text across and
 * switch the box's background on or off, then redraw. Position, clipping, drawing order and clicks
 * are passed on to the animation.
 */
#include "framework/EGraphicText.h"

#include "engine/runtime/ScanApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/DrawingHelpers.h"
#include "framework/EAnimation.h"
#include "framework/FontRegistry.h"
#include "framework/SpriteGlue.h"

EGraphicText::EGraphicText(EDirector* owner, CPoint16 position, int16_t layer, int16_t width,
                           int16_t height, int16_t fontId, uint8_t flags, int16_t colourNumber,
                           CPoint16 margins, int16_t lineSpacingExtra, int16_t backPicture)
    : EVisualItem(owner, 1), m_nFontId(fontId), m_nBackPicture(backPicture)
{
    const CRect16 rect(0, 0, width, height);
    CTextBoxSpec spec;
    // The box gets the address of the member, not a copy, so later changes to m_Shown reach it
    // without being handed over again.
    spec.text = &m_Shown;
    spec.font = FindFont(fontId);
    spec.position = position;
    spec.rect = &rect;
    spec.flags = flags;
    spec.margins = margins;
    if (backPicture != -1) {
        spec.backPicture = backPicture;
    } else {
        m_nBackColor = static_cast<uint8_t>(ColorNumberToPaletteIndex(colourNumber));
        spec.backColor = m_nBackColor;
    }
    // A font with descent 3 and an extra of 2 gives a spacing of 5; without a font the descent
    // counts as 0. Since -1 means the default spacing, it cannot be used as an extra.
    if (lineSpacingExtra != -1)
        spec.lineSpacing =
            static_cast<int16_t>((spec.font ? spec.font->GetFontDescent() : 0) + lineSpacingExtra);
    m_pBox = std::make_unique<CTextBox>(spec);
    m_pAnim = m_pBox->GetAnim();
    SetAnimLayer(m_pAnim, reinterpret_cast<intptr_t>(this));
    SetLayer(layer);
}

EGraphicText::~EGraphicText()
{
    // The tag holds this item's address, so it is cleared while the animation still exists. The
    // background picture belongs to the item and goes last, after the box that draws with it.
    SetAnimLayer(m_pAnim, 0);
    m_pBox.reset();
    if (m_nBackPicture != -1)
        DisposeSprite(m_nBackPicture);
}

// --- the text ------------------------------------------------------------------------

CEmbedableString& EGraphicText::GetText()
{
    return IsVisible() ? m_Shown : m_Pending;
}

void EGraphicText::SetText(const char* text)
{
    GetText() = text;
}

void EGraphicText::SetEmbeddedText(const char* bytes, int32_t length)
{
    GetText().Set(bytes, length);
}

void EGraphicText::SetEmbeddedText(const CString2& text)
{
    GetText() = text;
}

void EGraphicText::ClearText()
{
    if (GetText().GetLength() > 0)
        GetText().Set(nullptr, 0);
}

int16_t EGraphicText::IsEmpty()
{
    return GetText().GetLength() < 1 ? 1 : 0;
}

// While hidden the new colour is only remembered, and Show hands it to the box.
void EGraphicText::SetColor(int16_t colour, int16_t mapped)
{
    const auto value = static_cast<uint8_t>(mapped ? ColorNumberToPaletteIndex(colour) : colour);
    if (value == m_nBackColor)
        return;
    m_nBackColor = value;
    if (IsVisible()) {
        m_pBox->SetBackColor(value);
        Render();
    }
}

void EGraphicText::Render()
{
    // Refresh takes the opposite sense of the draw flag: the default 0 is passed as 1, and a
    // nonzero flag as 0.
    m_pBox->Refresh(m_nDrawFlag == 0 ? 1 : 0);
}

// --- the visual item -----------------------------------------------------------------------

void EGraphicText::Show(int16_t effect)
{
    // An effect other than 0 does nothing at all, so the item stays hidden.
    if (effect != 0 || IsVisible())
        return;
    EVisualItem::Show(effect);
    if (m_nBackPicture != -1)
        m_pBox->SetBackPicture(m_nBackPicture);
    else
        m_pBox->SetBackColor(m_nBackColor);
    // Text set while hidden went to m_Pending and appears now: after Hide, SetText("B") and Show,
    // the box shows B and not the text it was hidden with.
    m_Shown = m_Pending;
    m_Pending.Set(nullptr, 0);
    Update();
}

void EGraphicText::Hide(int16_t effect)
{
    if (effect != 0 || !IsVisible())
        return;
    EVisualItem::Hide(effect);
    // Only the box loses its background. m_nBackPicture and m_nBackColor keep their values, since
    // Show restores the background from them.
    m_pBox->SetBackPicture(-1);
    m_pBox->SetBackColor(0);
    m_Pending = m_Shown;
    m_Shown.Set(nullptr, 0);
    Update();
}

CPoint16 EGraphicText::GetPosition()
{
    return CPoint16(GetAnimH(m_pAnim), GetAnimV(m_pAnim));
}

void EGraphicText::GetScreenRect(CRect16* out)
{
    const CPoint16 at = GetPosition();
    CRect16 r = m_pBox->GetBounds().OffsetBy(at);
    if (HasBounds())
        r = r.Intersect(GetBounds());
    if (out)
        *out = r;
}

void EGraphicText::Invalidate()
{
    CRect16 r;
    GetScreenRect(&r);
    InvalidateModuleRect(r);
}

int16_t EGraphicText::Update()
{
    Render();
    return 1;
}

void EGraphicText::BoundsChanged()
{
    // Without bounds a null rectangle is passed in place of the clip.
    SetAnimClipRect(m_pAnim, HasBounds() ? &GetBounds() : nullptr);
}

void EGraphicText::Enable()
{
    SetAnimClickable(m_pAnim, 1);
    EVisualItem::Enable();
}

void EGraphicText::Disable()
{
    SetAnimClickable(m_pAnim, 0);
    EVisualItem::Disable();
}

// Without a front item this one goes to the very front, otherwise right behind that item's sprite.
// An item that is neither an animation nor a text has no sprite to get here, and the order stays
// as it was.
void EGraphicText::SetDrawOrder(EVisualItem* front)
{
    if (!front) {
        AnimBringToFront(m_pAnim);
        return;
    }
    if (auto* anim = dynamic_cast<EAnimation*>(front))
        AnimMoveBehind(m_pAnim, anim->GetSprite());
    else if (auto* text = dynamic_cast<EGraphicText*>(front))
        AnimMoveBehind(m_pAnim, text->GetSprite());
}

int16_t EGraphicText::HitTest(CPoint16 point, int16_t tolerant)
{
    CRect16 r;
    GetScreenRect(&r);
    // The rectangle is already cut to the item's bounds, so a point on a clipped part misses
    // before the picture's mask is looked at.
    if (!IsVisible() || !r.Contains(point))
        return 0;
    const CPoint16 at = GetPosition();
    return MaskHitTest(point.x, point.y, m_pBox->GetPicture(), at.x, at.y, tolerant != 0) ? 1 : 0;
}

int16_t EGraphicText::AddScanItem(CPoint16 highlightOffset, int16_t index)
{
    if (!IsVisible() || !IsEnabled())
        return -1;
    return AddScanAnim(-1, m_pAnim, highlightOffset.x, highlightOffset.y, index, 1);
}

int16_t EGraphicText::MouseDown(CPoint16 point, int16_t modifiers)
{
    return EVisualItem::MouseDown(point, modifiers);
}

void EGraphicText::AddAnimInstruction(int16_t opcode, uint32_t argument)
{
    AnimAddInstruction(m_pAnim, opcode, argument);
}
