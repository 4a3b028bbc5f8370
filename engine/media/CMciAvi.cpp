/*
 * Opens, plays, seeks and closes movies for owner windows, and routes window messages to them.
 * OpenDevice gets a movie from the movie system, gives it a device id and files it in g_owners
 * under its window; DispatchMovieMessage finds it there again. State changes pass through
 * NotifyEvent, where a stop closes a movie that has m_closeWhenDone set. Closed movies of that
 * kind are queued in g_closedMovies rather than deleted on the spot, so a method that triggered
 * the close can finish; DeleteClosedMovies, called on dispatch and service, frees them.
 */
#include "engine/media/CMciAvi.h"

#include "engine/media/CPalId.h"
#include "engine/media/CSprite.h"
#include "engine/media/CSpriteCache.h"
#include "engine/media/MediaHost.h"
#include "engine/media/ScreenHost.h"
#include "engine/media/SurfaceHost.h"
#include "platform/display.h"
#include "platform/movie.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

// One window and its open movies by device id. kAnyWindow marks a free entry; the movie pointers
// are not owned.
struct CMovieOwner
{
    platform::WindowId window = platform::kAnyWindow;
    std::map<uint16_t, CMciAvi*> movies;
};

CMovieOwner g_owners[kMovieOwnerEntries];
std::vector<CMciAvi*> g_closedMovies;
uint16_t g_lastDeviceId = 0;

bool DeviceIdInUse(uint16_t id)
{
    for (const CMovieOwner& o : g_owners)
        if (o.movies.count(id))
            return true;
    return false;
}

// Every open movie gets a device id of its own, so two opens of one file
// never collide.
uint16_t NewDeviceId()
{
    // Device id 0 stands for a closed movie, so the count skips it when it wraps from 65535.
    do {
        ++g_lastDeviceId;
    } while (g_lastDeviceId == 0 || DeviceIdInUse(g_lastDeviceId));
    return g_lastDeviceId;
}

// Rounded up so that truncation does not lose a step: 600 * 1666667 / 1000000 is 1000, while
// 1666666 would give 999.
constexpr uint32_t kVelocityToSpeedMillionths = 1666667; // 1000 / 600, a little more

// Movies map their frames through the screen palette, asked for each time it
// is used: the screen owns it and frees it when it loads another or goes, so
// a pointer kept here would outlive it.
const CPalId* MoviePalette()
{
    return GetScreenHost().GetScreenPalId();
}

} // namespace

// At rate 15000, time 600 is frame 15. The product is taken in 64 bits because time 300000 at that
// rate already makes 4500000000, more than 32 bits hold.
uint32_t CMciAvi::TimeToFrame(uint32_t time, uint32_t rate)
{
    return static_cast<uint32_t>(uint64_t(time) * rate / 600000);
}

uint32_t CMciAvi::FrameToTime(uint32_t frame, uint32_t rate)
{
    // A zero rate gives 0 in place of a division by zero.
    return rate ? static_cast<uint32_t>(uint64_t(frame) * 600000 / rate) : 0;
}

CMciAvi::CMciAvi(uint32_t closeWhenDone) : m_closeWhenDone(closeWhenDone)
{
}

CMciAvi::~CMciAvi()
{
    // Cleared so that DoClose does not queue an object that is already being destroyed.
    m_closeWhenDone = 0;
    DoClose(0);
    // Deleting a queued movie directly must take it off the queue, or it would be deleted again.
    g_closedMovies.erase(std::remove(g_closedMovies.begin(), g_closedMovies.end(), this),
                         g_closedMovies.end());
}

void CMciAvi::ScheduleDelete()
{
    // A second entry in the queue would mean a second delete.
    if (m_deletePending)
        return;
    m_deletePending = true;
    g_closedMovies.push_back(this);
}

void CMciAvi::DeleteClosedMovies()
{
    std::vector<CMciAvi*> closed;
    // The queue is emptied first because each destructor erases from g_closedMovies, which would
    // upset a walk over it.
    closed.swap(g_closedMovies);
    for (CMciAvi* m : closed)
        delete m;
}

