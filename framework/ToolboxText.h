#pragma once

// Small services of the toolbox: the numbered error alert, decimal text, the
// preferences folder, and byte swaps for big-endian data.

#include <cstddef>
#include <cstdint>
#include <string>

// "Error: <code>.   At: <where>.  <what>." in a box with Abort, Retry and
// Ignore; the pressed button's id (3, 4 or 5). The texts are entries of
// 'IST' lists; a list id of 0 or a missing list leaves its text empty. Code
// 13 (a full disk) always names string 1 of list 988 as what went wrong; the
// other file causes add their own text of that list after the what. A file
// given is named last ("File: <path>."); with `neverFound`, code 2 says the
// file was not found rather than that it is gone.
int ErrorAlert(int32_t code, int16_t whatList, int16_t whatIndex, int16_t whereList,
               int16_t whereIndex, const std::string& file = {}, bool neverFound = false);
// Decimal, with a leading minus sign for negative values; the buffer holds
// at least 12 bytes.
void IntToString(int32_t value, char* buffer);
// The preferences folder, cut to the buffer.
void GetPrefsText(char* buffer, size_t size);

void SwapBytes8(void* bytes);
void SwapBytes2(void* bytes);
void SwapU16(uint16_t* value);
