#include "book/FBNotesFrame.h"

#include "book/BookLayout.h"
#include "book/FBook.h"
#include "engine/media/ResTypes.h"
#include "framework/EResources.h"

namespace {

bool PtInRectInclusive(const CRect16& r, CPoint16 p)
{
    return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}

} // namespace

FBNotesFrame::FBNotesFrame(EDirector* parent) : EDirector(parent)
{
}

FBNotesFrame::~FBNotesFrame()
{
    HideContents();
    m_bNotesMode = 0;
}

void FBNotesFrame::LoadPageText(int16_t textId)
{
    CResourceCopy copy(kResTypePageText, textId);
    m_Page = ParsePageText(static_cast<const uint8_t*>(copy.Data()), copy.Size(),
                           BookPageCount(g_BookSection));
    if (m_bContentsShown) {
        m_Page.body.clear();
        m_Page.links.clear();
        m_Page.seeAlso.clear();
    }
}

int16_t FBNotesFrame::ClickLink(CPoint16 point)
{
    if (m_bContentsShown)
        return 0;
    return PtInRectInclusive(kBookTextArea, point) ? 1 : 0;
}

void FBNotesFrame::ShowContents(int16_t)
{
    m_bContentsShown = 1;
}

void FBNotesFrame::HideContents()
{
    m_bContentsShown = 0;
}

void FBNotesFrame::UpdateContentsButton()
{
}

void FBNotesFrame::ShowPageItems(bool)
{
}
