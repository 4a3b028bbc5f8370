/*
 * Answers the module-facing calls, mostly by passing them to the one application object behind
 * g_CoreApp; functions that need that object test the pointer first and fall back to a neutral
 * value. Time is derived from the platform's millisecond clock, and waiting keeps the engine
 * running through its idle task. The resource functions share one path: FindFlatItem turns an id
 * into a directory entry and its manager, and the caller then reads through that manager. Resource
 * blocks handed out belong to the caller until FreeResourceCopy takes them back.
 */
#include "engine/runtime/CoreApi.h"

#include "engine/media/CResMgr.h"
#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/CoreGlobals.h"
#include "platform/byteorder.h"
#include "platform/clock.h"
#include "platform/events.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// --- screen, timing and events ---------------------------------------------

uint32_t TicksFromMilliseconds(uint32_t ms)
{
    // Whole seconds and the remainder are converted separately, because ms * 60 would overflow 32
    // bits after about 71 million milliseconds. 1500 ms gives 60 + 500 * 60 / 1000 = 90 ticks;
    // fractions of a tick are dropped.
    return (ms / 1000u) * 60u + ((ms % 1000u) * 60u) / 1000u;
}

uint32_t TickCount()
{
    // The highest value is 257698037, reached in the last second before the 32-bit millisecond
    // value wraps to 0.
    return TicksFromMilliseconds(platform::GetClock().Milliseconds());
}

uint32_t GetMilliseconds()
{
    return platform::GetClock().Milliseconds();
}

void Delay(uint32_t ticks)
{
    uint32_t start = TickCount();
    for (;;) {
        if (g_CoreApp)
            g_CoreApp->IdleTask();
        // Measured as elapsed ticks, so the wait ends across a wrap of the
        // clock as well.
        if (TickCount() - start >= ticks)
            return;
        // A short rest between turns keeps the processor free; a test's
        // clock moves on by it.
        platform::GetClock().Sleep(1);
    }
}

void SetRect16(CRect16* rect, int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    if (rect)
        *rect = CRect16(left, top, right, bottom);
}

int16_t GetScreenSizeCode(CRect16* rect)
{
    if (!g_CoreApp)
        return -1;
    int w = g_CoreApp->GetScreenWidth();
    int h = g_CoreApp->GetScreenHeight();
    // The rectangle is filled before the size is judged, so it is valid even when the code
    // returned is -1. Without an application object it stays untouched.
    if (rect) {
        *rect = CRect16(g_CoreApp->ToModuleH(0), g_CoreApp->ToModuleV(0),
                        g_CoreApp->ToModuleH(static_cast<int16_t>(w)),
                        g_CoreApp->ToModuleV(static_cast<int16_t>(h)));
    }
    if (w == 512 && h == 342)
        return 0;
    if (w == 512 && h == 384)
        return 1;
    if (w == 640 && h == 400)
        return 2;
    if (w == 640 && h == 480)
        return 3;
    return -1;
}

int16_t IsLargeScreen()
{
    if (!g_CoreApp)
        return 0;
    // Either dimension is enough: 512 x 342 is not large, while 512 x 384 is, through its height.
    if (g_CoreApp->GetScreenWidth() > 512)
        return 1;
    return g_CoreApp->GetScreenHeight() >= 343 ? 1 : 0;
}

namespace {

void RemoveAll(platform::EventQueue& queue, uint32_t first, uint32_t last)
{
    platform::Message m;
    // Peek takes one message per call, so the loop runs until the range is empty. What was in the
    // messages is dropped.
    while (queue.Peek(m, platform::kAnyWindow, first, last, platform::PM_REMOVE)) {
    }
}

} // namespace

