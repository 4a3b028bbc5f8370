/*
 * Runs the test program with the user's config, data and cache folders replaced by temporary ones,
 * which are removed once the tests have returned.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    // Tests never need a display, a sound card or the user's own settings.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The last argument 0 keeps a value the caller has already set; the folders below are forced
    // with 1.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::vector<std::string> made;
    for (const char* kind : {"config", "data", "cache"}) {
        // The process id in the name keeps test programs running at the same time apart.
        std::string folder = (std::filesystem::temp_directory_path() /
                              ("kv-test-" + std::string(kind) + "-" + std::to_string(getpid())))
                                 .string();
        std::filesystem::create_directories(folder);
        made.push_back(folder);
    }
    // The indexes follow the order of the kinds in the loop above.
    setenv("XDG_CONFIG_HOME", made[0].c_str(), 1);
    setenv("XDG_DATA_HOME", made[1].c_str(), 1);
    setenv("XDG_CACHE_HOME", made[2].c_str(), 1);

    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    for (const std::string& folder : made)
        std::filesystem::remove_all(folder, ec);
    return rc;
}
