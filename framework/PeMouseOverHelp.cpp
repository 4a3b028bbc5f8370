/*
 * Shows a help text as two separate items, a background picture and a text laid over it. Each
 * showing measures the text, settles on the narrow or wide picture, works out a placement for the
 * given point and builds both items anew. The point is remembered, so a refresh repeats the whole
 * showing with the text as it is then.
 */
#include "framework/PeMouseOverHelp.h"

#include "engine/runtime/ScreenApi.h"
#include "framework/BubbleLayout.h"
#include "framework/CString2.h"

namespace {

constexpr uint8_t kCentred = 68; // horizontal 4 + vertical 64

} // namespace

BubbleBackground::BubbleBackground(EDirector* owner, CPoint16 position, int16_t layer,
                                   int16_t pictureId)
    : EAnimation(owner, position, layer, pictureId, 0, 1)
{
}

int16_t BubbleBackground::HitTestForLayer(CPoint16, int16_t)
{
    return 0;
}

BubbleText::BubbleText(EDirector* owner, CPoint16 position, int16_t layer, int16_t width,
                       int16_t height, int16_t fontId)
    : EGraphicText(owner, position, layer, width, height, fontId, kCentred, 0, CPoint16(0, 0), -1,
                   -1)
{
}

int16_t BubbleText::HitTestForLayer(CPoint16, int16_t)
{
    return 0;
}

PeMouseOverHelp::PeMouseOverHelp(int16_t stringListId, int16_t fontId, int16_t pictureBase,
                                 int16_t layer)
    : EMouseOverHelpHandler(stringListId, kHoverTicks), m_nFontId(fontId),
      m_nPictureBase(pictureBase), m_nLayer(layer)
{
}

PeMouseOverHelp::~PeMouseOverHelp()
{
    HideBubble();
}

void PeMouseOverHelp::ShowBubble(CPoint16 p)
{
    HideBubble();
    m_Point = p;
    CString2 text;
    GetHelpText(text);

    CRect16 area = kBubbleNarrowRect;
    int16_t narrow = 1;
    {
        // This text, put at a far point, is rendered only to count the lines at the narrow width,
        // and is gone when the block ends. Two lines stay narrow, three go wide.
        BubbleText measure(nullptr, kFarPoint, m_nLayer, kBubbleNarrowRect.right,
                           kBubbleNarrowRect.bottom, m_nFontId);
        measure.SetEmbeddedText(text);
        measure.Render();
        if (measure.GetLineCount() > 2) {
            area = kBubbleWideRect;
            narrow = 0;
        }
    }

    // The sides are chosen by the wide picture's size; a narrow bubble is
    // then placed by its own.
    int16_t w = 0, h = 0;
    GetSpriteSize(m_nPictureBase, &w, &h);
    BubblePlacement place = PlaceBubble(p, w, h);
    if (narrow) {
        GetSpriteSize(int16_t(m_nPictureBase + 1), &w, &h);
        // Sides 0 and 2 lie above the point, 2 and up to its left: on side 2 a 100 x 40 picture
        // gets the offset (-100, -40).
        const bool up = place.side == 0 || place.side == 2;
        const bool left = place.side >= 2;
        place.offset = CPoint16(left ? int16_t(-w) : 0, up ? int16_t(-h) : 0);
    }
    const CPoint16 topLeft = p + place.offset;
    const CPoint16 textAt = topLeft + kBubbleTextOffset[place.side];

    // Pictures come in pairs per side, wide before narrow: side 3 and narrow give base + 2 * 3 + 1
    // = base + 7.
    m_pBackground = std::make_unique<BubbleBackground>(
        nullptr, topLeft, m_nLayer, int16_t(m_nPictureBase + 2 * place.side + narrow));
    m_pText =
        std::make_unique<BubbleText>(nullptr, textAt, m_nLayer, area.right, area.bottom, m_nFontId);
    m_pText->SetEmbeddedText(text);
    m_pText->Update();
}

void PeMouseOverHelp::RefreshBubble()
{
    ShowBubble(m_Point);
}

void PeMouseOverHelp::HideBubble()
{
    m_pText.reset();
    m_pBackground.reset();
}
