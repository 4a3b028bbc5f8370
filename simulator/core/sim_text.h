#pragma once

#include <cstdint>
#include <string>

namespace nidora {

// A number as the list and the labels show it: a blank stands where a minus
// sign would be, so " 3" and "-1".
std::string SignedNumber(long value);

// The command part of a list line: "Ch. 2   ON    50 ms".
std::string FormatCommand(int channel, int state, int delay);

// A whole list line: the 1-based row number, ". " and the command.
std::string FormatListLine(int row, int channel, int state, int delay);

// "Sound7.wav" for 7: the file the box plays, looked for beside the program.
std::string SoundFileName(int number);

} // namespace nidora