void FlushEvents(uint16_t mask)
{
    using namespace platform;
    EventQueue* queue = GetEventQueue();
    if (!queue || mask == 0)
        return;
    // The first branch that matches is the only one to run, so bits do not add up: 0x0A holds the
    // press bit 2 but also 0x08 of the key bits, and clears keys alone.
    if (mask == 0xFFFF) {
        RemoveAll(*queue, WM_MOUSEFIRST, WM_MOUSELAST);
        RemoveAll(*queue, WM_KEYFIRST, WM_KEYLAST);
    } else if (mask & 0xB8) {
        RemoveAll(*queue, WM_KEYFIRST, WM_KEYLAST);
    } else if (mask & 2) {
        // Double clicks go with the presses. Each call names a range of a single message, so moves
        // and releases stay queued.
        RemoveAll(*queue, WM_LBUTTONDBLCLK, WM_LBUTTONDBLCLK);
        RemoveAll(*queue, WM_LBUTTONDOWN, WM_LBUTTONDOWN);
        RemoveAll(*queue, WM_RBUTTONDBLCLK, WM_RBUTTONDBLCLK);
        RemoveAll(*queue, WM_RBUTTONDOWN, WM_RBUTTONDOWN);
    } else if (mask & 4) {
        RemoveAll(*queue, WM_LBUTTONUP, WM_LBUTTONUP);
        RemoveAll(*queue, WM_RBUTTONUP, WM_RBUTTONUP);
    }
}

int16_t KeyEventPending(int16_t remove)
{
    using namespace platform;
    EventQueue* queue = GetEventQueue();
    if (!queue)
        return 0;
    // One look: a second removing look would swallow the key it reports.
    Message m;
    // Unlike FlushEvents, which clears messages for any window, the look below is limited to the
    // view window.
    unsigned flags = PM_NOYIELD | (remove ? PM_REMOVE : PM_NOREMOVE);
    return queue->Peek(m, kViewWindow, WM_KEYFIRST, WM_KEYLAST, flags) ? 1 : 0;
}

void SetClickRect(const CRect16* rect)
{
    if (g_CoreApp)
        g_CoreApp->SetClickRect(rect);
}

void SetTransitionSteps(int32_t steps)
{
    if (g_CoreApp)
        g_CoreApp->SetTransitionSteps(steps);
}

void SetTransitionStepDelay(int32_t ms)
{
    if (g_CoreApp)
        g_CoreApp->SetTransitionStepDelay(ms);
}

void* GetAppPrefsRecord(uint16_t* size)
{
    if (!g_CoreApp) {
        if (size)
            *size = 0;
        return nullptr;
    }
    return g_CoreApp->GetAppPrefsRecord(size);
}

const char* GetProgramDir()
{
    return g_CoreApp ? g_CoreApp->GetProgramDir() : "";
}

BOOL IsNetworkInstallation()
{
    return g_CoreApp ? g_CoreApp->IsNetworkInstallation() : 0;
}

const char* GetNetworkResourcePath()
{
    return g_CoreApp ? g_CoreApp->GetNetworkResourcePath() : "";
}

std::vector<std::string> ShippedFilePlaces(const std::string& name)
{
    // Without an application object the bare name is the one place, so it is taken relative to the
    // current folder.
    if (!g_CoreApp)
        return {name};
    return g_CoreApp->ShippedFilePlaces(name);
}

std::string ShippedFile(const std::string& name)
{
    return g_CoreApp ? g_CoreApp->ShippedFile(name) : name;
}

void SavePrefsFile()
{
    if (g_CoreApp && g_CoreApp->GetCorPrefs())
        g_CoreApp->GetCorPrefs()->WriteAppRecord(nullptr, nullptr, 0);
}

int16_t ReplaceSubstrings(char* text, size_t capacity, const char* search, const char* replacement)
{
    if (!text || capacity == 0 || !search || !*search)
        return 0;
    if (!replacement)
        replacement = "";
    // The length is bounded by the buffer, so a text without a terminator is cut at capacity - 1
    // bytes instead of being read past its end.
    std::string s(text, strnlen(text, capacity - 1));
    const size_t searchLen = std::strlen(search);
    const size_t replacementLen = std::strlen(replacement);
    // Each replacement starts the search again from the beginning, as callers
    // have always seen it, unless the replacement holds the search text
    // itself: then the search goes on after it, or it would never end.
    const bool restart = std::strstr(replacement, search) == nullptr;
    bool replaced = false;
    size_t from = 0;
    // With restart set, an occurrence that a replacement creates is taken as well: "aabb" with
    // "ab" replaced by nothing becomes "ab" and then the empty text. The guard caps the number of
    // replacements.
    for (int guard = 0; guard < 65536; ++guard) {
        size_t at = s.find(search, restart ? 0 : from);
        if (at == std::string::npos)
            break;
        // Example: capacity 8, "abcabc", "abc" replaced by "wxyz". The first result has 6 - 3 + 4
        // = 7 characters and fits; the second would have 8, so "wxyzabc" stays and 1 is returned.
        if (s.size() - searchLen + replacementLen > capacity - 1)
            break; // the result would not fit: stop with what was done
        s.replace(at, searchLen, replacement);
        from = at + replacementLen;
        replaced = true;
    }
    // The size test in the loop keeps s within capacity - 1, which is what lets this copy and its
    // terminator go in unchecked.
    std::memcpy(text, s.data(), s.size());
    text[s.size()] = '\0';
    return replaced ? 1 : 0;
}

