/*
 * Reads 256-colour palettes from resource items or files, keeps the colours in m_entries beside a
 * palette object, and fades the screen with scaled copies of them. Load, LoadFromFile and
 * SetFromPalette fill a local array first and call Rebuild last, so a failed read leaves the old
 * colours in place. Fade works on its own copy and never writes m_entries, so a fade-in can follow
 * a fade-out without a reload.
 */
#include "engine/media/CCorPalette.h"

#include "engine/media/CDibG.h"
#include "engine/media/SurfaceHost.h"
#include "platform/byteorder.h"
#include "platform/clock.h"
#include "platform/files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

using platform::PaletteEntry;

// Exact black is searched for first and the lowest such index wins. The callers here pass a limit
// of 246 at most, which keeps the static entries at the top out of the choice.
uint8_t FindDarkestIndex(const PaletteEntry* entries, int limit)
{
    const int first = CCorPalette::kFirstModuleEntry;
    for (int i = first; i < limit; ++i)
        if (entries[i].red == 0 && entries[i].green == 0 && entries[i].blue == 0)
            return static_cast<uint8_t>(i);
    int best = 0;
    // 195075 is 3 * 255 * 255, the sum for pure white. The comparison below is strict, so a range
    // of nothing but white leaves best at 0, and among equal sums the lowest index stays.
    long bestSum = 195075;
    for (int i = first; i < limit; ++i) {
        const long sum = long(entries[i].red) * entries[i].red +
                         long(entries[i].green) * entries[i].green +
                         long(entries[i].blue) * entries[i].blue;
        if (sum < bestSum) {
            bestSum = sum;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

uint8_t ApplyBrightness(uint8_t component, double brightness)
{
    if (brightness == 1.0)
        return component;
    // Scaling before the root gives the same curve without dividing by 255. Brightness 2 and
    // component 64: k is 255, 64 * 255 is 16320, and its square root 127.7 is cut to 127.
    const double k = std::pow(255.0, brightness - 1.0);
    const double value = std::pow(component * k, 1.0 / brightness);
    return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
}

CCorPalette::CCorPalette(int32_t resId) : CResItem(resId)
{
}

CCorPalette::~CCorPalette()
{
    m_palette.DeleteObject();
}

void CCorPalette::Rebuild(const PaletteEntry* colours)
{
    // Built from blue-green-red triples, so the colours keep their places.
    uint8_t bgr[3 * platform::kPaletteSize];
    for (int i = 0; i < platform::kPaletteSize; ++i) {
        bgr[3 * i] = colours[i].blue;
        bgr[3 * i + 1] = colours[i].green;
        bgr[3 * i + 2] = colours[i].red;
    }
    if (m_palette.IsCreated())
        m_palette.DeleteObject();
    m_palette.CreateFromBGR(bgr);
    // Read back from the new object, so m_entries follows what the palette really holds rather
    // than what was asked for.
    m_palette.GetEntries(0, platform::kPaletteSize, m_entries);
}

int CCorPalette::Load()
{
    CSurfaceHost& host = GetSurfaceHost();
    CResMgr* manager = host.GetResMgr(m_resId);
    if (!manager)
        return 0;
    // Looked up each time: a remembered entry dies with its file.
    CResDirEntry* entry = manager->FindItem(kResTypePalette, uint32_t(m_resId));
    if (!entry)
        return 0;
    m_dirEntry = entry;
    const uint32_t size = entry->size;
    if (size < 2)
        return 0;
    std::unique_ptr<uint8_t[]> item(new (std::nothrow) uint8_t[size]);
    if (!item || !manager->ReadItem(item.get(), entry))
        return 0;

    // The count is taken as signed, so 0xFFFF reads as -1 and is refused below. A full palette of
    // 256 colours needs 2 + 768 = 770 bytes; a longer item is accepted and its tail ignored.
    const int n = static_cast<int16_t>(platform::LoadU16LE(item.get()));
    if (n < 0 || n > platform::kPaletteSize || size_t(2) + size_t(3) * size_t(n) > size)
        return 0;

    const double brightness = host.GetPaletteBrightness(m_resId);
    // Entries from n upwards stay black.
    PaletteEntry colours[platform::kPaletteSize] = {};
    for (int i = 0; i < n; ++i) {
        const uint8_t* c = &item[2 + 3 * size_t(i)];
        colours[i] = {ApplyBrightness(c[0], brightness), ApplyBrightness(c[1], brightness),
                      ApplyBrightness(c[2], brightness), 0};
    }
    // The limit stops at n so that the black filling behind a short palette is not taken for one
    // of its colours. With n of 10 or less the range is empty and index 0 is reported.
    host.SetDarkestIndex(FindDarkestIndex(colours, std::min(n, 246)));
    Rebuild(colours);
    return 1;
}

bool CCorPalette::SetResId(int32_t id)
{
    const int32_t old = m_resId;
    m_resId = id;
    CResMgr* manager = GetSurfaceHost().GetResMgr(id);
    CResDirEntry* entry = manager ? manager->FindItem(kResTypePalette, uint32_t(id)) : nullptr;
    if (!entry) {
        m_resId = old;
        // Load looks its entry up again by id, so it does not depend on this pointer.
        m_dirEntry = nullptr;
        return false;
    }
    m_dirEntry = entry;
    return true;
}

int CCorPalette::LoadFromFile(const std::string& name)
{
    std::vector<uint8_t> file;
    if (!platform::ReadWholeFile(name, file) || file.size() < 2)
        return 0;
    // Unlike an item, a file must hold exactly 256 colours, and they are taken as stored, without
    // the brightness curve.
    if (platform::LoadU16LE(file.data()) != platform::kPaletteSize)
        return 0;
    if (file.size() < 2 + 3 * size_t(platform::kPaletteSize))
        return 0;
    PaletteEntry colours[platform::kPaletteSize];
    for (int i = 0; i < platform::kPaletteSize; ++i) {
        const uint8_t* c = &file[2 + 3 * size_t(i)];
        colours[i] = {c[0], c[1], c[2], 0};
    }
    Rebuild(colours);
    return 1;
}

void CCorPalette::SetFromPalette(const CCorPalette& other)
{
    PaletteEntry colours[platform::kPaletteSize];
    // The local copy also makes it harmless to pass this same palette. The colours already went
    // through any brightness curve, so none is applied here.
    std::memcpy(colours, other.m_entries, sizeof(colours));
    for (PaletteEntry& e : colours)
        e.flags = 0;
    GetSurfaceHost().SetDarkestIndex(FindDarkestIndex(colours, 246));
    Rebuild(colours);
}

void CCorPalette::CopyEntries(int first, int count, PaletteEntry* out) const
{
    if (!out || first < 0 || count <= 0 || first >= platform::kPaletteSize)
        return;
    // Cut to the entries that exist: first 250 with count 20 copies 6, and the rest of out is left
    // untouched.
    count = std::min(count, platform::kPaletteSize - first);
    std::memcpy(out, m_entries + first, sizeof(PaletteEntry) * size_t(count));
}

void CCorPalette::FadeOut(int ticks, int keep)
{
    Fade(false, ticks, 0, ticks, keep);
}

void CCorPalette::FadeIn(int ticks, int passed, int span, int keep)
{
    Fade(true, ticks, passed, span == -1 ? ticks : span, keep);
}

// T is the length of a whole fade, S the ticks counted as already passed and N the ticks to run,
// both used for fading in only. T 30, S 10, N 10 runs from e = 10 to e = 20 and leaves the colours
// at about two thirds.
void CCorPalette::Fade(bool in, int T, int S, int N, int keep)
{
    CSurfaceHost& host = GetSurfaceHost();
    const int first = kFirstModuleEntry;
    const int last = kFirstModuleEntry + kModuleEntryCount; // exclusive
    // Moving the start back by S makes e begin at S. The unsigned difference stays right when the
    // tick counter wraps.
    const uint32_t t0 = host.TickCount() - uint32_t(in ? S : 0);

    PaletteEntry work[platform::kPaletteSize];
    std::memcpy(work, m_entries, sizeof(work));
    for (int i = first; i < last; ++i)
        work[i].flags = platform::kPaletteReserved;

    // A step scales the stored colours by e / T; e never passes T, so no
    // colour grows beyond its stored value.
    auto step = [&](int64_t e) {
        e = std::clamp<int64_t>(e, 0, T);
        auto scaled = [&](uint8_t c) {
            if (T <= 0)
                return c;
            // With c 200, T 30 and e 10 the part is 66: fading in shows 66, fading out 134.
            const int64_t part = int64_t(c) * e / T;
            return uint8_t(in ? part : c - part);
        };
        for (int i = first; i < last; ++i) {
            // A keep of 0 never matches, because i starts at 10.
            if (i == keep)
                continue;
            work[i].red = scaled(m_entries[i].red);
            work[i].green = scaled(m_entries[i].green);
            work[i].blue = scaled(m_entries[i].blue);
        }
    };

    platform::Display* display = host.GetDisplay();
    // This comes before the display test, so the palette becomes the shared one even when there is
    // nothing to fade on.
    SetSharedPalette(&m_palette);
    if (!display)
        return;

    // The screen shows the palette from here on. A fade-in starts from its
    // first step rather than from the full colours, so nothing flashes up
    // before the first animation.
    if (in && T > 0)
        step(std::max(S, 0));
    display->RealizePalette(work);

    const int64_t end = in ? int64_t(S) + N : T;
    int64_t e = int64_t(uint32_t(host.TickCount() - t0));
    // e is never negative, so -1 makes the first pass draw. After that the colours are sent only
    // when the tick has changed, however often the loop wakes within one.
    int64_t previous = -1;
    host.ServeWindow();
    while (e < end && T > 0) {
        if (e != previous) {
            step(e);
            display->AnimatePalette(first, kModuleEntryCount, work + first);
            previous = e;
        }
        // Every step reaches the window while the fade waits for the next.
        host.ServeWindow();
        platform::GetClock().Sleep(1);
        e = int64_t(uint32_t(host.TickCount() - t0));
    }

    if (in) {
        // The last step drawn may be one short of T, such as 29 of 30, so a finished fade-in is
        // set to the exact colours. A partial one keeps its last step. With T of 0 the loop is
        // skipped and this shows the full colours at once.
        if (e >= int64_t(T) - 1)
            for (int i = first; i < last; ++i)
                work[i] = {m_entries[i].red, m_entries[i].green, m_entries[i].blue,
                           platform::kPaletteReserved};
    } else {
        for (int i = first; i < last; ++i)
            work[i] = {0, 0, 0, platform::kPaletteReserved};
    }
    display->AnimatePalette(first, kModuleEntryCount, work + first);
    host.ServeWindow();
}