uint32_t CMciAvi::OpenDevice(platform::WindowId owner, const std::string& path)
{
    Close();
    m_owner = owner;
    uint32_t error = platform::MCIERR_DEVICE_NOT_READY;
    platform::MovieSystem* movies = platform::GetMovieSystem();
    std::unique_ptr<platform::Movie> movie = movies ? movies->Open(path, error) : nullptr;
    if (!movie) {
        if (m_closeWhenDone)
            ScheduleDelete();
        return error ? error : platform::MCIERR_DEVICE_NOT_READY;
    }
    m_movie = std::move(movie);
    m_deviceId = NewDeviceId();
    m_rect = {0, 0, m_movie->Width(), m_movie->Height()};
    // Needs m_owner and m_deviceId set, as the registry files the movie under both.
    RegisterMovie(this);
    NotifyEvent(kMovieOpened);
    return 0;
}

uint32_t CMciAvi::ApplyGeometry(const DibPoint* position, const DibSize* size)
{
    const DibPoint p = position ? *position : DibPoint{};
    DibSize s = size ? *size : DibSize{};
    // All zeros, which null arguments also give, keep the present rectangle. Otherwise a size with
    // a zero side becomes the movie's own: position (10,20) without a size puts a 320 x 240 movie
    // at (10,20,330,260).
    if (p.x == 0 && p.y == 0 && s.cx == 0 && s.cy == 0)
        return 0;
    if (s.cx == 0 || s.cy == 0) {
        DibSize own;
        if (uint32_t e = GetSourceSize(&own))
            return e;
        s = own;
    }
    m_rect = {p.x, p.y, p.x + s.cx, p.y + s.cy};
    m_movie->SetDestination({m_rect.left, m_rect.top, m_rect.right, m_rect.bottom});
    return 0;
}

void CMciAvi::ApplyPalette()
{
    if (!m_movie || !(m_playFlags & kMovieUsePalette))
        return;
    if (const CPalId* palette = MoviePalette())
        m_movie->SetPalette(palette->GetEntries());
}

uint32_t CMciAvi::Open(platform::WindowId owner, const std::string& path, const DibPoint* position,
                       const DibSize* size, uint32_t flags)
{
    if (uint32_t e = OpenDevice(owner, path))
        return e;
    if (flags)
        m_playFlags = flags;
    // The picture stays off until the movie is placed and at frame 0; a failed step leaves it off
    // with the movie still open.
    m_movie->SetVideo(false);
    if (uint32_t e = ApplyGeometry(position, size))
        return e;
    ApplyPalette();
    const uint32_t e = m_movie->Seek(0);
    if (e == 0)
        m_movie->SetVideo(true);
    return e;
}

void CMciAvi::Close()
{
    DoClose(1);
}

uint32_t CMciAvi::DoClose(uint32_t raiseEvent)
{
    if (!m_movie) {
        m_owner = platform::kAnyWindow;
        return 0;
    }
    const uint32_t keep = m_closeWhenDone;
    // Stop can raise kMovieStopped, and NotifyEvent would answer it by closing again from inside
    // this close.
    m_closeWhenDone = 0;
    Stop();
    m_closeWhenDone = keep;
    UnregisterMovie(this);
    m_movie.reset();
    m_deviceId = 0;
    m_owner = platform::kAnyWindow;
    if (raiseEvent)
        NotifyEvent(kMovieClosed);
    if (m_closeWhenDone)
        ScheduleDelete();
    return 0;
}