int16_t QueryAlwaysTrue()
{
    return 1;
}

int32_t QueryConstantTen()
{
    return 10;
}

void NoOperation()
{
}

// --- resource ids ----------------------------------------------------------

void SetSharedResourceThreshold(int16_t threshold)
{
    if (g_CoreApp)
        g_CoreApp->SetSharedResourceThreshold(threshold);
}

void SetSharedResourceBase(int16_t base)
{
    if (g_CoreApp)
        g_CoreApp->SetSharedResourceBase(base);
}

// --- modules -------------------------------------------------------------------

void GoToModule(int16_t module)
{
    if (!g_CoreApp)
        return;
    g_CoreApp->LeaveModule(1);
    g_CoreApp->EnterModule(module, 1);
}

void RequestQuit()
{
    if (!g_CoreApp)
        return;
    g_CoreApp->SetQuitRequest(1);
    // Mouse and key input already waiting is thrown away, so it is not acted on after the request.
    FlushEvents(0xFFFF);
}

void EnableAdultSectionKey(BOOL enable)
{
    if (g_CoreApp)
        g_CoreApp->EnableAdultSectionKey(enable);
}

void EnableQuitKey(BOOL enable)
{
    if (g_CoreApp)
        g_CoreApp->EnableQuitKey(enable);
}

// --- math ----------------------------------------------------------------------

int16_t RandomRange(int16_t n)
{
    if (n == 0)
        return 0;
    return static_cast<int16_t>(CoreRand() % n);
}

int16_t IntegerSquareRoot(int16_t n)
{
    // Negative input is treated by its magnitude, widened to int first because -32768 has no
    // positive 16-bit counterpart.
    int v = n < 0 ? -static_cast<int>(n) : n;
    if (v == 0)
        return 0;
    int x = (v + 1) / 2;
    int p = 1;
    // Newton's iteration, rounding each mean up, until two steps agree. For 10 the values run 5,
    // 4, 3, 3; 8 ends at 3, so the result can lie above the true root. x stays at least 1, so the
    // division is always defined.
    while (x != p) {
        p = x;
        x = (v / x + x + 1) / 2;
    }
    return static_cast<int16_t>(x);
}

int32_t OctantAngle(int32_t dx, int32_t dy)
{
    // Wide products: 2 * dx and 3 * dy must not overflow for large inputs.
    const int64_t x = dx;
    const int64_t y = dy;
    if (y == 0)
        return x >= 0 ? 0 : 3142;
    if (x == 0)
        return y > 0 ? 1571 : -1571;
    if (x > 0 && y > 0) {
        // Slopes above 2 count as vertical and slopes below 1/3 as horizontal, with the diagonal
        // between them. (10, 21) gives 1571, (10, 4) gives 785 because 10 <= 12, and (10, 3) gives
        // 0.
        if (y > 2 * x)
            return 1571;
        return x <= 3 * y ? 785 : 0;
    }
    if (x > 0) { // y < 0
        // The other quadrants mirror the same limits. Steep slopes here give -1570, while the
        // exact negative axis above gives -1571, so a comparison has to expect both.
        if (-y > 2 * x)
            return -1570;
        return x <= -3 * y ? -785 : 0;
    }
    if (y > 0) { // x < 0
        if (y > -2 * x)
            return 1571;
        return -x <= 3 * y ? 2356 : 3141;
    }
    // x < 0, y < 0
    if (y < 2 * x)
        return -1570;
    return x >= 3 * y ? -2356 : -3141;
}

