/*
 * Passes the flat scanning calls on to the scanner reached through g_CoreApp, after turning module
 * ids and coordinates into what the scan items need. The scanner is looked up afresh on each use,
 * and without one a call does nothing or answers 0 or -1. Scanning can be switched off in two ways
 * with separate memories: EnableScanning keeps the earlier state in the application object,
 * SuspendScanning in a flag here. Both notify the module when they actually switch the scanner.
 */
#include "engine/runtime/ScanApi.h"

#include "engine/media/CSprite.h"
#include "engine/media/CSpriteCache.h"
#include "engine/runtime/CScanItem.h"
#include "engine/runtime/CScanMgr.h"
#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "platform/events.h"

#include <memory>

namespace {

constexpr int32_t kSharedHighlightSprite = 1;

// Suspension does not nest: one resume ends it.
bool g_ScanSuspended = false;
// The nodes of the left, middle and right control-bar icons.
int32_t g_ControlBarItems[3] = {-1, -1, -1};

// A non-null result also proves that g_CoreApp is set, which SetScanHighlight relies on.
CScanMgr* Scanner()
{
    return g_CoreApp ? g_CoreApp->GetScanMgr() : nullptr;
}

bool Held(int vk)
{
    platform::EventQueue* queue = platform::GetEventQueue();
    // Only the 0x8000 bit, the one for a key held down now, is tested; other bits in the answer
    // are ignored.
    return queue && (queue->GetAsyncKeyState(vk) & 0x8000) != 0;
}

void NotifyModule(int16_t code)
{
    ModuleJumpTable* table = g_CoreApp ? g_CoreApp->GetModuleJumpTable() : nullptr;
    if (table && table->Notify)
        table->Notify(code);
}

// Takes over the item in every case: without a scanner it is destroyed here and the answer is -1.
int16_t Add(std::unique_ptr<CScanItem> item, int16_t index)
{
    CScanMgr* scanner = Scanner();
    if (!scanner)
        return -1;
    return static_cast<int16_t>(scanner->AddItem(std::move(item), index));
}

CPoint32 Offset(int16_t x, int16_t y)
{
    return CPoint32{x, y};
}

} // namespace

void CCoreApp::SetScanningDisabled(BOOL disabled)
{
    m_bScanningDisabled = disabled ? 1 : 0;
    if (disabled) {
        // The memory is set but never cleared while disabling, so a second disable, which finds
        // the scanner already stopped, does not lose it. Enabling clears it, so the old value must
        // be read first.
        if (m_module->scanner && m_module->scanner->IsActive())
            m_bScanWasActive = 1;
    } else {
        m_bScanWasActive = 0;
    }
}

int16_t AddScanAnim(int16_t index, CCorAnim* anim, int16_t xOffset, int16_t yOffset,
                    int16_t clearFirst, int16_t enabled)
{
    if (!anim)
        return -1;
    return Add(std::make_unique<CScanAnim>(anim, Offset(xOffset, yOffset), enabled, clearFirst),
               index);
}

int16_t AddScanStatic(int16_t index, int16_t staticId, int16_t xOffset, int16_t yOffset,
                      int16_t clearFirst, int16_t enabled)
{
    // Static ids count from 1, so id 1 means slot 0, and 0 or less is refused.
    if (staticId < 1)
        return -1;
    return Add(
        std::make_unique<CScanStatic>(staticId - 1, Offset(xOffset, yOffset), enabled, clearFirst),
        index);
}

int16_t AddScanSpot(int16_t index, int16_t spotId, int16_t xOffset, int16_t yOffset,
                    int16_t clearFirst, int16_t enabled)
{
    if (!g_CoreApp)
        return -1;
    const int32_t id = g_CoreApp->ResolveResourceId(spotId, kResTypeSpot);
    return Add(std::make_unique<CScanSpot>(id, Offset(xOffset, yOffset), enabled, clearFirst),
               index);
}

int16_t AddScanText(int16_t index, CText* text, int16_t xOffset, int16_t yOffset,
                    int16_t clearFirst, int16_t enabled)
{
    if (!text)
        return -1;
    return Add(std::make_unique<CScanText>(text, Offset(xOffset, yOffset), enabled, clearFirst),
               index);
}

int16_t AddScanPoint(int16_t index, int16_t x, int16_t y, int16_t clearFirst, int16_t enabled)
{
    if (!g_CoreApp)
        return -1;
    // Converted to screen coordinates once, when the item is added.
    const CPoint32 screen{g_CoreApp->ToScreenH(x), g_CoreApp->ToScreenV(y)};
    return Add(std::make_unique<CScanPoint>(screen, enabled, clearFirst), index);
}

int16_t AddScanControlBar()
{
    int16_t last = -1;
    for (int which = 0; which < 3; ++which) {
        // Each icon is appended and its node remembered. A failed add leaves -1 in its slot, and
        // the answer tells only about the last icon.
        last = Add(std::make_unique<CScanIcon>(which, CPoint32{-10, -10}, 1, 1), -1);
        g_ControlBarItems[which] = last;
    }
    return last;
}