uint32_t CMciAvi::Play(const DibPoint* position, const DibSize* size, uint32_t flags)
{
    if (!m_movie)
        return platform::MCIERR_DEVICE_NOT_READY;
    m_hidden = 0;
    if (flags)
        m_playFlags = flags;
    if (uint32_t e = ApplyGeometry(position, size))
        return e;
    ApplyPalette();
    uint32_t speed = 1000;
    if (m_playFlags & kMovieUseVelocity) {
        // Widened before abs because the lowest int32_t has no positive twin. The sign becomes the
        // backwards flag, as the speed carries no direction.
        speed = static_cast<uint32_t>(uint64_t(std::abs(int64_t(m_velocity))) *
                                      kVelocityToSpeedMillionths / 1000000);
        if (m_velocity < 0)
            m_playFlags |= kMovieBackwards;
    }
    if (uint32_t e = m_movie->SetSpeed(speed)) {
        // A movie that refuses the speed is closed without a closed event.
        DoClose(0);
        return e;
    }
    NotifyEvent(kMovieAboutToPlay);
    m_movie->SetVideo(true);
    const uint32_t e =
        m_movie->Play((m_playFlags & kMovieBackwards) != 0, true, m_owner, m_deviceId);
    if (e == 0) {
        m_playing = 1;
        NotifyEvent(kMoviePlaying);
    } else {
        NotifyEvent(kMoviePlayFailed);
    }
    return e;
}

uint32_t CMciAvi::PlayInRect(const DibRect* rect, uint32_t flags)
{
    const DibRect r = rect ? *rect : m_rect;
    const DibPoint p{r.left, r.top};
    const DibSize s{r.Width(), r.Height()};
    return Play(&p, &s, flags);
}

uint32_t CMciAvi::Stop()
{
    if (!m_movie)
        return 0;
    const uint32_t e = m_movie->Stop();
    if (m_playing) {
        // Cleared before the event so that a Stop reached from its handling raises no second one.
        m_playing = 0;
        NotifyEvent(kMovieStopped);
    }
    return e;
}

uint32_t CMciAvi::SeekToStart()
{
    return SeekTo(0);
}

uint32_t CMciAvi::SeekToEnd()
{
    if (!m_movie)
        return 0;
    return SeekTo(m_movie->FrameCount() - 1);
}

uint32_t CMciAvi::SeekTo(uint32_t frame)
{
    if (!m_movie)
        return 0;
    Stop();
    // The stop may have closed a movie that closes when done.
    if (!m_movie)
        return 0;
    return m_movie->Seek(frame);
}

void CMciAvi::Redraw()
{
    if (m_movie && !m_hidden && m_movie->IsVideoOn())
        if (platform::Display* display = platform::GetDisplay())
            m_movie->Show(*display);
}

uint32_t CMciAvi::SetCurrentPosition(uint32_t time)
{
    if (!m_movie)
        return platform::MCIERR_DEVICE_NOT_READY;
    m_movie->SetVideo(false);
    uint32_t frame = TimeToFrame(time, m_movie->FrameRate());
    // Frames count from 0, so a time past the end lands on the last frame.
    frame = std::min(frame, m_movie->FrameCount() - 1);
    const uint32_t e = m_movie->Seek(frame);
    m_movie->SetVideo(true);
    Redraw();
    // Play continues from the new frame; these flags replace those it was started with.
    if (m_playing)
        PlayInRect(&m_rect, kMovieRealizeBackground | kMovieUsePalette);
    return e;
}

uint32_t CMciAvi::GetCurrentPosition()
{
    return m_movie ? FrameToTime(m_movie->Position(), m_movie->FrameRate()) : 0;
}

uint32_t CMciAvi::GetMovieLength()
{
    return m_movie ? FrameToTime(m_movie->FrameCount(), m_movie->FrameRate()) : 0;
}

int32_t CMciAvi::GetVelocity() const
{
    if (!m_playing)
        return 0;
    if (m_playFlags & kMovieUseVelocity)
        return m_velocity;
    return (m_playFlags & kMovieBackwards) ? -kMovieNormalVelocity : kMovieNormalVelocity;
}

void CMciAvi::Show(uint32_t show)
{
    if (!m_movie)
        return;
    m_movie->SetVideo(true);
    if (!show) {
        Stop();
        m_hidden = 1;
        // m_rect is kept through a close, so it still holds the movie's place if Stop ended in
        // one.
        GetScreenHost().InvalidateRect(&m_rect);
    } else if (m_hidden) {
        m_hidden = 0;
        Redraw();
    }
}

uint32_t CMciAvi::GetSourceSize(DibSize* out)
{
    if (!m_movie)
        return platform::MCIERR_DEVICE_NOT_READY;
    if (out)
        *out = {m_movie->Width(), m_movie->Height()};
    return 0;
}

