/*
 * Runs the programs an INI file lists as App0, App1 and so on, in order. Run reads each entry and
 * hands it to RunEntry, which makes a path of it, waits for the temporary folder if asked, starts
 * the program, then waits for the process and last for a window title. Values are read from the
 * file when needed and not kept. An entry that fails is reported and the list goes on, but the
 * exit status becomes 1. The starter, titles, folder counter, clock and log are held by reference
 * and must outlive the Launcher.
 */
#include "launcher/launcher.h"

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/profile.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <dirent.h>
#include <filesystem>
#include <unistd.h>

namespace launcher {

namespace {

std::string KeyName(std::string_view key, int index)
{
    return std::string(key) + std::to_string(index);
}

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

std::string ExpandPlaceholders(std::string_view text, std::string_view folder)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        std::string_view rest = text.substr(i);
        // The match is exact, case included. With the folder "/opt/x/", "<SRCDIR>bin" becomes
        // "/opt/x/bin"; the folder's own trailing slash is the separator.
        if (rest.starts_with(kSrcDir)) {
            out += folder;
            i += kSrcDir.size();
        } else if (rest.starts_with(kTargetDir)) {
            out += folder;
            i += kTargetDir.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string ResolvePath(std::string_view path, std::string_view base)
{
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    // "C:/Games/a.exe" becomes "/Games/a.exe", while "C:a.exe" becomes "a.exe" and is then taken
    // from base. The cast is needed because isalpha is undefined for negative char values.
    if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0])))
        p.erase(0, 2);
    if (p.empty() || p[0] != '/')
        p = platform::JoinPath(base, p);
    // NativePath also folds doubled separators and finds names in any case.
    return platform::NativePath(p);
}

std::string OwnFolder()
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without a readable link the current folder stands in for the program's own.
    if (ec || exe.empty())
        return WithSlash(std::filesystem::current_path(ec).string());
    return WithSlash(exe.parent_path().string());
}

size_t SystemTempFolder::CountEntries()
{
    DIR* d = ::opendir(platform::TempDirectory().c_str());
    if (!d)
        return 0;
    size_t n = 0;
    while (dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        if (name != "." && name != "..")
            ++n;
    }
    ::closedir(d);
    return n;
}

Launcher::Launcher(std::string folder, std::string iniName, ProcessStarter& starter,
                   WindowTitles& titles, TempFolder& temp, platform::Clock& clock,
                   std::ostream& log)
    : m_folder(WithSlash(std::move(folder))), m_iniName(std::move(iniName)),
      m_iniPath(platform::FindProgramFile(m_folder, m_iniName)), m_starter(starter),
      m_titles(titles), m_temp(temp), m_clock(clock), m_log(log)
{
    // Named beside the launcher when it is nowhere, for the message.
    if (m_iniPath.empty())
        m_iniPath = platform::JoinPath(m_folder, m_iniName);
}

void Launcher::Report(std::string_view key, int index, const std::string& what)
{
    m_log << "launcher: " << m_iniName;
    if (!key.empty())
        m_log << " " << KeyName(key, index);
    m_log << ": " << what << std::endl;
}

Launcher::Value Launcher::Read(std::string_view key, int index)
{
    // Read afresh every time: a program started earlier may have changed the file.
    Value v;
    v.text = platform::ReadProfileValue(m_iniPath, kSection, KeyName(key, index));
    // The limit counts the NUL: 259 characters still fit, 260 are too long.
    v.tooLong = v.text && v.text->size() >= kValueBuffer;
    return v;
}

int Launcher::Run()
{
    if (!platform::FileExists(m_iniPath)) {
        Report({}, 0, "cannot find " + platform::NativePath(m_iniPath));
        return 1;
    }
    bool ok = true;
    // Stopping short of INT_MAX keeps index + 1 in WaitForProcess from overflowing.
    for (int i = 0; i < INT_MAX; ++i) {
        Value app = Read(kAppKey, i);
        // The first missing or empty entry ends the list: with App0, App1 and App3 present, App3
        // is not reached.
        if (!app.text || app.text->empty()) {
            // Nothing to start is a set-up that went wrong, not a run that worked.
            if (i == 0) {
                Report({}, 0,
                       "lists no programs (no " + KeyName(kAppKey, 0) + " in [" +
                           std::string(kSection) + "])");
                return 1;
            }
            break;
        }
        if (app.tooLong) {
            Report(kAppKey, i,
                   "longer than " + std::to_string(kValueBuffer - 1) +
                       " characters; entry skipped");
            ok = false;
            continue;
        }
        if (!RunEntry(i, *app.text))
            ok = false;
    }
    return ok ? 0 : 1;
}

