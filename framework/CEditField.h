#pragma once

// One-line text entry in a bitmap font: a text box that shows the text, a
// caret picture, an optional frame picture (base: normal, base + 1:
// focused, base + 2: inactive) and an optional click spot. A group chains
// fields, keeps one focused, moves the focus with Tab and routes keys and
// clicks. A field is either a text field, optionally limited to a list of
// allowed characters, or a numeric one with a sign, digit limits and
// leading-zero removal.
//
// Keys reach a field as edit codes: a character (1..255) is typed, and the
// editing keys carry kEditKey, so no character is ever taken for an editing
// key and no key without a character types anything.

#include "engine/runtime/Geometry.h"
#include "framework/CEmbedableString.h"

#include <cstdint>
#include <memory>

class CCorAnim;
class CString2;
class CTextBox;
class CTxtFont;

namespace editkey {
constexpr int16_t kEditKey = 0x100;
constexpr int16_t kBackspace = kEditKey | 8;
constexpr int16_t kTab = kEditKey | 9;
constexpr int16_t kLeft = kEditKey | 37;
constexpr int16_t kRight = kEditKey | 39;
constexpr int16_t kDelete = kEditKey | 46;
// The edit code of a virtual key: an editing key, else its character as the
// keyboard gives it now, else 0.
int16_t FromVirtualKey(int16_t virtualKey);
} // namespace editkey

struct CEditFieldSpec
{
    CTxtFont* font = nullptr;
    CPoint16 position = CPoint16(0, 0); // top-left of the text
    int16_t width = 0;                  // the text never grows wider
    int16_t maxLength = 255;            // characters
    uint8_t flags = 17;                 // text-box alignment
    int16_t caretPicture = 2;
    int16_t framePicture = -1; // base id; -1: no frame
    CPoint16 frameCentre = CPoint16(0, 0);
    // 0: focus and activity change the frame; else focusing selects the whole
    // text and shows it on this background colour.
    int16_t highlightColor = 0;
    int16_t spotId = -1; // -1: no click spot
    // A count, then that many character codes; the caller keeps it alive.
    const int16_t* allowed = nullptr;
};

class CEditField
{
public:
    explicit CEditField(const CEditFieldSpec& spec);
    ~CEditField();
    CEditField(const CEditField&) = delete;
    CEditField& operator=(const CEditField&) = delete;

    // Numeric entry: the field takes digits, a minus at the front and, when
    // allowed, one decimal point.
    void SetNumeric(int16_t decimalAllowed, int16_t maxFractionDigits, int16_t maxIntegerDigits,
                    int16_t keepLeadingZeros, int16_t minusAllowed);

    // Whether the field takes a click on this animation.
    int16_t HandleClick(const CCorAnim* anim, int16_t value);
    int16_t IsFocused() const { return m_bFocused; }
    int16_t IsActive() const { return m_bActive; }
    void KeyDown(int16_t code);
    void InsertOrErase(int16_t code);
    void NumericKey(int16_t code);
    // How many zeros went.
    int16_t StripLeadingZeros(int16_t redraw);
    void SetText(const char* text);
    void SetTextFromString(const CString2& text);
    const CEmbedableString& GetText() const { return m_Text; }
    void SetCaret(int16_t index, int16_t wait);
    void MoveCaret(int16_t delta, int16_t wait);
    int16_t GetCaret() const { return m_nCaret; }
    void ShowCaret(int16_t show, int16_t wait);
    int16_t SetCaretFromClick(int16_t spotId);
    void SelectAll();
    void EndSelectAll();
    void ClearSelectAll();
    int16_t IsSelectAll() const { return m_bSelectAll; }
    void SetFocused(int16_t focused);
    void SetActive(int16_t active);
    void MoveBy(int16_t dx, int16_t dy);
    void RemoveSpot();

    CTextBox& GetTextBox() { return *m_pBox; }
    CCorAnim* GetCaretAnim() const { return m_pCaret; }
    CCorAnim* GetFrameAnim() const { return m_pFrame; }
    CEditField* GetNext() const { return m_pNext; }

private:
    friend class CEditFieldGroup;

    int16_t CaretPicture() const;
    int16_t FramePicture() const;
    void ShowFrame(int16_t picture);
    void Refresh();
    bool Allowed(int16_t character) const;
    // Deletes the byte at `at`, then any leading spaces; the caret goes to
    // `caret` less the spaces removed.
    void Erase(int32_t at, int32_t caret);
    void Clear();
    // Inserts at the caret unless the text then overflows the box.
    void Insert(uint8_t byte, bool moveCaret);
    bool Overflows();

    CCorAnim* m_pCaret = nullptr;
    int16_t m_nCaretPicture;
    CCorAnim* m_pFrame = nullptr;
    int16_t m_nFramePicture;
    int16_t m_nMaxLength;
    int16_t m_nCaret = 0;
    int16_t m_nHighlight;
    int16_t m_bSelectAll = 0;
    int16_t m_nCaretRequest = 0;
    int16_t m_bFocused = 0;
    int16_t m_bActive = 1;
    int16_t m_nSpot;
    CTxtFont* m_pFont;
    std::unique_ptr<CTextBox> m_pBox;
    CEmbedableString m_Text;
    const int16_t* m_pAllowed;
    CPoint16 m_FrameCentre;
    CEditField* m_pNext = nullptr;
    int16_t m_bNumeric = 0;
    int16_t m_bDecimal = 0;
    int16_t m_nMaxFraction = 0;
    int16_t m_nMaxInteger = 0;
    int16_t m_bKeepZeros = 0;
    int16_t m_bMinus = 0;
};

class CEditFieldGroup
{
public:
    CEditFieldGroup() = default;
    // Deletes every field of the chain.
    ~CEditFieldGroup();
    CEditFieldGroup(const CEditFieldGroup&) = delete;
    CEditFieldGroup& operator=(const CEditFieldGroup&) = delete;

    // Appends a field, which the group then owns.
    void Add(CEditField* field);
    void SetFocus(CEditField* field);
    CEditField* GetFocus() const { return m_pFocus; }
    void FocusNext();
    // Null: every field.
    void SetFieldActive(CEditField* field, int16_t active);
    int16_t MouseDown(const CCorAnim* anim, int16_t value);
    // The key of the message being handled (its virtual key is read back);
    // outside a key message `key` is taken as the virtual key.
    void KeyDown(int16_t key);
    // With the flag the fields are deleted, else only their spots go and the
    // caller keeps them.
    void RemoveAll(int16_t deleteFields);
    int16_t GetCount() const { return m_nCount; }
    CEditField* GetFirst() const { return m_pFirst; }

private:
    CEditField* m_pFirst = nullptr;
    CEditField* m_pLast = nullptr;
    CEditField* m_pFocus = nullptr;
    int16_t m_nCount = 0;
};
