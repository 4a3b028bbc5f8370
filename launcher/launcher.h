#pragma once

// The launcher's logic: it reads the "Launcher" section of the INI file beside
// the program, entry by entry, and starts the programs it lists one after
// another, waiting as each entry asks. Everything outside the process is
// reached through the interfaces below, so the logic runs the same against the
// real system and against the fakes of the tests.

#include "platform/clock.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

// A started program. Dropping it neither ends nor waits for the program.
class Process
{
public:
    virtual ~Process() = default;
    virtual bool HasExited() = 0; // never blocks
    virtual void Wait() = 0;      // blocks until the program has ended
};

class ProcessStarter
{
public:
    virtual ~ProcessStarter() = default;
    // Starts `program` with no arguments in the folder `workdir`. On failure
    // returns null with the reason in `error`.
    virtual std::unique_ptr<Process> Start(const std::string& program, const std::string& workdir,
                                           std::string& error) = 0;
};

class WindowTitles
{
public:
    virtual ~WindowTitles() = default;
    // False when no window system can be reached.
    virtual bool Available() = 0;
    // The titles of all top-level windows, hidden ones included.
    virtual std::vector<std::string> List() = 0;
};

class TempFolder
{
public:
    virtual ~TempFolder() = default;
    // The entries of the system's temporary folder, "." and ".." not counted.
    virtual size_t CountEntries() = 0;
};

// The INI texts the launcher reads.
inline constexpr std::string_view kSection = "Launcher";
inline constexpr std::string_view kAppKey = "App";
inline constexpr std::string_view kSrcDir = "<SRCDIR>";
inline constexpr std::string_view kTargetDir = "<TARGETDIR>";
inline constexpr std::string_view kWaitMessageKey = "WaitMessage";
inline constexpr std::string_view kWaitWinTitleKey = "WaitWinTitle";
inline constexpr std::string_view kWaitTimeMaxKey = "WaitTimeMax";
inline constexpr std::string_view kSearchDirKey = "SearchDir";
// Known as a placeholder, but never replaced.
inline constexpr std::string_view kSmapiDir = "<SMAPIDIR>";

// Values are meant for buffers of this many characters, the NUL included.
inline constexpr size_t kValueBuffer = 260;
inline constexpr int kDefaultWaitSeconds = 15;
inline constexpr int kMaxWaitSeconds = 86400;
inline constexpr uint32_t kLastProgramWaitMs = 2000;
inline constexpr uint32_t kPollMs = 1000;
inline constexpr int kSettledPolls = 5;
inline constexpr int kTitleAppearPolls = 11;

// Replaces "<SRCDIR>" and "<TARGETDIR>" by `folder` in one pass from left to
// right: text that came in with a replacement is never looked at again.
std::string ExpandPlaceholders(std::string_view text, std::string_view folder);

// Turns an INI path (backslashes, doubled separators, a drive letter) into a
// path of this system. A relative path is taken from `base`, the launcher's
// folder, whatever the current folder is.
std::string ResolvePath(std::string_view path, std::string_view base);

// The folder of the running program, with a trailing slash.
std::string OwnFolder();

class Launcher
{
public:
    // `folder` is the launcher's own folder (with or without a trailing
    // slash); the INI file is `iniName` inside it, or in the data folder an
    // installed launcher shares with the programs. Messages for the user go to
    // `log`, one line each.
    Launcher(std::string folder, std::string iniName, ProcessStarter& starter, WindowTitles& titles,
             TempFolder& temp, platform::Clock& clock, std::ostream& log);

    // Runs the whole list. Returns 0 when every listed program was started,
    // 1 when the INI file is missing or any entry could not be run.
    int Run();

    const std::string& IniPath() const { return m_iniPath; }

private:
    struct Value
    {
        std::optional<std::string> text; // nullopt: the key is missing
        bool tooLong = false;
    };

    Value Read(std::string_view key, int index);
    bool RunEntry(int index, const std::string& app);
    void WaitForTempFiles(int index);
    void WaitForProcess(Process& process, int index);
    bool WaitForWindowTitle(int index);
    bool TitleShown(const std::string& text);
    void Report(std::string_view key, int index, const std::string& what);

    std::string m_folder; // with a trailing slash
    std::string m_iniName;
    std::string m_iniPath;
    ProcessStarter& m_starter;
    WindowTitles& m_titles;
    TempFolder& m_temp;
    platform::Clock& m_clock;
    std::ostream& m_log;
};

// The system's temporary folder ($TMPDIR, else /tmp), read without changing the
// current folder.
class SystemTempFolder final : public TempFolder
{
public:
    size_t CountEntries() override;
};

} // namespace launcher
