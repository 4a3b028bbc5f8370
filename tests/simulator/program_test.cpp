// The simulator program itself, started headless: ended from outside, it
// ends as when its window is closed, with status 0.

#include "platform/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace {

bool WaitFor(const std::function<bool()>& done, int boundMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
}

// Whether the program has a handler of its own for `signal`: it is then
// far enough in its start to take the signal as it should.
bool Catches(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) != 0)
            continue;
        const uint64_t mask = std::stoull(line.substr(7), nullptr, 16);
        return (mask >> (signal - 1)) & 1;
    }
    return false;
}

TEST(SimulatorProgram, TheSignalsThatEndItFromOutsideEndItNormally)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        kvtest::TempDir dir;
        std::string error;
        auto child = platform::StartProcess({KV_NIDORASIM}, dir.str(), &error);
        ASSERT_TRUE(child) << error;
        const bool ready =
            WaitFor([&] { return child->HasExited() || Catches(child->Pid(), signal); }, 10000);
        ASSERT_FALSE(child->HasExited()) << "it ended by itself, status " << child->Status();
        EXPECT_TRUE(ready) << "it does not take the signal";
        ::kill(child->Pid(), signal);
        if (!WaitFor([&] { return child->HasExited(); }, 10000)) {
            ::kill(child->Pid(), SIGKILL);
            child->Wait();
            FAIL() << "it did not end";
        }
        EXPECT_TRUE(WIFEXITED(child->Status()) && WEXITSTATUS(child->Status()) == 0)
            << "status " << child->Status();
    }
}

} // namespace
