#pragma once

// The targets of switch-access scanning. Each kind knows whether it can be
// highlighted now, where the highlight goes (screen coordinates) and what
// selecting it does. Targets are held by pointer or id and looked up again
// each time, so a target that went away is simply not scannable.

#include "engine/media/SurfaceTypes.h"
#include "engine/runtime/CoreTypes.h"

#include <cstdint>

class CCorAnim;
class CCorIcon;
class CCoreApp;
class CText;

enum class ScanKind : int32_t {
    None = 0,
    Icon = 1,
    Point = 2,
    Anim = 3,
    Spot = 4,
    Static = 5,
    Text = 6,
};

class CScanItem
{
public:
    CScanItem(int32_t enabled, int32_t clearFirst) : m_bEnabled(enabled), m_bClearFirst(clearFirst)
    {
    }
    virtual ~CScanItem() = default;
    CScanItem(const CScanItem&) = delete;
    CScanItem& operator=(const CScanItem&) = delete;

    virtual bool IsScannable(CCoreApp&) const { return m_bEnabled != 0; }
    virtual CPoint32 GetPosition(CCoreApp&) const { return CPoint32{0, 0}; }
    // The rectangle the target covers on the screen, which its highlight
    // frames; false for a target that is only a place (and for one gone).
    virtual bool GetFrame(CCoreApp&, DibRect&) const { return false; }
    // Runs the selection and touches nothing of the item afterwards: what it
    // calls may delete it. A spot that leads to another module answers the
    // module number, and the scanner switches once the selection is over.
    virtual int Select(CCoreApp&) { return 0; }
    virtual ScanKind GetKind() const = 0;
    // The object the item stands for, for removal with that object.
    virtual const void* GetTarget() const { return nullptr; }

    void SetEnabled(int32_t enabled) { m_bEnabled = enabled; }
    int32_t IsEnabled() const { return m_bEnabled; }
    int32_t GetClearFirst() const { return m_bClearFirst; }

private:
    int32_t m_bEnabled;
    int32_t m_bClearFirst;
};

class CScanNone : public CScanItem
{
public:
    CScanNone() : CScanItem(0, 0) {}
    bool IsScannable(CCoreApp&) const override { return false; }
    ScanKind GetKind() const override { return ScanKind::None; }
};

class CScanIcon : public CScanItem
{
public:
    // which: 0 left, 1 middle, 2 right.
    CScanIcon(int which, CPoint32 offset, int32_t enabled, int32_t clearFirst)
        : CScanItem(enabled, clearFirst), m_nWhich(which), m_Offset(offset)
    {
    }
    bool IsScannable(CCoreApp& app) const override;
    CPoint32 GetPosition(CCoreApp& app) const override;
    bool GetFrame(CCoreApp& app, DibRect& out) const override;
    ScanKind GetKind() const override { return ScanKind::Icon; }

private:
    CCorIcon* Icon(CCoreApp& app) const;
    int m_nWhich;
    CPoint32 m_Offset;
};

class CScanPoint : public CScanItem
{
public:
    CScanPoint(CPoint32 point, int32_t enabled, int32_t clearFirst)
        : CScanItem(enabled, clearFirst), m_Point(point)
    {
    }
    CPoint32 GetPosition(CCoreApp&) const override { return m_Point; }
    int Select(CCoreApp& app) override;
    ScanKind GetKind() const override { return ScanKind::Point; }

private:
    CPoint32 m_Point;
};

class CScanAnim : public CScanItem
{
public:
    CScanAnim(CCorAnim* anim, CPoint32 offset, int32_t enabled, int32_t clearFirst)
        : CScanItem(enabled, clearFirst), m_pAnim(anim), m_Offset(offset)
    {
    }
    bool IsScannable(CCoreApp& app) const override;
    CPoint32 GetPosition(CCoreApp& app) const override;
    bool GetFrame(CCoreApp& app, DibRect& out) const override;
    int Select(CCoreApp& app) override;
    ScanKind GetKind() const override { return ScanKind::Anim; }
    const void* GetTarget() const override { return m_pAnim; }

private:
    CCorAnim* m_pAnim;
    CPoint32 m_Offset;
};

class CScanSpot : public CScanItem
{
public:
    CScanSpot(int32_t spotId, CPoint32 offset, int32_t enabled, int32_t clearFirst)
        : CScanItem(enabled, clearFirst), m_nSpotId(spotId), m_Offset(offset)
    {
    }
    bool IsScannable(CCoreApp& app) const override;
    CPoint32 GetPosition(CCoreApp& app) const override;
    bool GetFrame(CCoreApp& app, DibRect& out) const override;
    int Select(CCoreApp& app) override;
    ScanKind GetKind() const override { return ScanKind::Spot; }

private:
    int32_t m_nSpotId;
    CPoint32 m_Offset;
};

class CScanText : public CScanItem
{
public:
    CScanText(CText* text, CPoint32 offset, int32_t enabled, int32_t clearFirst)
        : CScanItem(enabled, clearFirst), m_pText(text), m_Offset(offset)
    {
    }
    bool IsScannable(CCoreApp& app) const override;
    CPoint32 GetPosition(CCoreApp& app) const override;
    bool GetFrame(CCoreApp& app, DibRect& out) const override;
    int Select(CCoreApp& app) override;
    ScanKind GetKind() const override { return ScanKind::Text; }
    const void* GetTarget() const override { return m_pText; }

private:
    // The text, when it is still one of the screen's.
    CText* Live(CCoreApp& app) const;
    CText* m_pText;
    CPoint32 m_Offset;
};

class CScanStatic : public CScanItem
{
public:
    CScanStatic(int32_t slot, CPoint32 offset, int32_t enabled, int32_t clearFirst)
        : CScanItem(enabled, clearFirst), m_nSlot(slot), m_Offset(offset)
    {
    }
    bool IsScannable(CCoreApp& app) const override;
    CPoint32 GetPosition(CCoreApp& app) const override;
    bool GetFrame(CCoreApp& app, DibRect& out) const override;
    int Select(CCoreApp& app) override;
    ScanKind GetKind() const override { return ScanKind::Static; }

private:
    int32_t m_nSlot;
    CPoint32 m_Offset;
};
