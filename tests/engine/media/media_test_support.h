#pragma once

#include "engine/media/FileRetry.h"
#include "engine/media/MediaHost.h"
#include "platform/msgbox.h"

#include <functional>
#include <string>
#include <vector>

namespace mediatest {

// A host whose platform answers and drive state a test sets, and which logs
// what the media layer asked of it.
class TestHost : public CMediaHost
{
public:
    bool win32s = false;
    bool windows95 = false;
    std::string resourcePath = "d:\\kv\\";
    bool driveReadable = true;
    std::vector<std::string> drivesAsked;
    std::vector<std::string> events; // cursor, invalidate, exit, in order
    std::function<void()> onExit;

    bool IsWin32s() override { return win32s; }
    bool IsWindows95() override { return windows95; }
    std::string GetResourcePath() override { return resourcePath; }
    bool CanReadDrive(const std::string& root) override
    {
        drivesAsked.push_back(root);
        return driveReadable;
    }
    void ShowCursor() override { events.push_back("show cursor"); }
    void HideCursor() override { events.push_back("hide cursor"); }
    std::string GetTitle() override { return "Zudur Lab"; }
    void InvalidateScreen() override { events.push_back("invalidate"); }
    void ExitProgram() override
    {
        events.push_back("exit");
        if (onExit)
            onExit();
    }
};

// A message box that runs a step of the test before it answers, so a test
// can "insert the CD" (create or fix a file) while the prompt is up.
class ActingMessageBox : public platform::MessageBoxHandler
{
public:
    struct Step
    {
        std::function<void()> action;
        int answer;
    };
    std::vector<Step> steps;
    std::vector<std::string> texts;
    std::vector<std::string> captions;
    std::vector<unsigned> styles;
    std::vector<bool> redrawOffWhileShown;
    CMediaHost* host = nullptr;

    int Show(const std::string& text, const std::string& caption, unsigned style) override
    {
        texts.push_back(text);
        captions.push_back(caption);
        styles.push_back(style);
        if (host)
            redrawOffWhileShown.push_back(host->IsRedrawOff());
        // Out of script: give up rather than loop for ever.
        if (steps.empty())
            return platform::IDCANCEL;
        Step step = steps.front();
        steps.erase(steps.begin());
        if (step.action)
            step.action();
        return step.answer;
    }
};

// Puts the prompt flags back as a fresh program has them.
class PromptFlagsReset
{
public:
    PromptFlagsReset() { Reset(); }
    ~PromptFlagsReset() { Reset(); }

private:
    static void Reset()
    {
        g_CDPromptEnabled = true;
        g_CDPromptCancelled = false;
    }
};

} // namespace mediatest
