/*
 * Implements one-line text entry, with an optional numeric mode, and a group that moves the focus
 * between fields. The group turns a virtual key into an edit code and hands it to the focused
 * field, which checks it, changes m_Text, has the text box redraw and then moves the caret.
 * Select-all is a flag beside the text: while it is set the caret is blank, and the next accepted
 * character replaces everything. Edits must change the text before they set the caret, because
 * SetCaret ignores an index beyond the current length.
 */
#include "framework/CEditField.h"

#include "engine/runtime/ScreenApi.h"
#include "framework/CTextBox.h"
#include "framework/CTxtFont.h"
#include "framework/EObjectCORE.h"
#include "framework/KeyTranslation.h"

#include <algorithm>

namespace {

constexpr int16_t kBlankPicture = 2;

} // namespace

int16_t editkey::FromVirtualKey(int16_t virtualKey)
{
    // The editing keys are taken out before translation, because virtual key numbers overlap with
    // characters: 46 is Delete here but a full stop as a character code.
    switch (virtualKey) {
    case 8:
        return kBackspace;
    case 9:
        return kTab;
    case 37:
        return kLeft;
    case 39:
        return kRight;
    case 46:
        return kDelete;
    default:
        break;
    }
    const KeyTranslationState state = CurrentKeyTranslationState();
    int16_t c = TranslateVirtualKey(virtualKey, false, false, state);
    // The main keyboard's full stop.
    if (virtualKey == 190)
        c = state.shift ? '>' : '.';
    // Control codes, 127 and anything beyond one byte become 0, which the group's KeyDown drops.
    return c >= 32 && c < 256 && c != 127 ? c : 0;
}

// --- the field -----------------------------------------------------------------------

CEditField::CEditField(const CEditFieldSpec& spec)
    : m_nCaretPicture(spec.caretPicture), m_nFramePicture(spec.framePicture),
      m_nMaxLength(spec.maxLength), m_nHighlight(spec.highlightColor), m_nSpot(spec.spotId),
      m_pFont(spec.font), m_pAllowed(spec.allowed), m_FrameCentre(spec.frameCentre)
{
    const int16_t height = m_pFont ? m_pFont->GetLineHeight() : 1;
    const CRect16 rect(0, 0, spec.width, height);
    // The box is given the address of m_Text, not a copy, so an edit needs only a Refresh to be
    // drawn.
    m_pBox = std::make_unique<CTextBox>(&m_Text, m_pFont, spec.position, rect, spec.flags);
    m_pCaret = NewAnim(m_pBox->GetCaretX(0), spec.position.y, kBlankPicture);
    if (m_nFramePicture != -1) {
        int16_t w = 0, h = 0;
        GetSpriteSize(m_nFramePicture, &w, &h);
        m_pFrame = NewAnim(static_cast<int16_t>(m_FrameCentre.x - w / 2),
                           static_cast<int16_t>(m_FrameCentre.y - h / 2), m_nFramePicture);
    }
    if (m_nSpot != -1) {
        const CRect16 area = rect.OffsetBy(spec.position);
        NewSpot(m_nSpot, &area);
    }
}

CEditField::~CEditField()
{
    DisposeAnim(m_pCaret);
    if (m_pFrame)
        DisposeAnim(m_pFrame);
    RemoveSpot();
    // The box was built on the address of m_Text, so it goes while the text still exists.
    m_pBox.reset();
}

void CEditField::SetNumeric(int16_t decimalAllowed, int16_t maxFractionDigits,
                            int16_t maxIntegerDigits, int16_t keepLeadingZeros,
                            int16_t minusAllowed)
{
    m_bNumeric = 1;
    m_bDecimal = decimalAllowed;
    m_nMaxFraction = maxFractionDigits;
    m_nMaxInteger = maxIntegerDigits;
    m_bKeepZeros = keepLeadingZeros;
    m_bMinus = minusAllowed;
}

