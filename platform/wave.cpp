/*
 * Moves bytes between a device's stream and the callers' blocks, oldest first, and posts a message
 * for each finished block. The offset into the front block lives on between calls, so one block
 * can span several calls and one call several blocks.
 */
#include "platform/wave.h"

#include "platform/services.h"

#include <algorithm>
#include <cstring>

namespace platform {

WaveService* GetWaveService()
{
    return GetServices().wave;
}

void WaveBlockQueue::Add(WaveBlock* block)
{
    if (!block)
        return;
    block->done = false;
    block->recorded = 0;
    m_blocks.push_back(block);
}

bool WaveBlockQueue::Empty() const
{
    return m_blocks.empty();
}

// Needs a non-empty queue. The block is marked done before the post, so the receiver finds it
// complete; with no event queue the mark is the only sign.
void WaveBlockQueue::Finish()
{
    WaveBlock* block = m_blocks.front();
    m_blocks.pop_front();
    block->done = true;
    m_offset = 0;
    if (EventQueue* queue = GetEventQueue())
        queue->Post(m_window, m_message, 0, reinterpret_cast<intptr_t>(block));
}

void WaveBlockQueue::Fill(const uint8_t* bytes, size_t size)
{
    while (size > 0 && !m_blocks.empty()) {
        WaveBlock* block = m_blocks.front();
        // With 100 bytes given and 60 free in the front block, 60 go there and 40 into the next.
        const size_t n = std::min<size_t>(size, block->length - m_offset);
        std::memcpy(block->data + m_offset, bytes, n);
        m_offset += uint32_t(n);
        block->recorded = m_offset;
        bytes += n;
        size -= n;
        if (m_offset >= block->length)
            Finish();
    }
}

size_t WaveBlockQueue::Drain(uint8_t* out, size_t size)
{
    size_t given = 0;
    while (given < size && !m_blocks.empty()) {
        WaveBlock* block = m_blocks.front();
        const size_t n = std::min<size_t>(size - given, block->length - m_offset);
        std::memcpy(out + given, block->data + m_offset, n);
        m_offset += uint32_t(n);
        given += n;
        if (m_offset >= block->length)
            Finish();
    }
    return given;
}

void WaveBlockQueue::FinishFront()
{
    if (!m_blocks.empty())
        Finish();
}

void WaveBlockQueue::FinishAll()
{
    while (!m_blocks.empty())
        Finish();
}

} // namespace platform
