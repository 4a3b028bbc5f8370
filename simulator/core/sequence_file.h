#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace nidora {

constexpr int kProgramRows = 81;
constexpr int kMaxCommands = 64;
constexpr int kMaxDelay = 32767;

struct ProgramRow
{
    int16_t channel = 0; // 1 to 4; 0 = empty row
    int16_t state = 0;   // -1 on, 0 off
    int16_t delay = 0;   // ticks of 10 ms to the next command

    bool operator==(const ProgramRow&) const = default;
};

// What a ".nid" file carries: the count and position lines and all 81 rows.
struct Program
{
    int16_t count = 0;
    int16_t position = 0;
    std::array<ProgramRow, kProgramRows> rows{};

    bool operator==(const Program&) const = default;
};

// The file text: "count,position" and 81 lines "channel,state,delay", CR LF.
std::string FormatSequence(const Program& program);

// Reads a whole file's text. On failure returns false, sets error to a
// sentence for the user and leaves out untouched.
bool ParseSequence(std::string_view text, Program& out, std::string& error);

bool ReadSequenceFile(const std::string& path, Program& out, std::string& error);

// Writes beside the target and renames over it, so a failure leaves the old
// file as it was.
bool WriteSequenceFile(const std::string& path, const Program& program, std::string& error);

} // namespace nidora