// Tells whether the click fell on this field's text or frame. A click on a field that already has
// the focus also ends its select-all, so that the caret can then be placed in the text.
int16_t CEditField::HandleClick(const CCorAnim* anim, int16_t)
{
    if (!m_bActive)
        return 0;
    const bool mine = m_pBox->OwnsAnim(anim) || (m_pFrame && anim == m_pFrame);
    if (!mine)
        return 0;
    if (m_bFocused && m_bSelectAll)
        EndSelectAll();
    return 1;
}

// --- keys ---------------------------------------------------------------------------------

void CEditField::KeyDown(int16_t code)
{
    using namespace editkey;
    // The caret is blanked, and the change waited for, before the text is altered; it comes back
    // once the edit is done.
    ShowCaret(0, 1);
    switch (code) {
    case kBackspace:
    case kDelete:
        InsertOrErase(code);
        break;
    case kLeft:
    case kRight: {
        const bool left = code == kLeft;
        // An arrow key gives up the selection without moving from the old caret: left goes to the
        // start of the text, right to its end.
        if (m_bSelectAll) {
            Refresh();
            SetCaret(left ? int16_t{0} : static_cast<int16_t>(m_Text.GetLength()), 1);
            ClearSelectAll();
        } else {
            MoveCaret(left ? int16_t{-1} : int16_t{1}, 1);
        }
        break;
    }
    default:
        if (code > 0 && code < kEditKey && Allowed(code))
            InsertOrErase(code);
        break;
    }
    ShowCaret(1, 1);
}

bool CEditField::Allowed(int16_t character) const
{
    if (!m_pAllowed)
        return true;
    // The list carries its own length in element 0: {2, 'a', 'b'} allows two characters. Without a
    // list every character passes.
    const int16_t count = m_pAllowed[0];
    for (int16_t i = 1; i <= count; ++i)
        if (m_pAllowed[i] == character)
            return true;
    return false;
}

void CEditField::Refresh()
{
    m_pBox->Refresh(1);
}

bool CEditField::Overflows()
{
    if (!m_pFont)
        return false;
    return m_pFont->TextWidth(m_Text.GetBuffer(), m_Text.GetLength(), m_Text.GetLength()) >
           m_pBox->GetWidth();
}

void CEditField::Clear()
{
    m_Text.Set(nullptr, 0);
    Refresh();
    SetCaret(0, 0);
    ClearSelectAll();
}

// Removes one character and then any spaces now leading the text. Deleting the "a" of "a bc"
// leaves " bc", which becomes "bc" with the caret at 0.
void CEditField::Erase(int32_t at, int32_t caret)
{
    m_Text.Delete(at, 1);
    int32_t spaces = 0;
    while (spaces < m_Text.GetLength() && m_Text.GetAt(spaces) == ' ')
        ++spaces;
    m_Text.Delete(0, spaces);
    Refresh();
    // Spaces before the caret went with it, so it never lands past the end.
    SetCaret(static_cast<int16_t>(std::clamp<int32_t>(caret - spaces, 0, m_Text.GetLength())), 1);
}

void CEditField::Insert(uint8_t byte, bool moveCaret)
{
    const char c = static_cast<char>(byte);
    m_Text.Insert(&c, 1, m_nCaret);
    // The width is measured with the character already in place. When it does not fit it is taken
    // out again before any redraw, so nothing changes on the screen.
    if (Overflows()) {
        m_Text.Delete(m_nCaret, 1);
        return;
    }
    Refresh();
    if (moveCaret)
        MoveCaret(1, 1);
}

