#pragma once

// The product's mouse-over help: once the pointer has rested on an item with
// a help id, a bubble picture with a pointer tail and the item's help text,
// placed so that it stays on the 640 x 480 screen. Neither part of the bubble
// takes the pointer, so moving over the bubble keeps it.

#include "framework/EAnimation.h"
#include "framework/EGraphicText.h"
#include "framework/EMouseOver.h"

#include <cstdint>
#include <memory>

class BubbleBackground : public EAnimation
{
public:
    BubbleBackground(EDirector* owner, CPoint16 position, int16_t layer, int16_t pictureId);
    int16_t HitTestForLayer(CPoint16 point, int16_t tolerant) override;
};

class BubbleText : public EGraphicText
{
public:
    // Centred both ways, no background.
    BubbleText(EDirector* owner, CPoint16 position, int16_t layer, int16_t width, int16_t height,
               int16_t fontId);
    int16_t HitTestForLayer(CPoint16 point, int16_t tolerant) override;
};

class PeMouseOverHelp : public EMouseOverHelpHandler
{
public:
    static constexpr int16_t kHoverTicks = 100;

    PeMouseOverHelp(int16_t stringListId, int16_t fontId, int16_t pictureBase, int16_t layer);
    ~PeMouseOverHelp() override;

    void ShowBubble(CPoint16 point);
    void RefreshBubble();
    void HideBubble();

    BubbleBackground* GetBackground() const { return m_pBackground.get(); }
    BubbleText* GetText() const { return m_pText.get(); }

protected:
    void ShowHelp(CPoint16 pointer) override { ShowBubble(pointer); }
    void UpdateHelp() override { RefreshBubble(); }
    void HideHelp() override { HideBubble(); }

private:
    int16_t m_nFontId;
    int16_t m_nPictureBase;
    int16_t m_nLayer;
    CPoint16 m_Point = CPoint16(0, 0);
    std::unique_ptr<BubbleBackground> m_pBackground;
    std::unique_ptr<BubbleText> m_pText;
};
