/*
 * Simulates wave input and output by turning milliseconds into byte counts. Callers queue blocks
 * on a device, and NullWaveService::Advance moves both kinds: a started input fills its blocks
 * from the service's signal, an output drains its blocks into the service's played bytes. The
 * caller owns the device, while the service keeps a bare pointer that the device's destructor
 * clears, so a kind can be opened again only after the old device is destroyed.
 */
#include "platform/null/null_wave.h"

namespace platform {

namespace {

bool Supported(const WaveFormat& format)
{
    return format.rate > 0 && (format.channels == 1 || format.channels == 2) &&
           (format.bits == 8 || format.bits == 16);
}

// Widened to 64 bits before multiplying, so long steps don't overflow. The division rounds down:
// 11025 Hz 8-bit mono gives 11 bytes for 1 ms, so a hundred such steps make 1100 bytes where one
// step of 100 ms makes 1102.
uint64_t BytesIn(const WaveFormat& format, uint32_t ms)
{
    return uint64_t(format.rate) * format.channels * (format.bits / 8) * ms / 1000;
}

} // namespace

class NullWaveIn final : public WaveIn
{
public:
    NullWaveIn(NullWaveService& service, const WaveFormat& format, WindowId window)
        : m_service(service), m_format(format), m_queue(window, MM_WIM_DATA)
    {
    }
    ~NullWaveIn() override { m_service.m_in = nullptr; }

    WaveResult AddBuffer(WaveBlock* block) override
    {
        if (!block || !block->data)
            return WaveResult::InvalidHandle;
        m_queue.Add(block);
        return WaveResult::Ok;
    }
    WaveResult Start() override
    {
        m_started = true;
        return WaveResult::Ok;
    }
    WaveResult Stop() override
    {
        // Finishes the front block alone; later ones stay queued for another Start or for Reset.
        // An input that isn't running keeps them all.
        if (m_started)
            m_queue.FinishFront();
        m_started = false;
        return WaveResult::Ok;
    }
    WaveResult Reset() override
    {
        m_started = false;
        m_queue.FinishAll();
        return WaveResult::Ok;
    }
    WaveResult Close() override
    {
        // Queued blocks refuse the close, so Reset comes first.
        return m_queue.Empty() ? WaveResult::Ok : WaveResult::StillPlaying;
    }
    void Advance(uint32_t ms)
    {
        if (!m_started)
            return;
        std::vector<uint8_t> heard(BytesIn(m_format, ms));
        // The counter belongs to the service, so a later device carries on in the signal where
        // this one stopped. It moves on even when no block is waiting for the bytes.
        for (uint8_t& b : heard)
            b = m_service.signal ? m_service.signal(m_service.m_heard++) : 0x80;
        m_queue.Fill(heard.data(), heard.size());
    }

private:
    NullWaveService& m_service;
    WaveFormat m_format;
    WaveBlockQueue m_queue;
    bool m_started = false;
};

class NullWaveOut final : public WaveOut
{
public:
    NullWaveOut(NullWaveService& service, const WaveFormat& format, WindowId window)
        : m_service(service), m_format(format), m_queue(window, MM_WOM_DONE)
    {
    }
    ~NullWaveOut() override { m_service.m_out = nullptr; }

    WaveResult Write(WaveBlock* block) override
    {
        if (!block || !block->data)
            return WaveResult::InvalidHandle;
        m_queue.Add(block);
        return WaveResult::Ok;
    }
    WaveResult Reset() override
    {
        m_queue.FinishAll();
        return WaveResult::Ok;
    }
    WaveResult Close() override
    {
        return m_queue.Empty() ? WaveResult::Ok : WaveResult::StillPlaying;
    }
    void Advance(uint32_t ms)
    {
        std::vector<uint8_t> out(BytesIn(m_format, ms));
        // Cuts the record to what the queue really had; a dry queue adds nothing, not even
        // silence.
        out.resize(m_queue.Drain(out.data(), out.size()));
        m_service.played.insert(m_service.played.end(), out.begin(), out.end());
    }

private:
    NullWaveService& m_service;
    WaveFormat m_format;
    WaveBlockQueue m_queue;
};

NullWaveService::NullWaveService() = default;

NullWaveService::~NullWaveService() = default;

std::unique_ptr<WaveIn> NullWaveService::OpenIn(const WaveFormat& format, WindowId window,
                                                WaveResult& result)
{
    // A device already open is reported before a bad format, and inResult counts only when both
    // checks pass.
    result = m_in ? WaveResult::Allocated : !Supported(format) ? WaveResult::BadFormat : inResult;
    if (result != WaveResult::Ok)
        return nullptr;
    auto device = std::make_unique<NullWaveIn>(*this, format, window);
    m_in = device.get();
    return device;
}

std::unique_ptr<WaveOut> NullWaveService::OpenOut(const WaveFormat& format, WindowId window,
                                                  WaveResult& result)
{
    result = m_out ? WaveResult::Allocated : !Supported(format) ? WaveResult::BadFormat : outResult;
    if (result != WaveResult::Ok)
        return nullptr;
    auto device = std::make_unique<NullWaveOut>(*this, format, window);
    m_out = device.get();
    return device;
}

void NullWaveService::Advance(uint32_t ms)
{
    // Input moves before output, each by the whole step.
    if (m_in)
        m_in->Advance(ms);
    if (m_out)
        m_out->Advance(ms);
}

} // namespace platform