void CEditField::InsertOrErase(int16_t code)
{
    if (m_bNumeric) {
        NumericKey(code);
        return;
    }
    const int32_t length = m_Text.GetLength();
    if (code == editkey::kBackspace || code == editkey::kDelete) {
        if (m_bSelectAll)
            Clear();
        else if (code == editkey::kBackspace && m_nCaret > 0)
            Erase(m_nCaret - 1, m_nCaret - 1);
        else if (code == editkey::kDelete && m_nCaret < length)
            Erase(m_nCaret, m_nCaret);
        return;
    }
    if (code <= 0 || code >= editkey::kEditKey)
        return;
    // The limit does not count under select-all, since the old text is about to be replaced.
    if (!m_bSelectAll && length >= m_nMaxLength)
        return;
    // A space never starts the text.
    if (code == ' ' && (m_bSelectAll || m_nCaret == 0))
        return;
    if (m_bSelectAll) {
        m_Text.Set(nullptr, 0);
        // Set directly, without SetCaret: Insert needs the index at once and moves the visible
        // caret itself.
        m_nCaret = 0;
        ClearSelectAll();
    }
    Insert(static_cast<uint8_t>(code), true);
}

// Applies the numeric rules. The digits on each side of the dot are counted first, because both
// erasing and inserting can shift digits from one side to the other.
void CEditField::NumericKey(int16_t code)
{
    const int32_t length = m_Text.GetLength();
    const int32_t dot = m_Text.Find('.');
    const int32_t minus = m_Text.Find('-');
    const int32_t fraction = dot < 0 ? 0 : length - dot - 1;
    // For "-12.34" the length is 6, so fraction is 2 and integer is 6 - 2 - 1 - 1 = 2. Erasing its
    // dot would need room for 4 integer digits.
    const int32_t integer = length - fraction - (dot >= 0 ? 1 : 0) - (minus >= 0 ? 1 : 0);
    // A dot goes only when the digits then fit the integer part.
    auto mayErase = [&](int32_t at) {
        return m_Text.GetAt(at) != '.' || integer + fraction <= m_nMaxInteger;
    };

    if (code == editkey::kBackspace) {
        if (m_bSelectAll) {
            Clear();
        } else if (m_nCaret > 0) {
            if (mayErase(m_nCaret - 1))
                m_Text.Delete(m_nCaret - 1, 1);
            const int16_t zeros = StripLeadingZeros(1);
            // The caret steps back one place, and further by the zeros stripped before it.
            // Backspace after the 1 of "105" leaves "05", then "5", and the caret is held at 0.
            // When the dot has to stay, the caret still steps over it.
            SetCaret(static_cast<int16_t>(
                         std::clamp<int32_t>(m_nCaret - 1 - zeros, 0, m_Text.GetLength())),
                     1);
        }
        return;
    }
    if (code == editkey::kDelete) {
        if (m_bSelectAll) {
            Clear();
        } else if (m_nCaret < length) {
            if (mayErase(m_nCaret))
                m_Text.Delete(m_nCaret, 1);
            const int16_t zeros = StripLeadingZeros(1);
            SetCaret(
                static_cast<int16_t>(std::clamp<int32_t>(m_nCaret - zeros, 0, m_Text.GetLength())),
                1);
        }
        return;
    }
    if (!m_bSelectAll && length >= m_nMaxLength)
        return;
    // Nothing may stand in front of the minus sign, so a caret at or before it refuses digits and
    // the dot.
    const bool beforeMinus = minus >= 0 && m_nCaret <= minus;
    bool accept = false;
    if (code == '-') {
        accept = m_bMinus && (m_bSelectAll || (minus < 0 && m_nCaret == 0));
    } else if (code >= '0' && code <= '9') {
        // Each limit matters only on the caret's own side of the dot. With at most 3 integer
        // digits, "123.4" refuses a digit at caret 1 but may still take one after the dot.
        const bool integerFull = integer >= m_nMaxInteger && (dot < 0 || m_nCaret <= dot);
        const bool fractionFull = dot >= 0 && m_nCaret > dot && fraction >= m_nMaxFraction;
        accept = m_bSelectAll || !(integerFull || fractionFull || beforeMinus);
    } else if (code == '.') {
        accept = m_bDecimal &&
                 (m_bSelectAll || (dot < 0 && !beforeMinus && length - m_nCaret <= m_nMaxFraction));
    }
    if (!accept)
        return;
    if (m_bSelectAll) {
        m_Text.Set(nullptr, 0);
        m_nCaret = 0;
        ClearSelectAll();
    }
    const char c = static_cast<char>(code);
    // A trial insertion, to see whether the new character turns a zero into a leading one. Typing
    // 5 after "0" gives "05", which is stripped to "5" with the caret kept at 1.
    m_Text.Insert(&c, 1, m_nCaret);
    if (StripLeadingZeros(0) > 0) {
        Refresh();
        SetCaret(std::min<int16_t>(m_nCaret, static_cast<int16_t>(m_Text.GetLength())), 1);
        return;
    }
    // No zero was stripped, so the new character is still at the caret. It is taken out and put in
    // again through Insert, which also checks the width.
    m_Text.Delete(m_nCaret, 1);
    Insert(static_cast<uint8_t>(code), true);
}

