/*
 * Builds and runs the text side of a book page: title, body with embedded link pictures, "See
 * Also" line, scroll bar, contents list and typed notes. LoadPageText parses a page resource, puts
 * the pictures into the text and hands over to LayoutLinks, which works out the hot spots that
 * ScrollLinks later moves and ClickLink tests. The contents flag steers all of this: while it is
 * set, pages load with an empty body and no links, so it has to be right before LoadPageText runs.
 * Items are allocated without exceptions and may be null, which is why the methods test them
 * before use.
 */
#include "book/FBNotesFrame.h"

#include "book/BookFrameHost.h"
#include "book/BookLayout.h"
#include "book/BookPlace.h"
#include "book/BookStrips.h"
#include "book/FBButtons.h"
#include "book/FBScrollTOCList.h"
#include "book/FBTextScrollbar.h"
#include "engine/media/SoundApi.h"
#include "engine/runtime/CResFile.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/CEmbedableString.h"
#include "framework/CTxtFont.h"
#include "framework/EAnimation.h"
#include "framework/EGraphicText.h"
#include "framework/EResources.h"
#include "framework/FontRegistry.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int16_t kTextLayer = 6;
constexpr int16_t kBorderLayer = 2;
constexpr int16_t kCaretLayer = 4;
constexpr int16_t kContentsLayer = 4;
constexpr int16_t kBorderPicture = 75;
constexpr int16_t kCaretPicture = 62;
constexpr int16_t kTextFont = 70;
constexpr int16_t kTitleFont = 71;
constexpr int16_t kTitleColour = 68;
constexpr int16_t kTextColour = 1;
constexpr int16_t kLinkOffset = 3;
constexpr int16_t kLinkSound = 5091;
constexpr int16_t kActiveBand = 259;
// Shared by the body, the "See Also" line and the wrap test in PicturePoint. The three must agree,
// or hot spots drift away from their pictures.
constexpr int16_t kTextWidth = 185;
constexpr uint8_t kTopLeft = 17;
constexpr const char* kSeeAlso = "See Also:";

// All four edges count as inside, so a rectangle from 0 to 10 accepts both 0 and 10.
bool PtInRectInclusive(const CRect16& r, CPoint16 p)
{
    return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}

// Link rectangles are kept relative to their picture's point, so scrolling has to change only the
// point; this joins the two for a hit test.
CRect16 At(const CRect16& r, CPoint16 p)
{
    return CRect16(static_cast<int16_t>(r.left + p.x), static_cast<int16_t>(r.top + p.y),
                   static_cast<int16_t>(r.right + p.x), static_cast<int16_t>(r.bottom + p.y));
}

std::unique_ptr<EGraphicText> NewText(EDirector* owner, CPoint16 at, int16_t width, int16_t height,
                                      int16_t font, int16_t colour, CPoint16 margins)
{
    return std::unique_ptr<EGraphicText>(new (std::nothrow) EGraphicText(
        owner, at, kTextLayer, width, height, font, kTopLeft, colour, margins, -1, -1));
}

} // namespace

// Pictures and scroll bar are chosen from g_BookSection here and not again in this class's methods
// below, so the global must already hold the new section when the frame is made.
FBNotesFrame::FBNotesFrame(EDirector* parent, IBookScreenActions& screen, IBookFrameHost& host)
    : EDirector(parent), m_host(host)
{
    // A section without pages gets no scroll bar at all; later code treats a null m_pScrollbar as
    // normal.
    if (BookPageCount(g_BookSection) > 0) {
        m_pScrollbar.reset(new (std::nothrow) FBTextScrollbar(this, *this, g_BookSection));
        if (m_pScrollbar) {
            m_pScrollbar->SetActive(0);
            if (m_pScrollbar->GetFirstArrow())
                m_pScrollbar->GetFirstArrow()->SetPicture(PageResourceIdFor(g_BookSection, 17), 0);
            if (m_pScrollbar->GetSecondArrow())
                m_pScrollbar->GetSecondArrow()->SetPicture(PageResourceIdFor(g_BookSection, 18), 0);
        }
    }
    m_pContentsBtn.reset(new (std::nothrow) FBTOCBtn(this, screen, kBookContentsPoint,
                                                     kBookContentsStrip, kContentsLayer));
    if (m_pContentsBtn) {
        m_pContentsBtn->SetPicture(PageResourceIdFor(g_BookSection, 20), 0);
        m_pContentsBtn->SetHelpId(12);
    }
    m_pUpperBorder.reset(new (std::nothrow) EAnimation(this, kBookUpperBorderPoint, kBorderLayer,
                                                       kBorderPicture, 0, 1));
    m_pLowerBorder.reset(new (std::nothrow) EAnimation(this, kBookLowerBorderPoint, kBorderLayer,
                                                       kBorderPicture, 0, 1));
    m_pTitle =
        NewText(this, kBookTitleTextPoint, 210, 28, kTitleFont, kTitleColour, kBookTitleTextMargin);
    // The height of 1500 is only a start: FitTextBox cuts the box to the real number of lines once
    // a page is loaded.
    m_pText =
        NewText(this, kBookTextPoint, kTextWidth, 1500, kTextFont, kTextColour, kBookTextMargin);
    m_pSeeAlso = NewText(this, kBookSeeAlsoPoint, kTextWidth, 28, kTextFont, kTextColour,
                         kBookSeeAlsoMargin);
    if (m_pText) {
        m_pText->SetDrawFlag(1);
        m_pText->SetBounds(kBookTextWindow);
    }
    m_pCaret.reset(new (std::nothrow)
                       EAnimation(this, kBookCaretPoint, kCaretLayer, kCaretPicture, 0, 0));
    if (m_pCaret)
        m_pCaret->SetBounds(kBookTextArea);
}

