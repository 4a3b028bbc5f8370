/*
 * Keeps raw pointers to heap-allocated texts in one vector whose order serves both drawing and hit
 * testing. NewText appends, so a newer text is drawn after older ones, while a hit test answers
 * with the oldest match. A text taken out with RemoveText is the caller's to delete.
 */
#include "engine/media/CTextList.h"

#include "engine/media/CDirtyRectList.h"
#include "engine/media/CText.h"
#include "engine/media/ScreenHost.h"
#include "engine/media/SurfaceHost.h"

#include <algorithm>
#include <new>
#include <string>

CTextList::~CTextList()
{
    DeleteAll();
}

CText* CTextList::NewText(const char* text, int width, int height, int x, int y, uint16_t align)
{
    CText* t = new (std::nothrow) CText(text, width, height, x, y, align);
    if (!t) {
        GetSurfaceHost().Trace("Not enough memory to allocate new text object!");
        GetSurfaceHost().Trace("Size of a text object: " + std::to_string(sizeof(CText)));
        return nullptr;
    }
    m_texts.push_back(t);
    return t;
}

void CTextList::RemoveText(CText* text)
{
    auto it = std::find(m_texts.begin(), m_texts.end(), text);
    if (it != m_texts.end())
        m_texts.erase(it);
}

void CTextList::DeleteText(CText* text)
{
    if (!text || !Contains(text))
        return;
    RemoveText(text);
    delete text;
}

void CTextList::DeleteAll()
{
    // The member vector is emptied before the first delete, so nothing reached from a destructor
    // can find a deleted text in the list.
    std::vector<CText*> texts;
    texts.swap(m_texts);
    for (CText* t : texts)
        delete t;
}

bool CTextList::Contains(const CText* text) const
{
    return std::find(m_texts.begin(), m_texts.end(), text) != m_texts.end();
}

void CTextList::Draw(COffScreen& page, const CDirtyRectList& dirty) const
{
    for (CText* t : m_texts) {
        DibRect bounds;
        t->GetBounds(bounds);
        for (const DibRect& r : dirty) {
            if (RectsMeet(bounds, r)) {
                t->Draw(page, nullptr);
                // Without the break, a text meeting two dirty rectangles would be drawn twice.
                break;
            }
        }
    }
}

CText* CTextList::HitTest(DibPoint p, int32_t* word) const
{
    for (CText* t : m_texts) {
        const int32_t n = t->FindWordAt(p);
        // Zero is a hit too: the marker, or a line without a word.
        if (n >= 0) {
            if (word)
                *word = n;
            return t;
        }
    }
    if (word)
        *word = -1;
    return nullptr;
}
