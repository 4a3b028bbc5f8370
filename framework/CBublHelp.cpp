/*
 * Shows a help bubble beside a point, with its text looked up by picture and state. The
 * constructor creates the anim, font, string and text box once and loads the table. Show then
 * changes the string, measures it, picks a width and a side and moves the parts into place, and
 * Hide blanks them for the next use. The text box works on the shared string object, so a new text
 * appears by assigning the string and refreshing.
 */
#include "framework/CBublHelp.h"

#include "engine/media/AnimOps.h"
#include "engine/media/ResTypes.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/IntList.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/BubbleLayout.h"
#include "framework/CEmbedableString.h"
#include "framework/CString2.h"
#include "framework/CTextBox.h"
#include "framework/CTxtFont.h"

namespace {

constexpr uint8_t kBubbleTextFlags = 0x44; // centred both ways
constexpr uint8_t kBubbleFill = 16;

uint32_t PackPosition(CPoint16 p)
{
    // x goes in the low half and y in the high half. The cast to 16 bits keeps the sign of a
    // negative x out of y: (-2, 5) gives 0x0005FFFE.
    return uint32_t(uint16_t(p.x)) | uint32_t(uint16_t(p.y)) << 16;
}

} // namespace

CBublHelp::CBublHelp(int16_t tableId, int16_t listId, int16_t base, int16_t fontId,
                     int16_t fontParameter, int16_t colour)
    : pictureBase(base), helpTableId(tableId), stringListId(listId)
{
    // Neither the bubble nor its text takes a click meant for what lies
    // under them.
    bubbleAnim = NewAnim(0, 0, kNoSpriteId);
    SetAnimClickable(bubbleAnim, 0);
    // A colour of -1 means that no remap is set.
    if (colour != -1) {
        const uint8_t pairs[4] = {1, 0, kBubbleFill, uint8_t(colour)};
        SetAnimColorRemap(bubbleAnim, pairs);
    }
    font = std::make_unique<CTxtFont>(fontId, fontParameter, 1);
    text = std::make_unique<CEmbedableString>();
    textBox = std::make_unique<CTextBox>(text.get(), font.get(), CPoint16(0, 0), kBubbleNarrowRect,
                                         kBubbleTextFlags);
    SetAnimClickable(textBox->GetAnim(), 0);

    // A count of values read unsigned, then rows of three; a short or missing
    // item gives the rows it holds.
    const IntList list = LoadIntList(helpTableId);
    const std::span<const int16_t> values = list.CountedUnsigned();
    // Only complete rows are taken: 8 values give two rows and the last two values are dropped.
    for (size_t i = 0; i + 3 <= values.size(); i += 3)
        helpTable.push_back({values[i], values[i + 1], values[i + 2]});
}

CBublHelp::~CBublHelp()
{
    DisposeAnim(bubbleAnim);
}

bool CBublHelp::Show(int16_t picture, int16_t state, CPoint16 p)
{
    const HelpRow* row = nullptr;
    for (const HelpRow& r : helpTable)
        if (r.picture == picture && r.state == state) {
            // The first matching row wins when the table holds duplicates.
            row = &r;
            break;
        }
    // Nothing has been changed yet, so a bubble already on the screen stays as it was.
    if (!row)
        return false;
    *text = CString2(stringListId, row->stringIndex);

    CRect16 area = kBubbleNarrowRect;
    int16_t narrow = 1;
    {
        // A temporary box off the screen lays the new text out at the narrow width. More than two
        // lines choose the wide area; the box is gone at the end of this block.
        CTextBox measure(text.get(), font.get(), kBubbleParkPoint, kBubbleNarrowRect,
                         kBubbleTextFlags);
        if (measure.GetLineCount() > 2) {
            area = kBubbleWideRect;
            narrow = 0;
        }
    }

    int16_t w = 0, h = 0;
    // The side depends on the size, so the size is read from the picture of side 0. The pictures
    // of the other sides must therefore be equally large.
    GetSpriteSize(int16_t(pictureBase + narrow), &w, &h);
    // For example, a 120 by 40 bubble at pointer (600, 100) has 40 pixels to the right and needs
    // 145, so it gets side 3. Its corner is then (480, 100) and its text starts at (490, 108).
    const BubblePlacement place = PlaceBubble(p, w, h);
    const CPoint16 topLeft = p + place.offset;
    const CPoint16 textAt = topLeft + kBubbleTextOffset[place.side];
    textBox->SetBounds(area);
    textBox->MoveTo(textAt.x, textAt.y);

    // Each side has two pictures, the wide one first: side 3 with the narrow width is pictureBase
    // + 7.
    bubblePicture = int16_t(pictureBase + 2 * place.side + narrow);
    AnimAddInstruction(bubbleAnim, kAnimSetSprite, uint16_t(bubblePicture));
    AnimAddInstruction(bubbleAnim, kAnimMoveTo, PackPosition(topLeft));
    // The bubble is raised before the text box, otherwise it would cover its own text.
    AnimBringToFront(bubbleAnim);
    textBox->BringToFront();
    textBox->Refresh(1);
    showing = 1;
    return true;
}

void CBublHelp::Hide()
{
    // The anim and text box are kept; only the sprite and the string are emptied, and the refresh
    // removes the old text.
    AnimAddSetSprite(bubbleAnim, kNoSpriteId);
    bubblePicture = kNoSpriteId;
    *text = "";
    textBox->Refresh(1);
    showing = 0;
}