// Defined here, where the included headers make the owned types complete, as unique_ptr needs in
// order to delete them.
FBNotesFrame::~FBNotesFrame() = default;

void FBNotesFrame::LoadPageText(int16_t textId)
{
    // Entries go back to their defaults first, because repeated links and sound links are given no
    // linePosition below and must not inherit one from the previous page.
    m_nLinkCount = 0;
    m_Links.fill(FBLinkEntry{});
    {
        // The copy of the resource is gone at the end of this block while m_Page is used long
        // after it, so nothing in m_Page may point into the copy.
        CResourceCopy copy(kResTypePageText, textId);
        m_Page = ParsePageText(static_cast<const uint8_t*>(copy.Data()), copy.Size(),
                               BookPageCount(g_BookSection));
    }
    if (m_pTitle)
        m_pTitle->SetText(m_Page.title.c_str());

    CEmbedableString text;
    CEmbedableString line(kSeeAlso);
    if (!m_bContentsShown) {
        text = CEmbedableString(m_Page.body.data(), static_cast<int32_t>(m_Page.body.size()));
        for (const FBLinkTag& tag : m_Page.links) {
            FBLinkEntry& link = m_Links[m_nLinkCount++];
            link.picture = tag.picture;
            link.target = tag.target;
            link.repeated = tag.repeated ? 1 : 0;
            link.soundLink = tag.soundLink ? 1 : 0;
            link.textPosition = tag.textPosition;
            // The position is a character index into text that already holds the pictures inserted
            // before, each counting as one character. LayoutLinks uses the same index to find the
            // picture again.
            text.InsertPictureBlock(tag.textPosition, tag.picture, kLinkOffset, false);
            if (!tag.repeated && !tag.soundLink) {
                const int32_t chars = CEmbedableString::GetCharCount(line);
                // "See Also:" is 9 characters long, so the first picture gets a space before it
                // and stands at index 10. That makes 11 characters; the next gets ", " and stands
                // at index 13. Changing kSeeAlso means changing the 9.
                line += chars <= 9 ? " " : ", ";
                link.linePosition = CEmbedableString::GetCharCount(line);
                line.InsertPictureBlock(link.linePosition, tag.picture, kLinkOffset, false);
            }
            int16_t w = 0;
            int16_t h = 0;
            GetSpriteSize(tag.picture, &w, &h);
            // Only the size is known yet. LayoutLinks shifts the rectangle to the baseline once
            // the text is laid out.
            link.pictureRect = CRect16(0, 0, w, h);
        }
    }
    line += " \n";
    line += std::string(38, ' ').c_str();

    if (m_pText) {
        m_pText->SetEmbeddedText(text);
        // The page before may have been left scrolled. The box must be home before LayoutLinks,
        // which adds its position to every link point.
        m_pText->GetTextBox().MoveTo(kBookTextPoint.x, kBookTextPoint.y);
    }
    if (m_pSeeAlso)
        m_pSeeAlso->SetEmbeddedText(line);
    if (m_pTitle && !m_bNotesMode)
        m_pTitle->Render();
    if (m_pText)
        m_pText->Render();
    if (m_pSeeAlso && !(m_bContentsShown && m_bNotesMode))
        m_pSeeAlso->Render();
    if (m_pScrollbar)
        m_pScrollbar->SetTopLine(0);
    if (!m_bContentsShown)
        LayoutLinks();
    FitTextBox();
    UpdateScrollbar();
}