bool Launcher::RunEntry(int index, const std::string& app)
{
    std::string program = ResolvePath(ExpandPlaceholders(app, m_folder), m_folder);
    size_t slash = program.rfind('/');
    // For a program directly under the root, such as "/a", the part before the slash would be
    // empty, so "/" is given instead.
    std::string programFolder = slash == 0 ? "/" : program.substr(0, slash);

    // The temporary-folder wait comes first, whether or not the program is there.
    WaitForTempFiles(index);

    if (!platform::FileExists(program)) {
        Report(kAppKey, index, "no program at " + program);
        return false;
    }

    // A missing or empty SearchDir leaves the program in its own folder.
    Value dir = Read(kSearchDirKey, index);
    if (dir.tooLong) {
        Report(kSearchDirKey, index,
               "longer than " + std::to_string(kValueBuffer - 1) + " characters; entry skipped");
        return false;
    }
    std::string workdir = programFolder;
    // A relative SearchDir is taken from the program's folder, not from the launcher's.
    if (dir.text && !dir.text->empty())
        workdir = ResolvePath(ExpandPlaceholders(*dir.text, m_folder), programFolder);

    std::string error;
    std::unique_ptr<Process> process = m_starter.Start(program, workdir, error);
    if (!process) {
        Report(kAppKey, index, "cannot start " + program + ": " + error);
        return false;
    }
    WaitForProcess(*process, index);
    process.reset(); // the program goes on running on its own
    return WaitForWindowTitle(index);
}

void Launcher::WaitForTempFiles(int index)
{
    Value message = Read(kWaitMessageKey, index);
    if (!message.text || message.text->empty())
        return;
    // Clamped before the multiplication, so no limit can overflow into a short one.
    int seconds = platform::ReadProfileInt(m_iniPath, kSection, KeyName(kWaitTimeMaxKey, index),
                                           kDefaultWaitSeconds);
    uint32_t limit = static_cast<uint32_t>(std::clamp(seconds, 0, kMaxWaitSeconds)) * 1000u;

    uint32_t start = m_clock.Milliseconds();
    size_t startCount = m_temp.CountEntries();
    size_t previous = m_temp.CountEntries();
    int steady = 0;
    for (;;) {
        m_clock.Sleep(kPollMs);
        size_t count = m_temp.CountEntries();
        // Only counts below the starting one can settle. From 10 entries, looks of 8, 8, 8, 8, 8,
        // 8 give steady 0, 1, 2, 3, 4, 5, so the wait ends at the sixth look. If the count never
        // drops, the time limit ends it.
        if (count < startCount)
            steady = count == previous ? steady + 1 : 0;
        previous = count;
        // Unsigned subtraction keeps the elapsed time right across a wrap of the clock.
        if (steady >= kSettledPolls || m_clock.Milliseconds() - start >= limit)
            return;
    }
}

void Launcher::WaitForProcess(Process& process, int index)
{
    // A program with another entry after it must end before that entry is run. The last one is
    // watched for kLastProgramWaitMs at most, so the launcher does not stay for as long as it
    // runs.
    Value next = Read(kAppKey, index + 1);
    if (next.text && !next.text->empty()) {
        process.Wait();
        return;
    }
    uint32_t start = m_clock.Milliseconds();
    while (!process.HasExited()) {
        uint32_t elapsed = m_clock.Milliseconds() - start;
        if (elapsed >= kLastProgramWaitMs)
            return;
        // The last sleep is cut to the time left: after 1980 ms it is 20 ms, not 50.
        m_clock.Sleep(std::min<uint32_t>(50, kLastProgramWaitMs - elapsed));
    }
}

bool Launcher::TitleShown(const std::string& text)
{
    // The wanted text may stand anywhere in a title, but only the first 259 bytes are searched, as
    // many as a value may have.
    for (const std::string& title : m_titles.List())
        if (std::string_view(title).substr(0, kValueBuffer - 1).find(text) !=
            std::string_view::npos)
            return true;
    return false;
}

bool Launcher::WaitForWindowTitle(int index)
{
    Value title = Read(kWaitWinTitleKey, index);
    if (!title.text || title.text->empty())
        return true;
    if (title.tooLong) {
        Report(kWaitWinTitleKey, index,
               "longer than " + std::to_string(kValueBuffer - 1) + " characters; not waited for");
        return false;
    }
    if (!m_titles.Available()) {
        // The program has been started by now, so a missing display is reported but does not count
        // as a failed entry.
        Report(kWaitWinTitleKey, index,
               "no X display; not waiting for a window titled \"" + *title.text + "\"");
        return true;
    }
    // Gives the window up to 11 looks, one second apart, to appear.
    for (int i = 0; i < kTitleAppearPolls; ++i) {
        m_clock.Sleep(kPollMs);
        if (TitleShown(*title.text))
            break;
    }
    // Runs also when the window never came, and then ends after one look.
    do
        m_clock.Sleep(kPollMs);
    while (TitleShown(*title.text));
    // A window that never appeared is no failure either.
    return true;
}

} // namespace launcher
