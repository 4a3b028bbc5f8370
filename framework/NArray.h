#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <type_traits>

// A growable array of small elements in one heap block that grows and shrinks
// in steps of grow-by elements.
//
// Elements are moved with plain copies, so they must be trivially copyable; that
// also lets every change either finish or, when an allocation fails, leave the
// array exactly as it was (std::bad_alloc reaches the caller).
template <class T> class NArray
{
    static_assert(std::is_trivially_copyable_v<T>, "NArray moves its elements by copying bytes");

public:
    // Most blocks one array may hold; the block count is a 16-bit field.
    static constexpr int32_t kMaxBlocks = INT16_MAX;

    // An initial count of 1 or more allocates enough blocks for it; those
    // elements start zeroed (null for pointers). A grow-by below 1 or a negative
    // count is refused with std::invalid_argument.
    NArray(int32_t initialCount, int16_t growBy) : m_growBy(growBy)
    {
        if (growBy < 1)
            throw std::invalid_argument("NArray grow-by must be at least 1");
        if (initialCount < 0)
            throw std::invalid_argument("NArray initial count must not be negative");
        if (initialCount >= 1) {
            Reallocate((initialCount - 1) / growBy + 1);
            m_count = initialCount;
        }
    }

    // Runs this class's RemoveAll; a derived class that overrides it calls its own
    // from its destructor.
    virtual ~NArray() { NArray::RemoveAll(); }

    NArray(const NArray&) = delete;
    NArray& operator=(const NArray&) = delete;

    int32_t GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count < 1; }
    int16_t GetGrowBy() const { return m_growBy; }
    int16_t GetBlocks() const { return m_blocks; }
    int32_t GetCapacity() const { return int32_t(m_blocks) * m_growBy; }

    // An index outside 0 .. count - 1 is refused with std::out_of_range.
    T& GetAt(int32_t index)
    {
        CheckIndex(index);
        return m_buffer[index];
    }

    const T& GetAt(int32_t index) const
    {
        CheckIndex(index);
        return m_buffer[index];
    }

    // Opens a zeroed place for one element and returns its index: a negative
    // index inserts at 0, an index at or past the end appends.
    int32_t InsertAt(int32_t index)
    {
        if (m_count >= GetCapacity()) {
            if (m_blocks >= kMaxBlocks)
                throw std::length_error("NArray is full");
            Reallocate(m_blocks + 1);
        }
        if (index < m_count) {
            if (index < 0)
                index = 0;
            std::copy_backward(m_buffer + index, m_buffer + m_count, m_buffer + m_count + 1);
        } else {
            index = m_count;
        }
        m_buffer[index] = T{};
        ++m_count;
        return index;
    }

    void Insert(int32_t index, const T& element)
    {
        const T copy = element; // the element may live in this array
        const int32_t at = InsertAt(index);
        m_buffer[at] = copy;
    }

    // Removes one element; with shrink set, gives back the last block once the
    // remaining elements fit without it. An index outside the array is refused
    // with std::out_of_range. Giving a block back is only an economy: when the
    // smaller block cannot be had the larger one is kept.
    virtual void RemoveAt(int32_t index, int16_t shrink)
    {
        CheckIndex(index);
        std::copy(m_buffer + index + 1, m_buffer + m_count, m_buffer + index);
        --m_count;
        if (shrink && m_count <= (int32_t(m_blocks) - 1) * m_growBy) {
            try {
                Reallocate(m_blocks - 1);
            } catch (const std::bad_alloc&) {
            }
        }
    }

    virtual void RemoveAll()
    {
        delete[] m_buffer;
        m_buffer = nullptr;
        m_count = 0;
        m_blocks = 0;
    }

private:
    void CheckIndex(int32_t index) const
    {
        if (index < 0 || index >= m_count)
            throw std::out_of_range("NArray index out of range");
    }

    void Reallocate(int32_t blocks)
    {
        if (blocks > kMaxBlocks)
            throw std::length_error("NArray is full");
        T* buffer = nullptr;
        if (blocks > 0) {
            buffer = new T[std::size_t(blocks) * std::size_t(m_growBy)]();
            std::copy(m_buffer, m_buffer + m_count, buffer);
        }
        delete[] m_buffer;
        m_buffer = buffer;
        m_blocks = static_cast<int16_t>(blocks);
    }

    int32_t m_count = 0;
    int16_t m_growBy;
    int16_t m_blocks = 0;
    T* m_buffer = nullptr;
};