// Removes needless zeros after an optional '$' or '-' and returns how many went, so that callers
// can correct the caret. "-007" becomes "-7" and returns 2.
int16_t CEditField::StripLeadingZeros(int16_t redraw)
{
    if (m_bKeepZeros)
        return 0;
    const int32_t length = m_Text.GetLength();
    int32_t first = -1;
    int32_t count = 0;
    // The last character is never examined and a zero before a dot ends the scan, so "0" and "0.5"
    // keep theirs.
    for (int32_t i = 0; i + 1 < length; ++i) {
        const char b = m_Text.GetAt(i);
        if (first < 0 && (b == '$' || b == '-'))
            continue;
        if (b != '0' || m_Text.GetAt(i + 1) == '.')
            break;
        if (first < 0)
            first = i;
        ++count;
    }
    if (count > 0)
        m_Text.Delete(first, count);
    if (redraw)
        Refresh();
    return static_cast<int16_t>(count);
}

// --- text and caret --------------------------------------------------------------------

void CEditField::SetText(const char* text)
{
    int32_t n = 0;
    // A null text counts as empty, and a longer one is cut at the maximum length. The allowed list
    // and the numeric rules apply to typed keys only, not to text set here.
    while (text && n < m_nMaxLength && text[n])
        ++n;
    m_Text.Set(text, n);
    Refresh();
    SetCaret(static_cast<int16_t>(m_Text.GetLength()), 0);
    ClearSelectAll();
}

void CEditField::SetTextFromString(const CString2& text)
{
    const int32_t n = std::min<int32_t>(text.GetLength(), m_nMaxLength);
    m_Text.Set(text.GetBuffer(), n);
    Refresh();
    SetCaret(static_cast<int16_t>(m_Text.GetLength()), 0);
    ClearSelectAll();
}

int16_t CEditField::CaretPicture() const
{
    return m_bFocused && !m_bSelectAll ? m_nCaretPicture : kBlankPicture;
}

void CEditField::SetCaret(int16_t index, int16_t wait)
{
    // An index outside the text is ignored, not clamped. This is what stops MoveCaret at both
    // ends.
    if (index < 0 || index > m_Text.GetLength())
        return;
    AnimAddFrameMoveTo(m_pCaret, CaretPicture(), m_pBox->GetCaretX(index), GetAnimV(m_pCaret));
    if (wait)
        WaitAnimDone(m_pCaret);
    m_nCaret = index;
}

void CEditField::MoveCaret(int16_t delta, int16_t wait)
{
    SetCaret(static_cast<int16_t>(m_nCaret + delta), wait);
}

void CEditField::ShowCaret(int16_t show, int16_t wait)
{
    // Under select-all a request to show the caret is dropped, but one to hide it still goes
    // through.
    if (show && m_bSelectAll)
        return;
    m_nCaretRequest = show;
    AnimAddFrame(m_pCaret, show ? CaretPicture() : kBlankPicture);
    if (wait)
        WaitAnimDone(m_pCaret);
}

