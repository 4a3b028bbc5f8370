#pragma once

// The contents list of a section's first page: one line a page, and a
// choice goes to the page the section's contents table names for it.

#include "framework/EScrollableTextList.h"

#include <cstdint>

class IBookFrameHost;

class FBScrollTOCList : public EScrollableTextList
{
public:
    // A choice goes to its page through `host`.
    FBScrollTOCList(EDirector* parent, IBookFrameHost& host, int16_t section);
    // A choice still waiting for its page change is dropped with the list.
    ~FBScrollTOCList() override;

    // The page change waits until the click is over: it deletes this list.
    void SelectionChanged(int16_t line) override;

    // The page a choice of `line` leads to; 0 when the table has none.
    static int16_t PageForLine(int16_t section, int16_t line);

private:
    IBookFrameHost& m_host;
};
