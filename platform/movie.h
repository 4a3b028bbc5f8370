#pragma once

// Movies: an AVI file decoded a frame at a time and played by the clock at a
// speed in thousandths of its own, forwards or backwards, once or over and
// over. Its frames are shown in a rectangle of the window through the
// palette, its sound track plays through an audio mixer of its own, and the
// end of a play is posted to a window as a message. Results are the Windows
// media error codes (0 is success). Everything runs on the UI thread; a
// playing movie moves on whenever it is serviced or asked its position.

#include "platform/display.h"
#include "platform/events.h"
#include "platform/services.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

constexpr uint32_t MM_MCINOTIFY = 0x03B9;
// wParam of MM_MCINOTIFY; lParam holds the movie's device id.
constexpr uintptr_t MCI_NOTIFY_SUCCESSFUL = 1;
constexpr uintptr_t MCI_NOTIFY_SUPERSEDED = 2;
constexpr uintptr_t MCI_NOTIFY_ABORTED = 4;
constexpr uintptr_t MCI_NOTIFY_FAILURE = 8;

enum : uint32_t {
    MCIERR_NONE = 0,
    MCIERR_OUT_OF_MEMORY = 264,
    MCIERR_UNSUPPORTED_FUNCTION = 274,
    MCIERR_FILE_NOT_FOUND = 275,
    MCIERR_DEVICE_NOT_READY = 276,
    MCIERR_OUTOFRANGE = 282,
    MCIERR_INVALID_FILE = 296,
};

// The text of an error, as the message box shows it.
std::string MovieErrorText(uint32_t error);

struct MovieRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

class Movie
{
public:
    virtual ~Movie() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual uint32_t FrameCount() const = 0;
    // The nominal rate in thousandths of a frame per second (15 fps = 15000).
    virtual uint32_t FrameRate() const = 0;

    // The frame shown now.
    virtual uint32_t Position() = 0;
    // Stops and moves to exactly that frame.
    virtual uint32_t Seek(uint32_t frame) = 0;
    // 1000 is the movie's own speed.
    virtual uint32_t SetSpeed(uint32_t thousandths) = 0;
    // From the current frame on. With a notify window the end (or an
    // interruption) is posted to it with the device id; a play that replaces
    // a notifying one posts SUPERSEDED for the old one, a stop ABORTED.
    virtual uint32_t Play(bool reverse, bool repeat, WindowId notify, uint16_t deviceId) = 0;
    virtual uint32_t Stop() = 0;
    virtual bool IsPlaying() const = 0;

    // Where the frames are shown, in window pixels; the movie's own size
    // until set.
    virtual void SetDestination(const MovieRect& rect) = 0;
    virtual MovieRect Destination() const = 0;
    // With video off nothing is shown.
    virtual void SetVideo(bool on) = 0;
    virtual bool IsVideoOn() const = 0;
    // The palette frames are mapped to when shown.
    virtual void SetPalette(const PaletteEntry* entries) = 0;

    // The current frame as rows of blue, green, red bytes, top row first.
    virtual uint32_t GetFrame(std::vector<uint8_t>& bgr) = 0;
    // Shows the current frame in its destination (clipped to the display).
    virtual uint32_t Show(Display& display) = 0;
    // Moves a playing movie on to the clock, shows a new frame on the
    // current display when video is on, and posts the end of a play.
    virtual void Service() = 0;
};

class MovieSystem
{
public:
    virtual ~MovieSystem() = default;
    // Null with the error when the file cannot be opened as a movie.
    virtual std::unique_ptr<Movie> Open(const std::string& path, uint32_t& error) = 0;
};

// Null until the program (or a test) installs a movie service.
inline MovieSystem* GetMovieSystem()
{
    return GetServices().movies;
}

// The palette entry nearest to a colour: an equal entry ends the search,
// else the smallest sum of the three differences, the first of equals.
int NearestPaletteIndex(uint8_t red, uint8_t green, uint8_t blue, const PaletteEntry* entries);

// Maps blue, green, red pixels to palette indexes with a cache of the
// colours met, for whole frames.
class PaletteMapper
{
public:
    void SetPalette(const PaletteEntry* entries);
    uint8_t Map(uint8_t blue, uint8_t green, uint8_t red);

private:
    struct Slot
    {
        uint32_t colour = 0xFFFFFFFF; // no colour has the top byte set
        uint8_t index = 0;
    };
    PaletteEntry m_entries[kPaletteSize] = {};
    std::vector<Slot> m_cache = std::vector<Slot>(4096);
};

} // namespace platform
