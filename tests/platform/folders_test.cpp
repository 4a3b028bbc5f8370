// Where the programs find their shipped data and where they keep the user's
// files: the base-folder variables, the desktop's user-dirs file, the
// installed and build layouts, and the one-time take-over of an old file.

#include "platform/files.h"
#include "platform/folders.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Sets (or, with nullopt, removes) environment variables for one scope.
class ScopedEnv
{
public:
    // Each old value is saved before its variable is changed, so the destructor can undo the whole
    // list. The names are kept as bare pointers and must outlive the object; the callers pass
    // string literals.
    ScopedEnv(std::vector<std::pair<const char*, std::optional<std::string>>> values)
    {
        for (auto& [name, value] : values) {
            // The text behind getenv's pointer may change with the next setenv or unsetenv, so it
            // is copied into a string at once.
            const char* old = std::getenv(name);
            m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    }
    // Restores in reverse order, so that a name listed twice ends with the value saved first, the
    // one from before the scope.
    ~ScopedEnv()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                setenv(it->first, it->second->c_str(), 1);
            else
                unsetenv(it->first);
        }
    }

private:
    // nullopt marks a variable that was not set at all. It is removed again on restore, which is
    // not the same as setting it to an empty string.
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

// The form in which most folder functions here answer: "/tmp/x" becomes "/tmp/x/". The path passed
// in must not end in a slash already, or the result would have two.
std::string Slash(const fs::path& p)
{
    return p.string() + "/";
}

TEST(UserFolders, FollowTheBaseVariablesAndIgnoreRelativeOnes)
{
    kvtest::TempDir dir;
    const fs::path home = dir / "home";
    fs::create_directories(home);
    // The first three values go into the environment, with nullopt for a variable that is not set.
    // The last three are the answers expected: data and cache end in a slash, config does not.
    struct Case
    {
        const char* name;
        std::optional<std::string> dataHome, configHome, cacheHome;
        std::string data, config, cache;
    };
    const std::string xdgData = (dir / "xd").string(), xdgConfig = (dir / "xc").string(),
                      xdgCache = (dir / "xk").string();
    const std::string homeData = Slash(home / ".local/share/KvRovar"),
                      homeConfig = (home / ".config/KvRovar").string(),
                      homeCache = Slash(home / ".cache/KvRovar");
    // Only the absolute paths of the first case are followed. Unset, relative and empty values
    // must all lead to the same three folders under HOME.
    for (const Case& c : {
             Case{"set", xdgData, xdgConfig, xdgCache, xdgData + "/KvRovar/",
                  xdgConfig + "/KvRovar", xdgCache + "/KvRovar/"},
             Case{"unset", std::nullopt, std::nullopt, std::nullopt, homeData, homeConfig,
                  homeCache},
             Case{"relative", std::string("rel/data"), std::string("rel/config"),
                  std::string("rel/cache"), homeData, homeConfig, homeCache},
             Case{"empty", std::string(), std::string(), std::string(), homeData, homeConfig,
                  homeCache},
         }) {
        // HOME is set as well, so the fallback lands in the temporary folder and not in the home
        // of whoever runs the test. The object lives for one pass, so no case sees the variables
        // of the one before.
        ScopedEnv env({{"HOME", home.string()},
                       {"XDG_DATA_HOME", c.dataHome},
                       {"XDG_CONFIG_HOME", c.configHome},
                       {"XDG_CACHE_HOME", c.cacheHome}});
        // The call has to come before the is_directory check below it, because asking for the
        // folder is what makes it.
        EXPECT_EQ(platform::UserDataFolder(), c.data) << c.name;
        EXPECT_TRUE(fs::is_directory(c.data)) << c.name << ": the data folder is made";
        EXPECT_EQ(platform::UserConfigFolder(), c.config) << c.name;
        EXPECT_EQ(platform::UserCacheFolder(), c.cache) << c.name;
        EXPECT_TRUE(fs::is_directory(c.cache)) << c.name << ": the cache folder is made";
    }
    // Looked up from the working directory, where following "rel/data" or "rel/cache" would have
    // left a folder behind.
    EXPECT_FALSE(fs::exists("rel")) << "a relative base variable was followed";
}