int16_t CEditField::SetCaretFromClick(int16_t spotId)
{
    if (!m_bActive || spotId != m_nSpot)
        return 0;
    int16_t x = 0, y = 0;
    GetClickLocation(&x, &y);
    // Caret positions grow with n, one character's advance at a time.
    const int32_t length = m_Text.GetLength();
    const char* bytes = m_Text.GetBuffer();
    int32_t caretX = m_pBox->GetCaretX(0);
    int32_t n = 0;
    while (n < length && m_pFont) {
        const int32_t next = caretX + m_pFont->GetCharWidth(static_cast<uint8_t>(bytes[n])) +
                             (n > 0 ? m_pFont->GetSpacing() : 0);
        // The caret goes in front of the character the click fell on. With the text starting at
        // 100, widths of 10 and no spacing, a click at 115 passes 110, stops at 120 and gives
        // index 1.
        if (next > x)
            break;
        caretX = next;
        ++n;
    }
    SetCaret(static_cast<int16_t>(n), 1);
    return 1;
}

// --- select-all, focus and activity -------------------------------------------------------

void CEditField::SelectAll()
{
    if (m_Text.GetLength() == 0)
        return;
    m_bSelectAll = 1;
    AnimAddFrame(m_pCaret, CaretPicture());
    if (m_pFont)
        m_pFont->SetBackColor(static_cast<uint8_t>(m_nHighlight));
    Refresh();
    if (m_pFont)
        m_pFont->SetBackColor(0);
}

void CEditField::EndSelectAll()
{
    if (!m_bSelectAll)
        return;
    Refresh();
    ClearSelectAll();
}

// Drops the flag and updates the caret's picture without redrawing the text; callers redraw it
// themselves, before or after.
void CEditField::ClearSelectAll()
{
    if (!m_bSelectAll)
        return;
    m_bSelectAll = 0;
    AnimAddFrame(m_pCaret, CaretPicture());
}

// With a highlight colour the frame is simply there or blank. Without one, three pictures in a row
// show the state: for base 200, 200 is idle, 201 focused and 202 inactive.
int16_t CEditField::FramePicture() const
{
    if (m_nHighlight != 0)
        return m_bActive ? m_nFramePicture : kBlankPicture;
    if (!m_bActive)
        return static_cast<int16_t>(m_nFramePicture + 2);
    return static_cast<int16_t>(m_nFramePicture + (m_bFocused ? 1 : 0));
}

void CEditField::ShowFrame(int16_t picture)
{
    if (!m_pFrame)
        return;
    // The pictures may differ in size, so the corner is worked out anew for each one to keep the
    // frame's centre in place.
    int16_t w = 0, h = 0;
    GetSpriteSize(picture, &w, &h);
    AnimAddFrameMoveTo(m_pFrame, picture, static_cast<int16_t>(m_FrameCentre.x - w / 2),
                       static_cast<int16_t>(m_FrameCentre.y - h / 2));
}

void CEditField::SetFocused(int16_t focused)
{
    // Taking the focus also makes an inactive field active, before FramePicture looks at the flag.
    if (focused)
        m_bActive = 1;
    if (m_nHighlight != 0) {
        if (focused)
            SelectAll();
        else
            EndSelectAll();
    }
    m_bFocused = focused ? 1 : 0;
    ShowFrame(FramePicture());
    ShowCaret(m_bFocused, 0);
}

void CEditField::SetActive(int16_t active)
{
    // The focus goes first, so an inactive field is not left with a caret or a highlighted text.
    if (!active && m_bFocused)
        SetFocused(0);
    m_bActive = active ? 1 : 0;
    if (m_nHighlight != 0 && m_bActive && m_bFocused)
        SelectAll();
    ShowFrame(FramePicture());
    if (m_nSpot != -1)
        EnableSpot(m_nSpot, m_bActive);
}

void CEditField::MoveBy(int16_t dx, int16_t dy)
{
    AnimAddMoveBy(m_pCaret, dx, dy);
    if (m_pFrame)
        AnimAddMoveBy(m_pFrame, dx, dy);
    // Later frame changes centre on the moved frame.
    m_FrameCentre = CPoint16(static_cast<int16_t>(m_FrameCentre.x + dx),
                             static_cast<int16_t>(m_FrameCentre.y + dy));
    m_pBox->MoveBy(dx, dy);
}

