#pragma once

#include "launcher/launcher.h"
#include "platform/process.h"

namespace launcher {

// Starts programs as processes of their own (platform::StartProcess): the
// program path is the whole argument vector, and no shell is involved.
class PosixProcess final : public Process
{
public:
    explicit PosixProcess(std::unique_ptr<platform::ChildProcess> child) : m_child(std::move(child))
    {
    }
    bool HasExited() override { return m_child->HasExited(); }
    void Wait() override { m_child->Wait(); }
    pid_t Pid() const { return m_child->Pid(); }

private:
    std::unique_ptr<platform::ChildProcess> m_child;
};

class PosixProcessStarter final : public ProcessStarter
{
public:
    std::unique_ptr<Process> Start(const std::string& program, const std::string& workdir,
                                   std::string& error) override
    {
        std::unique_ptr<platform::ChildProcess> child =
            platform::StartProcess({program}, workdir, &error);
        if (!child)
            return nullptr;
        return std::make_unique<PosixProcess>(std::move(child));
    }
};

} // namespace launcher
