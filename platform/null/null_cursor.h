#pragma once

// The headless cursor device: it remembers the cursor shown, the display
// count, the capture and every colour cursor made, for a test to read.

#include "platform/cursor.h"

#include <map>
#include <memory>

namespace platform {

class NullCursorDevice final : public CursorDevice
{
public:
    NullCursorDevice();
    ~NullCursorDevice() override;

    CursorHandle Stock(StockCursor which) override;
    CursorHandle CreateColorCursor(const ColorCursorImage& image) override;
    void Destroy(CursorHandle cursor) override;
    void Set(CursorHandle cursor) override;
    int Show(bool show) override;
    void SetCapture(WindowId window) override { m_capture = window; }
    void ReleaseCapture() override { m_capture = kAnyWindow; }

    CursorHandle Current() const { return m_current; }
    int ShowCount() const { return m_showCount; }
    WindowId Capture() const { return m_capture; }
    // The picture of a colour cursor that still exists, else null.
    const ColorCursorImage* Image(CursorHandle cursor) const;
    int LiveColorCursors() const { return static_cast<int>(m_images.size()); }
    int DestroyedCount() const { return m_destroyed; }

private:
    int m_stock[2] = {};
    std::map<CursorHandle, std::unique_ptr<ColorCursorImage>> m_images;
    CursorHandle m_current = nullptr;
    int m_showCount = 0;
    int m_destroyed = 0;
    WindowId m_capture = kAnyWindow;
};

} // namespace platform