// Keeps the width and makes the box as high as its lines, so it has to run after every change of
// the text.
void FBNotesFrame::FitTextBox()
{
    if (!m_pText)
        return;
    CTextBox& box = m_pText->GetTextBox();
    box.SetBounds(CRect16(0, 0, box.GetWidth(),
                          static_cast<int16_t>(m_pText->GetLineCount() * kBookLineHeight)));
    m_pText->Invalidate();
    m_pText->Render();
}

// GetCharPoint answers relative to the text box, so the box's position is added; the caret thus
// follows scrolled text.
void FBNotesFrame::UpdateCaret()
{
    if (!m_pCaret || !m_pText)
        return;
    CPoint16 p(-1, -1);
    m_pText->GetTextBox().GetCharPoint(&p, m_nCaret, 1);
    // A caret outside the laid-out text keeps its place.
    if (p.x < 0 && p.y < 0)
        return;
    const CPoint16 at = m_pText->GetTextBox().GetPosition();
    m_pCaret->SetPosition(
        CPoint16(static_cast<int16_t>(p.x + at.x), static_cast<int16_t>(p.y + at.y)));
}

void FBNotesFrame::InsertAtCaret(char c)
{
    if (!m_pText)
        return;
    CEmbedableString& text = m_pText->GetText();
    // m_nCaret counts characters, and a stale one is pulled into range: 50 in a text of 20
    // characters inserts at 20 and leaves the caret at 21. The byte offset is worked out
    // separately, since a picture block is one character but several bytes.
    const int32_t caret = std::clamp<int32_t>(m_nCaret, 0, CEmbedableString::GetCharCount(text));
    int32_t at = caret;
    text.CharIndexToOffset(at);
    text.Insert(&c, 1, at);
    m_nCaret = static_cast<int16_t>(caret + 1);
    // The box follows the text, so that a line typed below the loaded
    // page's lines shows too.
    FitTextBox();
    UpdateCaret();
}

// Deletes the character after the caret, which itself stays put. At the end of the text there is
// nothing to delete.
void FBNotesFrame::DeleteAtCaret()
{
    if (!m_pText)
        return;
    CEmbedableString& text = m_pText->GetText();
    if (m_nCaret < 0 || m_nCaret >= CEmbedableString::GetCharCount(text))
        return;
    int32_t at = m_nCaret;
    text.CharIndexToOffset(at);
    // A picture block goes as a whole, like the one character it counts as.
    text.Delete(at, CTxtFont::ElementSize(text.GetBuffer(), at, text.GetLength()));
    FitTextBox();
    UpdateCaret();
}

void FBNotesFrame::UpdateScrollbar()
{
    if (!m_pScrollbar)
        return;
    // A page of exactly kBookPageLines lines still fits and does not scroll.
    const bool scrolls = !m_bContentsShown && m_pText && m_pText->GetLineCount() > kBookPageLines;
    // Laid out for every page, so that a page that fits does not keep the
    // thumb of a longer one shown before it.
    m_pScrollbar->Relayout();
    if (!scrolls)
        m_pScrollbar->SetActive(0);
}

// Gives the screen point of the picture at a character index, or (-1, -1) when that index is not
// laid out. A picture that would reach the right margin is taken to stand at the start of the next
// line. With an origin x of 100 and a margin of 5 the limit is 280: a picture 30 wide stays at x
// 249, but from 250 it moves to x 105, one line down.
CPoint16 FBNotesFrame::PicturePoint(EGraphicText* item, CPoint16 origin, int32_t index,
                                    int16_t width)
{
    CPoint16 p(-1, -1);
    item->GetTextBox().GetCharPoint(&p, index, 1);
    if (p.x < 0 && p.y < 0)
        return p;
    CPoint16 at(static_cast<int16_t>(p.x + origin.x), static_cast<int16_t>(p.y + origin.y));
    if (at.x + width >= origin.x + kTextWidth - kBookTextMargin.x)
        at = CPoint16(static_cast<int16_t>(origin.x + kBookTextMargin.x),
                      static_cast<int16_t>(at.y + kBookLineHeight));
    return at;
}

