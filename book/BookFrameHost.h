#pragma once

// What the book screen's frames need of the screen that makes them, given
// to each frame when it is made, so that a frame includes neither the
// screen nor its sibling: the record of the page shown, and the page change
// a link on the page asks for.

#include <cstdint>

struct FBPageRecord;

class IBookFrameHost
{
public:
    virtual ~IBookFrameHost() = default;

    // Null before the first page and on the title page.
    virtual const FBPageRecord* GetPageRecord() const = 0;
    // Page n of the current section, the page left joining the back
    // history; the page, back and contents buttons follow the page shown.
    // A page change keeps the frames, so that a frame may ask for it from
    // its own code; a contents page's list goes with its page.
    virtual void FollowPageLink(int16_t page) = 0;
};
