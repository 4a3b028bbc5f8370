#pragma once

#include <cstdint>

// 1 when a typed character may enter a filtering edit control: the ASCII letters
// and digits, and the characters _ - + . , space ! ) ( # & = < > ? ' and
// Backspace (so Backspace still erases). Everything else gives 0, including
// every code from 128 on.
int32_t IsAllowedChar(uint32_t code);
