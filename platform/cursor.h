#pragma once

// The pointer's shape and the mouse capture. A cursor is an opaque handle of
// the back end; null stands for "none". Stock cursors belong to the back end
// and are never destroyed by callers; colour cursors made here are.

#include "platform/events.h"

#include <cstdint>

namespace platform {

using CursorHandle = void*;

enum class StockCursor {
    Arrow,
    Wait,
};

// A 32 x 32 colour cursor: pixels as 0x00RRGGBB, top row first, and an AND
// mask of 4 bytes a row, most significant bit leftmost; a set bit lets the
// screen show through.
struct ColorCursorImage
{
    static constexpr int kSide = 32;
    static constexpr int kMaskRowBytes = 4;

    uint32_t pixels[kSide * kSide] = {};
    uint8_t mask[kSide * kMaskRowBytes] = {};
    int hotX = 0;
    int hotY = 0;
};

class CursorDevice
{
public:
    virtual ~CursorDevice() = default;

    virtual CursorHandle Stock(StockCursor which) = 0;
    // Null when the back end cannot make one.
    virtual CursorHandle CreateColorCursor(const ColorCursorImage& image) = 0;
    virtual void Destroy(CursorHandle cursor) = 0;
    // Shows the cursor at once; null hides the shape.
    virtual void Set(CursorHandle cursor) = 0;
    // The display count: the pointer is shown while it is 0 or more. Answers
    // the new count.
    virtual int Show(bool show) = 0;

    // Mouse messages go to the window until the capture is released.
    virtual void SetCapture(WindowId window) = 0;
    virtual void ReleaseCapture() = 0;
};

// The device of the program: null until the host (or a test) installs a set
// of services; the engine then changes no cursor.
inline CursorDevice* GetCursorDevice()
{
    return GetServices().cursor;
}

} // namespace platform
