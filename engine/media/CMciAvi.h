#pragma once

// One AVI movie played in a window of the program through the platform's
// movie layer. The movie draws itself into its rectangle of the window; the
// engine keeps that rectangle out of its own copies and asks for redraws. A
// registry of owner windows routes each window's paint, destroy and
// notification messages to its movies. Times are in 1/600 s, velocities in
// 600ths of normal speed.

#include "engine/media/SurfaceTypes.h"
#include "platform/events.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Movie;
}

// Play flags.
constexpr uint32_t kMovieRealizeBackground = 1;
constexpr uint32_t kMovieUsePalette = 2;
constexpr uint32_t kMovieBackwards = 4;
constexpr uint32_t kMovieUseVelocity = 8;

// Movie events.
enum : uint32_t {
    kMovieOpened = 0,
    kMovieClosed = 1,
    kMovieAboutToPlay = 2,
    kMoviePlayFailed = 3,
    kMoviePlaying = 4,
    kMovieStopped = 5,
};

constexpr int32_t kMovieNormalVelocity = 600;
constexpr int kMovieOwnerEntries = 5;

class CMciAvi
{
public:
    explicit CMciAvi(uint32_t closeWhenDone = 0);
    virtual ~CMciAvi();
    CMciAvi(const CMciAvi&) = delete;
    CMciAvi& operator=(const CMciAvi&) = delete;

    // 0 or a media error code. Size (0, 0) (or null) is the movie's own.
    virtual uint32_t Open(platform::WindowId owner, const std::string& path,
                          const DibPoint* position, const DibSize* size, uint32_t flags);
    virtual uint32_t OpenDevice(platform::WindowId owner, const std::string& path);
    virtual void Close();
    uint32_t DoClose(uint32_t raiseEvent);
    virtual uint32_t Play(const DibPoint* position, const DibSize* size, uint32_t flags);
    uint32_t PlayInRect(const DibRect* rect, uint32_t flags);
    uint32_t Stop();
    uint32_t SeekToStart();
    uint32_t SeekToEnd();
    uint32_t SeekTo(uint32_t frame);
    uint32_t SetCurrentPosition(uint32_t time);
    uint32_t GetCurrentPosition();
    uint32_t GetMovieLength();
    int32_t GetVelocity() const;
    void SetVelocity(int32_t velocity) { m_velocity = velocity; }
    bool HasPlayFlags(uint32_t mask) const { return m_playFlags == mask || (m_playFlags & mask); }
    void AddPlayFlags(uint32_t mask) { m_playFlags |= mask; }
    void ClearPlayFlags(uint32_t mask) { m_playFlags &= ~mask; }
    uint16_t GetDeviceId() const { return m_deviceId; }
    bool IsVisible() const { return !m_hidden; }
    bool IsPlaying() const { return m_playing != 0; }
    uint32_t GetState() const { return m_state; }
    void Show(uint32_t show);
    uint32_t GetSourceSize(DibSize* out);
    uint32_t GetRect(DibRect* out);
    // The frame at that time as a new transparent 8-bit sprite, through the
    // movie palette; -1 on any failure.
    int16_t CreateSpriteFromPosition(uint32_t time);
    void NotifyEvent(uint32_t event);
    virtual void OnStateChange(uint32_t event);
    void OwnerWindowProcFilter(uint32_t message, uintptr_t wParam, intptr_t lParam);
    platform::WindowId GetOwner() const { return m_owner; }
    // Moves a playing movie on and shows its new frame.
    void Service();

    // 1/600 s and frames, at the movie's nominal rate in thousandths.
    static uint32_t TimeToFrame(uint32_t time, uint32_t rate);
    static uint32_t FrameToTime(uint32_t frame, uint32_t rate);

    // Close-when-done movies that ended their lives are deleted here, never
    // inside their own calls.
    static void DeleteClosedMovies();

private:
    void ScheduleDelete();
    uint32_t ApplyGeometry(const DibPoint* position, const DibSize* size);
    void ApplyPalette();
    void Redraw();

    uint32_t m_closeWhenDone;
    uint16_t m_deviceId = 0;
    platform::WindowId m_owner = platform::kAnyWindow;
    uint32_t m_playing = 0;
    uint32_t m_playFlags = 0;
    int32_t m_velocity = kMovieNormalVelocity;
    uint32_t m_hidden = 1;
    DibRect m_rect;
    uint32_t m_state = 0;
    bool m_deletePending = false;
    std::unique_ptr<platform::Movie> m_movie;
};

bool RegisterMovie(CMciAvi* movie);
void UnregisterMovie(CMciAvi* movie);
int FindMovieOwner(platform::WindowId window);
CMciAvi* FindMovieByDevice(platform::WindowId window, uint16_t deviceId);
// Routes WM_DESTROY and WM_PAINT to every movie of the window and
// MM_MCINOTIFY to the movie it names, which is returned.
CMciAvi* DispatchMovieMessage(platform::WindowId window, uint32_t message, uintptr_t wParam,
                              intptr_t lParam);
// Every registered movie's Service.
void ServiceMovies();
// Tells the user about a media error (string 40032).
void ReportMciError(uint32_t error);
// Forgets every owner window (for a fresh start).
void ResetMovieOwners();
