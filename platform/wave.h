#pragma once

// Recording and playing raw PCM in blocks, as the wave devices of the
// Windows multimedia layer do: the caller hands blocks to a device, the
// device fills or plays them in order and posts a message for each finished
// block to a window of the program's event queue (MM_WIM_DATA for input,
// MM_WOM_DONE for output, lParam the block), in the order they finished.

#include "platform/events.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

namespace platform {

enum : uint32_t {
    MM_WOM_DONE = 0x03BD,
    MM_WIM_DATA = 0x03C0,
};

enum class WaveResult {
    Ok,
    BadDevice, // no such device
    Allocated, // in use by another program
    NoMemory,
    BadFormat, // the format is not supported
    InvalidHandle,
    StillPlaying, // blocks are still queued
    Error,
};

struct WaveFormat
{
    uint32_t rate = 22050;
    uint16_t channels = 1;
    uint16_t bits = 8;
};

// A block stays the caller's; the device only fills or reads it between
// being given it and posting its message.
struct WaveBlock
{
    uint8_t* data = nullptr;
    uint32_t length = 0;
    uint32_t recorded = 0; // input: the bytes filled
    bool done = false;
};

class WaveIn
{
public:
    virtual ~WaveIn() = default;
    virtual WaveResult AddBuffer(WaveBlock* block) = 0;
    virtual WaveResult Start() = 0;
    // Stops recording; the block being filled is returned with what it holds.
    virtual WaveResult Stop() = 0;
    // Stops and returns every queued block.
    virtual WaveResult Reset() = 0;
    // StillPlaying while blocks are queued.
    virtual WaveResult Close() = 0;
};

class WaveOut
{
public:
    virtual ~WaveOut() = default;
    virtual WaveResult Write(WaveBlock* block) = 0;
    // Stops playing and returns every queued block.
    virtual WaveResult Reset() = 0;
    virtual WaveResult Close() = 0;
};

class WaveService
{
public:
    virtual ~WaveService() = default;
    // Null with the reason in `result` when the device cannot be opened.
    virtual std::unique_ptr<WaveIn> OpenIn(const WaveFormat& format, WindowId window,
                                           WaveResult& result) = 0;
    virtual std::unique_ptr<WaveOut> OpenOut(const WaveFormat& format, WindowId window,
                                             WaveResult& result) = 0;
};

// The service of the installed set; null: there is no sound card to record
// with.
WaveService* GetWaveService();

// The block queue both back ends share: blocks in the order given, filled
// or played from the front, finished blocks posted to the window. Not
// locked: a back end with a device thread locks around it.
class WaveBlockQueue
{
public:
    WaveBlockQueue(WindowId window, uint32_t message) : m_window(window), m_message(message) {}
    void Add(WaveBlock* block);
    bool Empty() const;
    // Input: copies the bytes into the front blocks, posting each that fills.
    void Fill(const uint8_t* bytes, size_t size);
    // Output: copies from the front blocks, posting each that empties;
    // answers the bytes given (the rest of `out` is left alone).
    size_t Drain(uint8_t* out, size_t size);
    // Posts the front block as it is (input: with the bytes filled so far).
    void FinishFront();
    void FinishAll();

private:
    void Finish();

    WindowId m_window;
    uint32_t m_message;
    std::deque<WaveBlock*> m_blocks;
    uint32_t m_offset = 0; // into the front block
};

} // namespace platform