// A data folder that cannot be made is no folder, and why is told: the
// folder it would have been and the system's reason.
TEST(UserFolders, ADataFolderThatCannotBeMadeSaysWhichAndWhy)
{
    kvtest::TempDir dir;
    // Two kinds of obstacle: a file that already bears the folder's own name, and a file standing
    // where a parent folder would have to be.
    dir.write("taken/KvRovar", "a file");
    dir.write("plain", "a file");
    fs::create_directories(dir / "free");
    const struct
    {
        const char* name;
        fs::path base;
        // 0 means the folder can be made; otherwise this is the errno value expected.
        int error;
    } cases[] = {
        {"a file where the folder goes", dir / "taken", ENOTDIR},
        {"a file in place of its parent", dir / "plain" / "share", ENOTDIR},
        {"a place it can be made", dir / "free", 0},
    };
    for (const auto& c : cases) {
        ScopedEnv env({{"XDG_DATA_HOME", c.base.string()}});
        // Asked before UserDataFolder, so the reason has to be found without an earlier attempt on
        // this base.
        const platform::FolderFailure failure = platform::UserDataFolderFailure();
        EXPECT_EQ(failure.error, c.error) << c.name;
        // The two functions must agree: the folder is empty exactly when an error is reported.
        EXPECT_EQ(platform::UserDataFolder().empty(), c.error != 0) << c.name;
        if (c.error) {
            // The folder is named without a closing slash, unlike the answer of UserDataFolder.
            EXPECT_EQ(failure.folder, (c.base / "KvRovar").string()) << c.name;
        }
    }
    // The file in the way must survive the attempts with its content unchanged.
    EXPECT_EQ(kvtest::TempDir::read(dir / "taken" / "KvRovar"), "a file");
}

TEST(UserFolders, FileChoosersStartInThePicturesOrDocumentsFolderElseAtHome)
{
    kvtest::TempDir dir;
    const fs::path home = dir / "home";
    const fs::path config = dir / "config";
    // There is a "Documents" but no "Pictures" in this home. That is why, without a user-dirs
    // file, pictures fall back to the home folder itself while documents do not.
    fs::create_directories(home / "Bilder");
    fs::create_directories(home / "Documents");
    fs::create_directories(dir / "elsewhere");
    ScopedEnv env({{"HOME", home.string()}, {"XDG_CONFIG_HOME", config.string()}});

    // No user-dirs file: the usual names in the home folder, where they exist.
    EXPECT_EQ(platform::UserPicturesFolder(), Slash(home));
    EXPECT_EQ(platform::UserDocumentsFolder(), Slash(home / "Documents"));

    fs::create_directories(config);
    // The file appears after the first questions were answered, so the same functions must notice
    // it within one running process.
    std::FILE* f = std::fopen((config / "user-dirs.dirs").c_str(), "w");
    ASSERT_TRUE(f);
    // Covers both ways of writing a value, one starting with $HOME and one absolute, after a
    // comment line that has to be skipped.
    std::fprintf(f,
                 "# written by the desktop\n"
                 "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
                 "XDG_DOCUMENTS_DIR=\"%s\"\n",
                 (dir / "elsewhere").c_str());
    // Closing writes out the buffered text; before that the functions could find an empty file.
    std::fclose(f);
    EXPECT_EQ(platform::UserPicturesFolder(), Slash(home / "Bilder"));
    EXPECT_EQ(platform::UserDocumentsFolder(), Slash(dir / "elsewhere"));

    // A named folder that is not there: the usual one, else the home folder.
    fs::remove_all(home / "Bilder");
    fs::remove_all(dir / "elsewhere");
    // The user-dirs file still names both removed folders. Pictures has no usual folder to fall
    // back on and ends at home, while documents finds home/Documents.
    EXPECT_EQ(platform::UserPicturesFolder(), Slash(home));
    EXPECT_EQ(platform::UserDocumentsFolder(), Slash(home / "Documents"));
}

TEST(ProgramData, IsFoundFromTheProgramsOwnPlaceInBothLayouts)
{
    kvtest::TempDir dir;
    const fs::path installed = dir / "prefix";
    const fs::path build = dir / "build";
    const fs::path bare = dir / "bare";
    // The data lies beside bin, as share/kvrovar when installed and as data in a build. The bare
    // layout has neither.
    for (const fs::path& p : {installed / "bin", installed / "share/kvrovar", build / "bin",
                              build / "data", bare / "bin"})
        fs::create_directories(p);

    EXPECT_EQ(platform::ProgramDataFolder(Slash(installed / "bin")),
              Slash(installed / "share/kvrovar"));
    // The program's folder is accepted without its closing slash too, and the answer still carries
    // one.
    EXPECT_EQ(platform::ProgramDataFolder((installed / "bin").string()),
              Slash(installed / "share/kvrovar"));
    EXPECT_EQ(platform::ProgramDataFolder(Slash(build / "bin")), Slash(build / "data"));
    // Without a data folder, or without a program folder to start from, the answer is an empty
    // string and not a guess.
    EXPECT_EQ(platform::ProgramDataFolder(Slash(bare / "bin")), "");
    EXPECT_EQ(platform::ProgramDataFolder(""), "");

    // A file beside the program wins; the data folder's is found in any case.
    dir.write("prefix/share/kvrovar/Sound7.wav", "shared");
    // Stored in another case than it is asked for below. The path returned must have the spelling
    // on disk, or it would not open on a file system that tells case apart.
    dir.write("prefix/share/kvrovar/KVRovar.ini", "[Launcher]\n");
    dir.write("prefix/bin/Sound7.wav", "beside");
    EXPECT_EQ(platform::FindProgramFile(Slash(installed / "bin"), "Sound7.wav"),
              (installed / "bin/Sound7.wav").string());
    EXPECT_EQ(platform::FindProgramFile(Slash(installed / "bin"), "kvrovar.INI"),
              (installed / "share/kvrovar/KVRovar.ini").string());
    EXPECT_EQ(platform::FindProgramFile(Slash(installed / "bin"), "Sound10.wav"), "");
}