void CEditField::RemoveSpot()
{
    // Safe to repeat, since -1 marks that no spot is left: RemoveAll may have removed it before
    // the destructor runs.
    if (m_nSpot == -1)
        return;
    DeleteSpot(m_nSpot);
    m_nSpot = -1;
}

// --- the group ---------------------------------------------------------------------------

CEditFieldGroup::~CEditFieldGroup()
{
    // The group owns the fields still in its list; the link is read before the field that holds it
    // is deleted.
    for (CEditField* f = m_pFirst; f;) {
        CEditField* next = f->m_pNext;
        delete f;
        f = next;
    }
}

// Appends the field, so the order of adding is the order in which Tab visits them. Its link is
// overwritten, so it must not be in another group at the time.
void CEditFieldGroup::Add(CEditField* field)
{
    if (!field)
        return;
    field->m_pNext = nullptr;
    if (m_pLast)
        m_pLast->m_pNext = field;
    else
        m_pFirst = field;
    m_pLast = field;
    ++m_nCount;
}

void CEditFieldGroup::SetFocus(CEditField* field)
{
    if (field != m_pFocus) {
        // The old field gives up the focus before the new one takes it, so two fields are not
        // focused at once. A null field just clears the focus.
        if (m_pFocus)
            m_pFocus->SetFocused(0);
        if (field)
            field->SetFocused(1);
    }
    m_pFocus = field;
}

void CEditFieldGroup::FocusNext()
{
    if (!m_pFirst)
        return;
    CEditField* const start = m_pFocus ? m_pFocus : m_pFirst;
    CEditField* f = start;
    for (;;) {
        // The search wraps from the last field to the first and passes over inactive ones; coming
        // back to the start ends it with the focus unchanged.
        f = f->m_pNext ? f->m_pNext : m_pFirst;
        if (f == start) {
            SetFocus(m_pFocus);
            return;
        }
        if (f->m_bActive) {
            SetFocus(f);
            return;
        }
    }
}

void CEditFieldGroup::SetFieldActive(CEditField* field, int16_t active)
{
    // A null field stands for all of them. The focus is cleared first, so that m_pFocus does not
    // go on naming a field that has been switched off.
    if (!active && m_pFocus && (!field || field == m_pFocus))
        SetFocus(nullptr);
    if (field) {
        field->SetActive(active);
        return;
    }
    for (CEditField* f = m_pFirst; f; f = f->m_pNext)
        f->SetActive(active);
}

int16_t CEditFieldGroup::MouseDown(const CCorAnim* anim, int16_t value)
{
    for (CEditField* f = m_pFirst; f; f = f->m_pNext)
        if (f->HandleClick(anim, value)) {
            // The caret is placed before the focus moves. In a field with a highlight colour, the
            // click that gives it the focus therefore ends in select-all, while a second click,
            // which changes no focus, leaves the caret where it fell.
            f->SetCaretFromClick(f->m_nSpot);
            SetFocus(f);
            return 1;
        }
    return 0;
}

void CEditFieldGroup::KeyDown(int16_t key)
{
    // The engine's current virtual key is preferred; the key passed in serves only when that is 0.
    const int16_t virtualKey = GetCurrentVirtualKey() ? GetCurrentVirtualKey() : key;
    const int16_t code = editkey::FromVirtualKey(virtualKey);
    if (code == editkey::kTab)
        FocusNext();
    else if (code && m_pFocus)
        m_pFocus->KeyDown(code);
}

void CEditFieldGroup::RemoveAll(int16_t deleteFields)
{
    // The focus is released while the fields still exist, since SetFocus calls into the old one.
    SetFocus(nullptr);
    for (CEditField* f = m_pFirst; f;) {
        CEditField* next = f->m_pNext;
        f->m_pNext = nullptr;
        if (deleteFields)
            delete f;
        else
            f->RemoveSpot();
        f = next;
    }
    m_pFirst = m_pLast = nullptr;
    m_nCount = 0;
}
