#include "engine/media/FileRetry.h"

#include "engine/media/MediaHost.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

#include <sys/types.h>

bool g_CDPromptEnabled = true;
bool g_CDPromptCancelled = false;

namespace {

constexpr unsigned kInsertCDString = 40000;

} // namespace

int PromptForCD()
{
    if (!g_CDPromptEnabled || g_CDPromptCancelled)
        return 1;

    CMediaHost& host = GetMediaHost();
    const bool wasRedrawOff = host.IsRedrawOff();
    host.SetRedrawOff(true);
    host.ShowCursor();
    const int answer =
        platform::MessageBox(platform::ProgramString(kInsertCDString), host.GetTitle(),
                             platform::MB_OKCANCEL | platform::MB_ICONSTOP);
    host.HideCursor();

    // Anything but OK (Cancel, or a box that could not be shown) stops: an
    // answer we do not understand must not keep the retry loop spinning.
    if (answer != platform::IDOK) {
        g_CDPromptCancelled = true;
        host.ExitProgram();
        host.SetRedrawOff(wasRedrawOff);
        return 1;
    }
    host.SetRedrawOff(wasRedrawOff);
    host.InvalidateScreen();
    return 0;
}

int CheckAppCD()
{
    CMediaHost& host = GetMediaHost();
    if (!host.IsWindows95())
        return 1;
    std::string root = "d:\\";
    const std::string path = host.GetResourcePath();
    if (!path.empty())
        root[0] = path[0];
    for (;;) {
        if (host.CanReadDrive(root))
            return 1;
        if (PromptForCD() != 0)
            return 0;
    }
}

FILE* FileOpenRetry(const std::string& name, const char* mode)
{
    if (!CheckAppCD())
        return nullptr;
    const std::string native = platform::NativePath(name);
    for (;;) {
        if (FILE* f = std::fopen(native.c_str(), mode))
            return f;
        if (PromptForCD() != 0)
            return nullptr;
    }
}

int FileCloseRetry(FILE* stream)
{
    if (!stream)
        return EOF;
    // The CD check may prompt, but the stream is closed whatever it says: a
    // read-only stream needs no drive to be closed, and leaving it open would
    // leak it. fclose is never repeated: after it returns, even with an
    // error, the stream is gone and a second call would touch freed memory.
    CheckAppCD();
    return std::fclose(stream);
}

int SeekWithRetry(FILE* stream, int64_t offset, int origin)
{
    for (;;) {
        if (::fseeko(stream, static_cast<off_t>(offset), origin) == 0)
            return 0;
        if (PromptForCD() != 0)
            return -1;
    }
}

int FileSizeRetry(FILE* stream, int64_t& position)
{
    for (;;) {
        const off_t pos = ::ftello(stream);
        if (pos >= 0) {
            position = pos;
            return 0;
        }
        if (PromptForCD() != 0)
            return -1;
    }
}

size_t ReadWithRetry(void* buffer, size_t size, size_t count, FILE* stream)
{
    // A failed fread leaves the stream after whatever it managed to read, so
    // each retry starts again from where the first attempt started; otherwise
    // a retry would fill the buffer with the bytes that follow.
    const off_t start = ::ftello(stream);
    for (;;) {
        const size_t got = std::fread(buffer, size, count, stream);
        if (got == count)
            return got;
        if (start < 0 || PromptForCD() != 0)
            return got;
        std::clearerr(stream);
        if (::fseeko(stream, start, SEEK_SET) != 0)
            return got;
    }
}