uint32_t CMciAvi::GetRect(DibRect* out)
{
    if (!m_movie)
        return platform::MCIERR_DEVICE_NOT_READY;
    if (out)
        *out = m_rect;
    return 0;
}

int16_t CMciAvi::CreateSpriteFromPosition(uint32_t time)
{
    if (!m_movie)
        return -1;
    SetCurrentPosition(time);
    std::vector<uint8_t> bgr;
    // Seeking restarts a playing movie, and a failed start can close it, so m_movie is tested
    // again.
    if (!m_movie || m_movie->GetFrame(bgr) != 0)
        return -1;
    const int w = m_rect.Width(), h = m_rect.Height();
    const int fw = m_movie->Width(), fh = m_movie->Height();
    // The loops below read three bytes a pixel straight from the buffer, so its size must match
    // the frame exactly.
    if (w <= 0 || h <= 0 || bgr.size() != size_t(fw) * fh * 3)
        return -1;
    CSurfaceHost& host = GetSurfaceHost();
    const int id = host.NewSprite(w, h, true);
    if (id < 0)
        return -1;
    // The new id is the module's; the cache files sprites under absolute ids.
    const int absolute = host.ResolveResourceId(static_cast<int16_t>(id), kResTypeSprite);
    CSpriteCache* cache = host.GetSpriteCache();
    CSprite* sprite = cache ? cache->Get(absolute, false) : nullptr;
    uint8_t* bits = sprite ? sprite->GetBits() : nullptr;
    if (!bits) {
        // A blank picture is no frame: the grab failed.
        if (cache)
            cache->DeleteRange(absolute, absolute);
        return -1;
    }
    platform::PaletteEntry grey[platform::kPaletteSize];
    const CPalId* screen = MoviePalette();
    // Without a screen palette, index i is grey level i; the table pointed to here is filled just
    // after.
    const platform::PaletteEntry* palette = screen ? screen->GetEntries() : grey;
    if (!screen)
        for (int i = 0; i < platform::kPaletteSize; ++i)
            grey[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    const int rowBytes = sprite->GetRowBytes();
    // Nearest-pixel scaling to the size of m_rect: with 240 frame rows and 120 sprite rows, row 10
    // comes from frame row 20.
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = bgr.data() + size_t(y * fh / h) * fw * 3;
        uint8_t* out = bits + size_t(y) * rowBytes;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = row + size_t(x * fw / w) * 3;
            out[x] = static_cast<uint8_t>(platform::NearestPaletteIndex(p[2], p[1], p[0], palette));
        }
    }
    // The caller gets the module's id, not the absolute one used for the cache.
    return static_cast<int16_t>(id);
}

void CMciAvi::NotifyEvent(uint32_t event)
{
    // The state change is handled before the close, whose own kMovieClosed event comes back
    // through here but closes nothing.
    OnStateChange(event);
    if (event == kMovieStopped && m_closeWhenDone)
        Close();
}

void CMciAvi::OnStateChange(uint32_t event)
{
    if (event == kMoviePlaying)
        m_state = 1;
    else if (event == kMovieStopped)
        m_state = 0;
}

void CMciAvi::OwnerWindowProcFilter(uint32_t message, uintptr_t wParam, intptr_t)
{
    switch (message) {
    case platform::WM_DESTROY:
        Close();
        break;
    case platform::WM_PAINT:
        Redraw();
        break;
    // The end of play. m_playing filters out notices that come after Stop has already raised the
    // event.
    case platform::MM_MCINOTIFY:
        if ((wParam == platform::MCI_NOTIFY_SUCCESSFUL ||
             wParam == platform::MCI_NOTIFY_SUPERSEDED || wParam == platform::MCI_NOTIFY_FAILURE) &&
            m_playing) {
            m_playing = 0;
            NotifyEvent(kMovieStopped);
        }
        break;
    default:
        break;
    }
}

void CMciAvi::Service()
{
    if (m_movie && !m_hidden)
        m_movie->Service();
}

// --- the owner registry -----------------------------------------------------------

