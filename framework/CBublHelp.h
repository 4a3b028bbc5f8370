#pragma once

// One help bubble: a short text from a string list in a speech-bubble
// picture beside the pointer. A help table ('IN#': a count, then rows of
// picture id, state and 1-based string index) says which text belongs to
// which picture in which state. Bubble pictures come in eight: for base B,
// B + 2 * side + narrow, the narrow one for texts of up to two lines.

#include "engine/runtime/Geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

class CCorAnim;
class CEmbedableString;
class CTextBox;
class CTxtFont;

class CBublHelp
{
public:
    struct HelpRow
    {
        int16_t picture;
        int16_t state;
        int16_t stringIndex;
    };

    // With a colour other than -1, the bubble's fill (index 16 of the
    // module's colours) is shown in that colour.
    CBublHelp(int16_t helpTableId, int16_t stringListId, int16_t pictureBase, int16_t fontId,
              int16_t fontParameter, int16_t colour);
    virtual ~CBublHelp();
    CBublHelp(const CBublHelp&) = delete;
    CBublHelp& operator=(const CBublHelp&) = delete;

    virtual void Hide();
    // Shows the text of the (picture, state) pair beside the pointer; false,
    // and nothing shown, when the help table has no such row.
    bool Show(int16_t picture, int16_t state, CPoint16 pointer);

    bool IsShowing() const { return showing != 0; }
    int16_t GetBubblePicture() const { return bubblePicture; }
    CCorAnim* GetBubbleAnim() const { return bubbleAnim; }
    const CTextBox* GetTextBox() const { return textBox.get(); }
    const std::vector<HelpRow>& GetHelpTable() const { return helpTable; }

protected:
    CCorAnim* bubbleAnim = nullptr;
    int16_t bubblePicture = 2;
    int16_t showing = 0;
    std::unique_ptr<CTxtFont> font;
    std::unique_ptr<CEmbedableString> text;
    std::unique_ptr<CTextBox> textBox;
    int16_t pictureBase = 0;
    int16_t helpTableId = 0;
    int16_t stringListId = 0;
    // Empty when the table is missing: then no pair has help.
    std::vector<HelpRow> helpTable;
};
