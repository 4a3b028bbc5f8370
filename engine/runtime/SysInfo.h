#pragma once

#include <cstdint>

// The platform's version word. This system answers as Windows NT 4.0, so the
// paths for Win32s and Windows 95 never run.
class CSysInfo
{
public:
    // NT 4.0, build 1381: bit 31 clear, major 4 in the low byte.
    static constexpr uint32_t kVersion = (1381u << 16) | 0x0004u;

    explicit CSysInfo(uint32_t version = kVersion) : m_version(version) {}

    bool IsWindowsNT() const { return (m_version & 0x80000000u) == 0; }
    bool IsWin32s() const { return !IsWindowsNT() && MajorVersion() < 4; }
    bool IsWindows95() const { return !IsWindowsNT() && MajorVersion() >= 4; }
    bool IsWindowsNT4() const { return IsWindowsNT() && MajorVersion() >= 4; }
    uint16_t GetPlatformWord() const { return static_cast<uint16_t>(m_version >> 16); }
    uint16_t GetVersionWord() const { return static_cast<uint16_t>(m_version); }

private:
    unsigned MajorVersion() const { return m_version & 0xFFu; }

    uint32_t m_version;
};
