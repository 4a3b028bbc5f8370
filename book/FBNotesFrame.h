#pragma once

// The text half of a section page: title, page text with link pictures set
// into it, the "See Also:" line that repeats the page links, and on a
// contents page the section's contents list. A press in the text area or on
// the line is the links' (used or not).

#include "book/BookFormat.h"
#include "book/BookTextHost.h"
#include "engine/runtime/Geometry.h"
#include "framework/EDirector.h"

#include <array>
#include <cstdint>
#include <memory>

class EAnimation;
class EGraphicText;
class FBTOCBtn;
class IBookFrameHost;
class IBookScreenActions;
class FBScrollTOCList;
class FBTextScrollbar;

struct FBLinkEntry
{
    int16_t picture = 0;
    int16_t target = 0;
    int16_t active = 1;
    int16_t repeated = 0;
    int16_t soundLink = 0;
    int32_t textPosition = 0;
    CPoint16 textPoint{0, 0};  // where the picture's line starts on the screen
    int32_t linePosition = -1; // in the "See Also:" text; -1 when not listed
    CPoint16 linePoint{0, 0};
    // Where the picture is drawn, relative to the points.
    CRect16 pictureRect{0, 0, 0, 0};
};

class FBNotesFrame : public EDirector, public IBookTextHost
{
public:
    // The contents button runs the screen's contents action; the links and
    // the contents list go to their pages through `host`.
    FBNotesFrame(EDirector* parent, IBookScreenActions& screen, IBookFrameHost& host);
    ~FBNotesFrame() override;

    void LoadPageText(int16_t textId);
    // 1 when the press lay in the text area or the "See Also:" line.
    int16_t ClickLink(CPoint16 point);
    void ShowContents(int16_t section);
    void HideContents();
    void UpdateContentsButton();
    void LayoutLinks() override;
    void ScrollLinks(CPoint16 shift) override;
    // GoToPage's change between a contents page and a text page.
    void ShowPageItems(bool text);
    // The text at its home position and first line, the links laid out for it.
    void ResetScroll();
    // Active for a text of more than a window of lines.
    void UpdateScrollbar();

    // Stores the page text as the section's notes (id 0: 50 light, 51
    // electricity, 52 sound) in the book's saved-work file; `clear` empties
    // the text afterwards. False when the notes could not be stored; the
    // notes stored before are kept then.
    bool SaveNotes(int16_t id, int16_t clear);
    int16_t IsNotesMode() const override { return m_bNotesMode; }
    // In notes mode the keys edit the page text item at the caret. The book
    // has no command that turns it on: it always runs in page mode.
    void SetNotesMode(int16_t on) { m_bNotesMode = on ? 1 : 0; }
    // The caret is a character index of the page text.
    int16_t GetCaret() const { return m_nCaret; }
    void SetCaret(int16_t index) { m_nCaret = index; }
    // The caret picture to where the page text draws the caret's character.
    void UpdateCaret() override;
    // Edits at the caret; the text is drawn again and the caret follows.
    // An insertion leaves the caret after the new character.
    void InsertAtCaret(char c);
    void DeleteAtCaret();
    // The page text's box as tall as its lines, drawn again.
    void FitTextBox();
    int16_t IsContentsShown() const { return m_bContentsShown; }
    const FBPageText& GetPageText() const { return m_Page; }
    int16_t GetLinkCount() const { return m_nLinkCount; }
    const FBLinkEntry& GetLink(int i) const { return m_Links[i]; }
    EGraphicText* GetTitleItem() const { return m_pTitle.get(); }
    EGraphicText* GetTextItem() const override { return m_pText.get(); }
    EGraphicText* GetSeeAlsoItem() const { return m_pSeeAlso.get(); }
    FBTOCBtn* GetContentsButton() const { return m_pContentsBtn.get(); }
    FBTextScrollbar* GetScrollbar() const { return m_pScrollbar.get(); }
    FBScrollTOCList* GetContentsList() const { return m_pContentsList.get(); }
    EAnimation* GetCaretPicture() const { return m_pCaret.get(); }

private:
    void FollowLink(const FBLinkEntry& link);
    void PlaySoundLink(const FBLinkEntry& link);
    CPoint16 PicturePoint(EGraphicText* item, CPoint16 origin, int32_t index, int16_t width);

    IBookFrameHost& m_host;
    std::unique_ptr<EGraphicText> m_pSeeAlso;
    std::unique_ptr<EGraphicText> m_pText;
    std::unique_ptr<EGraphicText> m_pTitle;
    std::unique_ptr<EAnimation> m_pLowerBorder;
    std::unique_ptr<EAnimation> m_pUpperBorder;
    std::unique_ptr<EAnimation> m_pCaret;
    std::unique_ptr<FBTOCBtn> m_pContentsBtn;
    std::unique_ptr<FBTextScrollbar> m_pScrollbar;
    std::unique_ptr<FBScrollTOCList> m_pContentsList;
    FBPageText m_Page;
    std::array<FBLinkEntry, kPageLinkMax> m_Links{};
    int16_t m_nLinkCount = 0;
    int16_t m_bContentsShown = 0;
    int16_t m_bNotesMode = 0;
    int16_t m_nCaret = 0;
};