void ResetScanControlBarItems()
{
    for (int32_t& item : g_ControlBarItems)
        item = -1;
}

int16_t InsertScanNone()
{
    CScanMgr* scanner = Scanner();
    if (!scanner)
        return -1;
    // Depends on AddScanControlBar having recorded the left icon's node; until then the position
    // passed is -1.
    return static_cast<int16_t>(
        scanner->InsertAfter(g_ControlBarItems[0], std::make_unique<CScanNone>()));
}

void SetScanItemEnabled(int16_t index, int16_t enabled)
{
    if (CScanMgr* scanner = Scanner())
        if (CScanItem* item = scanner->GetItem(index)) {
            item->SetEnabled(enabled ? 1 : 0);
            // The pointer is updated because the change may concern the item being scanned.
            scanner->UpdatePointer();
        }
}

void ClearScanItems()
{
    if (CScanMgr* scanner = Scanner())
        scanner->ClearAll();
}

void SetScanHighlight(int16_t spriteId, int16_t xOffset, int16_t yOffset)
{
    CScanMgr* scanner = Scanner();
    if (!scanner)
        return;
    int32_t id = g_CoreApp->ResolveResourceId(spriteId, kResTypeSprite);
    CSpriteCache* cache = g_CoreApp->GetSpriteCache();
    CSprite* sprite = cache ? cache->Get(id, true) : nullptr;
    // A sprite that is missing or has no width is replaced by the shared one; the caller's offsets
    // still apply.
    if (!sprite || sprite->GetWidth() <= 0)
        id = kSharedHighlightSprite;
    scanner->SetHighlight(id, xOffset, yOffset);
}

void SetScanHighlightColors(const uint8_t* table)
{
    if (CScanMgr* scanner = Scanner())
        scanner->SetRemapTable(table);
}

void SetScanWrapCallback(void (*callback)())
{
    if (CScanMgr* scanner = Scanner())
        scanner->SetWrapCallback(callback);
}

int32_t GetScanInterval()
{
    CScanMgr* scanner = Scanner();
    return scanner ? static_cast<int32_t>(scanner->GetInterval()) : 0;
}

int16_t GetCurrentScanItem()
{
    CScanMgr* scanner = Scanner();
    return scanner ? static_cast<int16_t>(scanner->GetCurrent()) : -1;
}

BOOL IsScanningOn()
{
    CScanMgr* scanner = Scanner();
    return scanner && scanner->IsActive() ? 1 : 0;
}

BOOL IsScanningEngaged()
{
    CScanMgr* scanner = Scanner();
    return scanner && scanner->IsEngaged() ? 1 : 0;
}

BOOL GetScanContinues()
{
    CScanMgr* scanner = Scanner();
    return scanner ? scanner->GetContinueAfterSelect() : 0;
}

void EnableScanning(int16_t enable)
{
    CScanMgr* scanner = Scanner();
    if (!g_CoreApp || !scanner)
        return;
    if (!enable) {
        // Must come before SetActive(0): it records whether the scanner is running, and afterwards
        // the answer would be no.
        g_CoreApp->SetScanningDisabled(1);
        if (scanner->IsActive()) {
            scanner->SetActive(0);
            NotifyModule(kNotifyScanOff);
        }
        return;
    }
    // Restarts the scanner only if disabling had stopped it. The check comes before
    // SetScanningDisabled(0), which wipes that memory.
    if (g_CoreApp->IsScanningDisabled() && g_CoreApp->WasScanningActive()) {
        scanner->SetActive(1);
        NotifyModule(kNotifyScanOn);
    }
    g_CoreApp->SetScanningDisabled(0);
}

void SuspendScanning()
{
    CScanMgr* scanner = Scanner();
    CCorPrefs* prefs = g_CoreApp ? g_CoreApp->GetCorPrefs() : nullptr;
    // Nothing is remembered unless a running scanner is really stopped here. A second suspension
    // finds it inactive and returns, leaving the first in force.
    if (!scanner || !prefs || !prefs->m_bScanAllowed || g_CoreApp->IsScanningDisabled() ||
        !scanner->IsActive())
        return;
    scanner->SetActive(0);
    g_ScanSuspended = true;
    NotifyModule(kNotifyScanOff);
}

void ResumeScanning()
{
    CScanMgr* scanner = Scanner();
    // Without a suspension on record this does nothing, so a stray resume cannot start a scanner
    // the user had off.
    if (!g_ScanSuspended || !scanner)
        return;
    scanner->SetActive(1);
    g_ScanSuspended = false;
    NotifyModule(kNotifyScanOn);
}

void ResetScanningSuspension()
{
    // Only the record is dropped; the scanner is not restarted, and a later ResumeScanning has no
    // effect.
    g_ScanSuspended = false;
    ResetScanControlBarItems();
}

BOOL IsAltKeyDown()
{
    return Held(platform::VK_MENU) ? 1 : 0;
}

BOOL IsControlKeyDown()
{
    return Held(platform::VK_CONTROL) ? 1 : 0;
}