void FBNotesFrame::LayoutLinks()
{
    if (!m_pText)
        return;
    // A picture is drawn up from its line's baseline: the hot spot is where
    // it shows, not the rectangle below the pen.
    const CTextLine* first = m_pText->GetTextBox().GetLine(0);
    const int16_t baseline = first ? first->baseline : 0;
    const CTextLine* lineFirst = m_pSeeAlso ? m_pSeeAlso->GetTextBox().GetLine(0) : nullptr;
    const int16_t lineBaseline = lineFirst ? lineFirst->baseline : 0;
    const CPoint16 home = m_pText->GetTextBox().GetPosition();
    for (int i = 0; i < m_nLinkCount; ++i) {
        FBLinkEntry& link = m_Links[i];
        const int16_t w = link.pictureRect.Size().x;
        const int16_t h = link.pictureRect.Size().y;
        // With a baseline of 12 and a height of 20 the rectangle runs from -4 to 16, relative to
        // the top of the line. Its size is unchanged, so ResetScroll can run this again on the
        // same entries.
        link.pictureRect = CRect16(0, static_cast<int16_t>(baseline + kLinkOffset + 1 - h), w,
                                   static_cast<int16_t>(baseline + kLinkOffset + 1));
        link.textPoint = PicturePoint(m_pText.get(), home, link.textPosition, w);
        // Only a link within the visible band can be clicked: 259 below the top of the text is
        // still active, 260 is not. The test on x drops links whose character was not found.
        link.active = link.textPoint.x >= 0 && link.textPoint.y >= kBookTextPoint.y &&
                              link.textPoint.y - kBookTextPoint.y <= kActiveBand
                          ? 1
                          : 0;
        if (link.linePosition >= 0 && m_pSeeAlso) {
            link.linePoint =
                PicturePoint(m_pSeeAlso.get(), kBookSeeAlsoPoint, link.linePosition, w);
            // The rectangle was built on the body's baseline, so the point makes up the
            // difference: with 12 in the body and 10 in this line it moves up by 2.
            link.linePoint.y = static_cast<int16_t>(link.linePoint.y + lineBaseline - baseline);
        }
    }
}

// Shifts the hot spots by the distance the text has moved and decides anew which are in view. A
// link 250 below the top goes inactive when shifted down by 14 and active again when shifted back.
// The points in the "See Also" line stay, because that line does not scroll.
void FBNotesFrame::ScrollLinks(CPoint16 shift)
{
    for (int i = 0; i < m_nLinkCount; ++i) {
        FBLinkEntry& link = m_Links[i];
        link.textPoint.x = static_cast<int16_t>(link.textPoint.x + shift.x);
        link.textPoint.y = static_cast<int16_t>(link.textPoint.y + shift.y);
        const int16_t below = static_cast<int16_t>(link.textPoint.y - kBookTextPoint.y);
        link.active = below >= 0 && below <= kActiveBand ? 1 : 0;
    }
}

// Returns 0 when the click is outside the text and the "See Also" line or the contents are shown,
// so that others may handle it. Any other click returns 1, even one that hits no link.
int16_t FBNotesFrame::ClickLink(CPoint16 point)
{
    CRect16 line(kBookSeeAlsoPoint.x, kBookSeeAlsoPoint.y,
                 static_cast<int16_t>(kBookSeeAlsoPoint.x + kTextWidth),
                 static_cast<int16_t>(kBookSeeAlsoPoint.y + 28));
    if (m_pSeeAlso)
        m_pSeeAlso->GetScreenRect(&line);
    if (!PtInRectInclusive(kBookTextArea, point) && !PtInRectInclusive(line, point))
        return 0;
    if (m_bContentsShown)
        return 0;
    for (int i = 0; i < m_nLinkCount; ++i) {
        // A copy, so that the entry stays intact if following it loads another page and refills
        // m_Links.
        const FBLinkEntry link = m_Links[i];
        if (link.textPoint.x >= 0 &&
            PtInRectInclusive(At(link.pictureRect, link.textPoint), point)) {
            if (link.active && !link.soundLink) {
                FollowLink(link);
                return 1;
            }
            if (link.active && link.soundLink)
                PlaySoundLink(link);
        }
        // The active flag is not asked here: it speaks of the scrolled body, and a link scrolled
        // out of view there can still be followed from this line.
        if (link.linePosition >= 0 && !link.repeated && !link.soundLink &&
            PtInRectInclusive(At(link.pictureRect, link.linePoint), point)) {
            FollowLink(link);
            return 1;
        }
    }
    return 1;
}

// Holds the program until the sound ends or the mouse is clicked, then drops the sounds. Without a
// positive channel there is nothing to wait for.
void FBNotesFrame::PlaySoundLink(const FBLinkEntry& link)
{
    const int16_t channel = PlaySound(link.target, -1, 0);
    while (channel > 0 && IsSoundActive(channel) && !GetMouseClick(1))
        Delay(0);
    DumpSounds();
}

