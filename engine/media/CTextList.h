#pragma once

// The application's text objects, drawn and hit-tested head to tail. The
// list owns its texts.

#include "engine/media/SurfaceTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CDirtyRectList;
class COffScreen;
class CText;

class CTextList
{
public:
    CTextList() = default;
    ~CTextList();
    CTextList(const CTextList&) = delete;
    CTextList& operator=(const CTextList&) = delete;

    // A new text at the tail; null when there is no memory for it.
    CText* NewText(const char* text, int width, int height, int x, int y, uint16_t align);
    // Takes the text out of the list without deleting it.
    void RemoveText(CText* text);
    // Removes and deletes; null or a text of another list does nothing.
    void DeleteText(CText* text);
    void DeleteAll();
    bool Contains(const CText* text) const;

    // Every text whose bounds meet a dirty rectangle, whole.
    void Draw(COffScreen& page, const CDirtyRectList& dirty) const;
    // The first text with a word or line under the point, its word number in
    // `word`; null and -1 when none.
    CText* HitTest(DibPoint p, int32_t* word) const;

    bool IsEmpty() const { return m_texts.empty(); }
    size_t GetCount() const { return m_texts.size(); }
    std::vector<CText*>::const_iterator begin() const { return m_texts.begin(); }
    std::vector<CText*>::const_iterator end() const { return m_texts.end(); }

private:
    std::vector<CText*> m_texts;
};