// --- string lists and whole items ------------------------------------------------

namespace {

CResDirEntry* FindFlatItem(uint32_t type, int16_t id, CResMgr*& mgr)
{
    mgr = nullptr;
    if (!g_CoreApp)
        return nullptr;
    // Resolving an absolute id may open its resource file and prompt the user, so even a plain
    // existence query can bring up a message box.
    int16_t global = g_CoreApp->ResolveResourceId(id, type);
    mgr = g_CoreApp->GetResMgr(global);
    // The manager can be set although no entry is returned; callers decide by the entry alone.
    if (!mgr || !mgr->IsOpen() || global < 0)
        return nullptr;
    return mgr->FindItem(type, static_cast<uint32_t>(global));
}

bool ReadWholeItem(CResMgr* mgr, CResDirEntry* entry, std::vector<uint8_t>& out)
{
    out.assign(entry->size, 0);
    // An empty item counts as read without asking the manager.
    return entry->size == 0 || mgr->ReadItem(out.data(), entry) != 0;
}

} // namespace

bool GetIndexedString(char* out, size_t capacity, int16_t listId, int16_t index)
{
    if (!out || capacity == 0)
        return false;
    out[0] = '\0';
    CResMgr* mgr;
    CResDirEntry* entry = FindFlatItem(kResTypeIST, listId, mgr);
    std::vector<uint8_t> item;
    if (!entry || entry->size < 2 || !ReadWholeItem(mgr, entry, item))
        return false;
    const uint16_t count = platform::LoadU16LE(item.data());
    if (index < 1 || index > count)
        return false;
    // Every step stays inside the item: a list that ends early, or whose
    // last string lacks its terminator, never leads past it.
    size_t at = 2;
    // The item is a 16-bit count followed by zero-terminated strings. With the bytes 2, 0, 'a',
    // 'b', 0, 'c', 0 and index 2, the zero is found at offset 4 and the string starts at 5.
    for (int skip = 1; skip < index; ++skip) {
        const void* end = std::memchr(item.data() + at, 0, item.size() - at);
        if (!end)
            return false;
        at = static_cast<const uint8_t*>(end) - item.data() + 1;
        if (at >= item.size())
            return false;
    }
    size_t length = 0;
    while (at + length < item.size() && item[at + length] != 0)
        ++length;
    length = std::min(length, capacity - 1);
    std::memcpy(out, item.data() + at, length);
    out[length] = '\0';
    return true;
}

int16_t CountIndexedStrings(int16_t listId)
{
    CResMgr* mgr;
    CResDirEntry* entry = FindFlatItem(kResTypeIST, listId, mgr);
    uint8_t bytes[2];
    // Just the two count bytes are read, not the whole list.
    if (!entry || entry->size < 2 || !mgr->ReadBytes(bytes, 2, entry->offset))
        return 0;
    return static_cast<int16_t>(platform::LoadU16LE(bytes));
}

void* LoadResourceCopy(uint32_t type, int16_t id)
{
    CResMgr* mgr;
    CResDirEntry* entry = FindFlatItem(type, id, mgr);
    if (!entry)
        return nullptr;
    // At least one byte is requested, because malloc(0) may return null and an empty item would
    // then look like a failure.
    void* block = std::malloc(std::max<uint32_t>(entry->size, 1));
    if (!block)
        return nullptr;
    if (entry->size != 0 && !mgr->ReadItem(block, entry)) {
        std::free(block);
        return nullptr;
    }
    return block;
}

void FreeResourceCopy(void* block)
{
    std::free(block);
}

uint32_t GetResourceSize(uint32_t type, int16_t id)
{
    CResMgr* mgr;
    CResDirEntry* entry = FindFlatItem(type, id, mgr);
    // An empty item gives 0 just like a missing one; ResourceExists tells them apart.
    return entry ? entry->size : 0;
}

BOOL ResourceExists(uint32_t type, int16_t id)
{
    CResMgr* mgr;
    return FindFlatItem(type, id, mgr) != nullptr ? 1 : 0;
}