void FBNotesFrame::FollowLink(const FBLinkEntry& link)
{
    PlaySound(kLinkSound, -1, 0);
    Delay(0);
    m_host.FollowPageLink(link.target);
    // Clicks and keys that piled up during the page change would otherwise act on the new page.
    FlushEvents(0xFFFF);
}

// Makes the list and sets the flag, but leaves the body text as it is until LoadPageText runs.
// ClickLink refuses links from this moment on.
void FBNotesFrame::ShowContents(int16_t section)
{
    const int16_t highlight = section == kBookElecSection    ? 34
                              : section == kBookSoundSection ? 58
                                                             : 76;
    SetDefaultTextColor(highlight, 1);
    // The old list goes before the new one is made.
    m_pContentsList.reset();
    m_pContentsList.reset(new (std::nothrow) FBScrollTOCList(this, m_host, section));
    if (m_pContentsList)
        m_pContentsList->LoadStringList(PageResourceIdFor(section, kBookContentsItem), 0);
    m_bContentsShown = 1;
}

// The body was left empty by a load made while the contents were shown, so the page has to be
// loaded again to bring its text and links back.
void FBNotesFrame::HideContents()
{
    m_pContentsList.reset();
    m_bContentsShown = 0;
}

// ShowContents and HideContents do not call this, so it has to follow a change of either flag.
void FBNotesFrame::UpdateContentsButton()
{
    if (!m_pContentsBtn)
        return;
    if (!m_bContentsShown && !m_bNotesMode)
        m_pContentsBtn->Enable();
    else
        m_pContentsBtn->Disable();
}

// The box goes home before LayoutLinks, which reads its position; the other way round the links
// would keep the scrolled offset.
void FBNotesFrame::ResetScroll()
{
    if (m_pText)
        m_pText->GetTextBox().MoveTo(kBookTextPoint.x, kBookTextPoint.y);
    if (m_pScrollbar)
        m_pScrollbar->SetTopLine(0);
    if (!m_bContentsShown)
        LayoutLinks();
    UpdateScrollbar();
}

// Stores the text under the given id, or for id 0 under the section's own: 51, 52 or 50. The
// result is false when there is no text item, the file does not open or the new resource is not
// added.
bool FBNotesFrame::SaveNotes(int16_t id, int16_t clear)
{
    if (id == 0)
        id = g_BookSection == kBookElecSection ? 51 : g_BookSection == kBookSoundSection ? 52 : 50;
    bool saved = false;
    if (m_pText) {
        const CEmbedableString& text = m_pText->GetText();
        CResFile file(5000, nullptr, 1, 0, 0);
        if (file.IsFileOpen()) {
            // The old notes are kept aside until the new ones are in.
            std::vector<char> old;
            if (file.HasResource(kResTypePageText, id)) {
                const int32_t size = file.GetResourceSize(file.GetResource(kResTypePageText, id));
                old.resize(size > 0 ? size_t(size) : 0);
                if (!old.empty())
                    file.ReadResource(old.data(), int32_t(old.size()), kResTypePageText, id);
                // Must come after the read above: from here until the new notes are added, the
                // buffer holds the only copy of the old ones.
                file.RemoveRange(kResTypePageText, id, id);
            }
            // Takes the length in bytes, not characters, so that picture blocks are stored whole.
            saved = file.AddResourceData(text.GetBuffer(), text.GetLength(), kResTypePageText,
                                         id) == kRscOk;
            if (!saved && !old.empty())
                file.AddResourceData(old.data(), int32_t(old.size()), kResTypePageText, id);
        }
    }
    if (clear && m_pText) {
        m_pText->ClearText();
        m_pText->Render();
    }
    return saved;
}

// Shows or hides the body, the "See Also" line and the lower border together; the title is left
// alone. Hiding also takes the caret away, but showing does not bring it back.
void FBNotesFrame::ShowPageItems(bool text)
{
    EVisualItem* items[] = {m_pText.get(), m_pSeeAlso.get(), m_pLowerBorder.get()};
    for (EVisualItem* item : items) {
        if (!item)
            continue;
        if (text)
            item->Show(0);
        else
            item->Hide(0);
    }
    if (!text && m_pCaret)
        m_pCaret->Hide(0);
    if (!text && m_pText)
        m_pText->GetTextBox().ScrollToLine(0);
}
