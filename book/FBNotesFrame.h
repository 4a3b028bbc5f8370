#pragma once

// The text half of a section page: title, page text with link pictures, the
// "See Also:" line, and on a contents page the section's contents list.

#include "book/BookFormat.h"
#include "engine/runtime/Geometry.h"
#include "framework/EDirector.h"

#include <cstdint>

class FBNotesFrame : public EDirector
{
public:
    explicit FBNotesFrame(EDirector* parent);
    ~FBNotesFrame() override;

    void LoadPageText(int16_t textId);
    // 1 when the press lay in the text area or the "See Also:" line.
    int16_t ClickLink(CPoint16 point);
    void ShowContents(int16_t section);
    void HideContents();
    void UpdateContentsButton();
    // GoToPage's change between a contents page and a text page.
    void ShowPageItems(bool text);

    int16_t IsNotesMode() const { return m_bNotesMode; }
    int16_t IsContentsShown() const { return m_bContentsShown; }
    const FBPageText& GetPageText() const { return m_Page; }

private:
    FBPageText m_Page;
    int16_t m_bContentsShown = 0;
    int16_t m_bNotesMode = 0;
};
