#pragma once

// The visual item that shows a text: a text box over a font the module has
// registered, drawn into the box's own picture, which an engine animation
// shows. While the item is hidden its text waits aside and the box shows
// nothing, so a hidden text stays on the screen as a transparent picture.
// The engine animation's tag names this item.

#include "engine/runtime/Geometry.h"
#include "framework/CEmbedableString.h"
#include "framework/CTextBox.h"
#include "framework/EVisualItem.h"

#include <cstdint>
#include <memory>

class CCorAnim;

class EGraphicText : public EVisualItem
{
public:
    // A fixed box of width x height at the position. Without a background
    // picture (-1) the colour number (0: none) is the background. A
    // line-spacing extra other than -1 sets the spacing to the font's
    // largest descent plus it. The text starts empty.
    EGraphicText(EDirector* owner, CPoint16 position, int16_t layer, int16_t width, int16_t height,
                 int16_t fontId, uint8_t flags, int16_t colourNumber, CPoint16 margins,
                 int16_t lineSpacingExtra, int16_t backPicture);
    ~EGraphicText() override;

    void BoundsChanged() override;
    void SetDrawOrder(EVisualItem* front) override;
    void Show(int16_t effect) override;
    void Hide(int16_t effect) override;
    CPoint16 GetPosition() override;
    void Invalidate() override;
    int16_t Update() override;
    void Enable() override;
    void Disable() override;
    int16_t HitTest(CPoint16 point, int16_t tolerant) override;
    int16_t AddScanItem(CPoint16 highlightOffset, int16_t index) override;
    int16_t MouseDown(CPoint16 point, int16_t modifiers) override;
    virtual void AddAnimInstruction(int16_t opcode, uint32_t argument);

    // The shown text while visible, the waiting one while hidden. The setters
    // do not redraw: Render does.
    CEmbedableString& GetText();
    void SetText(const char* text);
    // Texts with blocks keep every byte, zero bytes included.
    void SetEmbeddedText(const char* bytes, int32_t length);
    void SetEmbeddedText(const CString2& text);
    void ClearText();
    int16_t IsEmpty();
    // The background colour (not the text's); with `mapped` the value is a
    // colour number. Redraws when it changes and the item is visible.
    void SetColor(int16_t colour, int16_t mapped);
    uint8_t GetBackColor() const { return m_nBackColor; }
    // Nonzero keeps the leading spaces of wrapped lines.
    void SetDrawFlag(int16_t flag) { m_nDrawFlag = flag; }
    void Render();

    int16_t GetLineCount() const { return m_pBox->GetLineCount(); }
    int16_t GetFontId() const { return m_nFontId; }
    int16_t GetBoxWidth() const { return m_pBox->GetWidth(); }
    int16_t GetOffscreen() const { return m_pBox->GetPicture(); }
    const CRect16& GetTextRect() const { return m_pBox->GetBounds(); }
    CCorAnim* GetSprite() const { return m_pAnim; }
    CTextBox& GetTextBox() { return *m_pBox; }
    // The box's bounds at the position, cut to the item's bounds when set.
    void GetScreenRect(CRect16* out);

private:
    CEmbedableString m_Shown;
    CEmbedableString m_Pending;
    std::unique_ptr<CTextBox> m_pBox;
    int16_t m_nFontId;
    int16_t m_nBackPicture;
    uint8_t m_nBackColor = 0;
    int16_t m_nDrawFlag = 0;
    CCorAnim* m_pAnim = nullptr;
};