int FindMovieOwner(platform::WindowId window)
{
    // kAnyWindow is refused as a search key, since it marks the free entries.
    for (int i = 0; i < kMovieOwnerEntries; ++i)
        if (g_owners[i].window == window && window != platform::kAnyWindow)
            return i;
    return -1;
}

bool RegisterMovie(CMciAvi* movie)
{
    if (!movie || movie->GetOwner() == platform::kAnyWindow)
        return false;
    int entry = FindMovieOwner(movie->GetOwner());
    if (entry < 0) {
        for (int i = 0; i < kMovieOwnerEntries && entry < 0; ++i)
            if (g_owners[i].window == platform::kAnyWindow)
                entry = i;
        if (entry < 0)
            return false;
        g_owners[entry].window = movie->GetOwner();
    }
    // False also if the id is already listed for that window.
    return g_owners[entry].movies.emplace(movie->GetDeviceId(), movie).second;
}

void UnregisterMovie(CMciAvi* movie)
{
    // Searches by pointer in every entry, so it does not depend on the movie's owner or id.
    for (CMovieOwner& o : g_owners)
        for (auto it = o.movies.begin(); it != o.movies.end();)
            it = it->second == movie ? o.movies.erase(it) : std::next(it);
}

CMciAvi* FindMovieByDevice(platform::WindowId window, uint16_t deviceId)
{
    const int entry = FindMovieOwner(window);
    if (entry < 0)
        return nullptr;
    auto it = g_owners[entry].movies.find(deviceId);
    return it == g_owners[entry].movies.end() ? nullptr : it->second;
}

CMciAvi* DispatchMovieMessage(platform::WindowId window, uint32_t message, uintptr_t wParam,
                              intptr_t lParam)
{
    CMciAvi::DeleteClosedMovies();
    const int entry = FindMovieOwner(window);
    if (entry < 0)
        return nullptr;
    CMciAvi* result = nullptr;
    if (message == platform::WM_DESTROY || message == platform::WM_PAINT) {
        // A copy, because closing a movie erases it from the map being walked.
        std::vector<CMciAvi*> movies;
        for (auto& [id, m] : g_owners[entry].movies)
            movies.push_back(m);
        for (CMciAvi* m : movies)
            // A movie closed by an earlier one's handling is gone from the map.
            if (FindMovieByDevice(window, m->GetDeviceId()) == m)
                m->OwnerWindowProcFilter(message, wParam, lParam);
    } else if (message == platform::MM_MCINOTIFY) {
        result = FindMovieByDevice(window, static_cast<uint16_t>(lParam & 0xFFFF));
        if (result)
            result->OwnerWindowProcFilter(message, wParam, lParam);
    }
    // What deleted itself in the handling is not handed back.
    if (result &&
        std::find(g_closedMovies.begin(), g_closedMovies.end(), result) != g_closedMovies.end())
        result = nullptr;
    CMciAvi::DeleteClosedMovies();
    return result;
}

void ServiceMovies()
{
    CMciAvi::DeleteClosedMovies();
    // Copied so that a movie closing during its turn does not disturb the walk.
    std::vector<CMciAvi*> movies;
    for (CMovieOwner& o : g_owners)
        for (auto& [id, m] : o.movies)
            movies.push_back(m);
    for (CMciAvi* m : movies)
        m->Service();
}

void ReportMciError(uint32_t error)
{
    if (!error)
        return;
    std::string text = platform::ProgramString(40032);
    const std::string detail = platform::MovieErrorText(error).substr(0, 256);
    // The message text may mark the place for the detail with %1; without it the detail goes at
    // the end.
    const size_t at = text.find("%1");
    if (at != std::string::npos)
        text.replace(at, 2, detail);
    else
        text += detail;
    platform::MessageBox(text, GetMediaHost().GetTitle(), platform::MB_OK | platform::MB_ICONSTOP);
}

// Just forgets the movies: none is closed or deleted here, and their owners' entries become free.
void ResetMovieOwners()
{
    for (CMovieOwner& o : g_owners) {
        o.window = platform::kAnyWindow;
        o.movies.clear();
    }
}
