/*
 * Builds the texts of the error alert and offers a few small conversions. ErrorAlert maps the
 * error code to a list entry through ReasonIndex, reads the texts through ListText, joins them
 * into one message and returns what the message box gives back. The remaining functions share no
 * state: they write to the caller's buffer or swap bytes in place.
 */
#include "framework/ToolboxText.h"

#include "engine/runtime/CResFile.h"
#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "platform/msgbox.h"
#include "platform/text_copy.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Why a file could not be used, one text for each cause the engine reports.
// A full disk names only its cause; the others follow what went wrong.
constexpr int16_t kReasonList = 988;
constexpr int16_t kNeverFoundReason = 9;

// The result is the 1-based entry in list kReasonList; 0 means the code has no text of its own
// there.
int16_t ReasonIndex(int32_t code)
{
    switch (code) {
    case kRscDiskFull:
        return 1;
    case kRscAccessDenied:
        return 2;
    case kRscPathNotFound:
        return 3;
    case kRscFileNotFound:
        return 4;
    case kRscTooManyFiles:
        return 5;
    case kRscFileGeneric:
        return 6;
    case kRscNoMap:
        return 7;
    case kRscNoMemory:
        return 8;
    default:
        return 0;
    }
}

std::string ListText(int16_t list, int16_t index)
{
    if (list == 0 || !ResourceExists(kResTypeIST, list))
        return {};
    // Zeroed, so the text is an empty string if nothing gets written to it.
    char text[260] = {};
    GetIndexedString(text, sizeof text, list, index);
    return text;
}

} // namespace

int ErrorAlert(int32_t code, int16_t whatList, int16_t whatIndex, int16_t whereList,
               int16_t whereIndex, const std::string& file, bool neverFound)
{
    // The caller's own text is dropped here. The reason step below skips this code, because
    // ReasonIndex would give the same entry 1 and show it twice.
    if (code == kRscDiskFull) {
        whatList = kReasonList;
        whatIndex = 1;
    }
    std::string what = ListText(whatList, whatIndex);
    int16_t reason = ReasonIndex(code);
    // "Not there any more" would send the user looking for a file that
    // went; one the program looked for in vain was never there.
    if (code == kRscFileNotFound && neverFound)
        reason = kNeverFoundReason;
    if (reason && code != kRscDiskFull) {
        const std::string why = ListText(kReasonList, reason);
        if (!why.empty())
            what = what.empty() ? why : what + ".  " + why;
    }
    // With what "A", why "B" and file "C" the text is now "A.  B.  File: C"; the last full stop
    // comes with the message.
    if (!file.empty())
        what = (what.empty() ? std::string() : what + ".  ") + "File: " + file;
    // Twelve bytes just hold "-2147483648" and its terminator.
    char number[12];
    IntToString(code, number);
    const std::string message = std::string("Error: ") + number + ".  " +
                                " At: " + ListText(whereList, whereIndex) + ".  " + what + ".";
    const char* title = g_CoreApp ? g_CoreApp->GetTitle() : "";
    return platform::MessageBox(message, title ? title : "", platform::MB_ABORTRETRYIGNORE);
}

void IntToString(int32_t value, char* buffer)
{
    std::snprintf(buffer, 12, "%d", int(value));
}

void GetPrefsText(char* buffer, size_t size)
{
    char path[1024] = {};
    GetPrefsPath(path, sizeof path);
    platform::CopyBounded(buffer, size, path);
}

void SwapBytes8(void* bytes)
{
    auto* b = static_cast<uint8_t*>(bytes);
    std::reverse(b, b + 8);
}

void SwapBytes2(void* bytes)
{
    auto* b = static_cast<uint8_t*>(bytes);
    std::swap(b[0], b[1]);
}

// The shift is done in int and the cast drops the high bits: 0x1234 gives 0x12 | 0x123400, cut to
// 0x3412.
void SwapU16(uint16_t* value)
{
    *value = uint16_t(*value >> 8 | *value << 8);
}