TEST(TakeOverFile, CopiesAnOldFileOnceAndNeverLosesEither)
{
    kvtest::TempDir dir;
    const fs::path former = dir / "program";
    // Two levels are missing here, so the take-over has to make the parent folder as well.
    const fs::path folder = dir / "user" / "kids";
    dir.write("program/Zudur.PRF", "old settings");
    dir.write("program/MOD4000.RSC", "old work");

    // The user's folder does not exist yet: it is made, the file copied.
    const std::string prefs = platform::TakeOverFile(folder.string(), "Zudur.PRF", former.string());
    EXPECT_EQ(prefs, (folder / "Zudur.PRF").string());
    EXPECT_EQ(kvtest::TempDir::read(prefs), "old settings");
    EXPECT_EQ(kvtest::TempDir::read(former / "Zudur.PRF"), "old settings") << "moved, not copied";

    // Once the user has the file, the old one is never read again.
    dir.write("program/Zudur.PRF", "changed in the old place");
    // The user's folder now ends in a slash, yet the path must equal the one given without it. The
    // changed old file would show up in the next check if it were copied again.
    EXPECT_EQ(platform::TakeOverFile(Slash(folder), "Zudur.PRF", former.string()), prefs);
    EXPECT_EQ(kvtest::TempDir::read(prefs), "old settings");

    // Names match in any case, in both folders.
    const std::string work = platform::TakeOverFile(Slash(folder), "Mod4000.rsc", Slash(former));
    EXPECT_EQ(kvtest::TempDir::read(work), "old work");
    // Comparing with the earlier path shows that another spelling leads to the copy already there
    // and not to a second file.
    EXPECT_EQ(platform::TakeOverFile(Slash(folder), "mod4000.RSC", Slash(former)), work);

    // Nothing to take over: the path is given, nothing is made.
    const std::string none = platform::TakeOverFile(Slash(folder), "Mod5000.rsc", Slash(former));
    EXPECT_EQ(none, (folder / "Mod5000.rsc").string());
    EXPECT_FALSE(fs::exists(none));
    // An empty former folder means there is no old place to look in, and the answer is the same
    // path.
    EXPECT_EQ(platform::TakeOverFile(Slash(folder), "Mod5000.rsc", ""), none);
    EXPECT_FALSE(fs::exists(none));
    // Neither folder exists here. The path is still given, but the user's folder is made only when
    // there is a file to put in it.
    EXPECT_EQ(platform::TakeOverFile(Slash(dir / "fresh"), "Zudur.PRF", Slash(dir / "nowhere")),
              (dir / "fresh" / "Zudur.PRF").string());
    EXPECT_FALSE(fs::exists(dir / "fresh")) << "a folder was made for nothing";

    // The same folder twice is no take-over.
    EXPECT_EQ(platform::TakeOverFile(Slash(former), "Zudur.PRF", Slash(former)),
              (former / "Zudur.PRF").string());
    // The text is the one written further up, so the file was not emptied or altered by being
    // copied onto itself.
    EXPECT_EQ(kvtest::TempDir::read(former / "Zudur.PRF"), "changed in the old place");
}

// Refused are the empty path, anything starting with a drive letter and colon in either case, and
// anything starting with a backslash. A backslash further on, as in the last case, is allowed, and
// so are relative paths.
TEST(UsablePath, WindowsPathsAreNoPathsHere)
{
    struct Case
    {
        const char* path;
        bool usable;
    };
    for (const Case& c : {Case{"", false}, Case{"C:", false}, Case{"c:\\Data\\", false},
                          Case{"D:/kvrovar", false}, Case{"\\Data\\", false},
                          Case{"\\\\server\\share", false}, Case{"/srv/kvrovar/data", true},
                          Case{"/", true}, Case{"data", true}, Case{"Zudur\\", true}})
        EXPECT_EQ(platform::IsUsablePath(c.path), c.usable) << '"' << c.path << '"';
}

} // namespace
