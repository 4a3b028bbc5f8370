#pragma once

#include "engine/media/Hosts.h"

#include <string>

// What the media layer needs from the engine application object, which lives
// in a higher layer and is built after this one. The application object
// installs its own host at start-up; until then (and in tests that install
// nothing) the defaults below apply: a platform that is neither Win32s nor
// Windows 95, no cursor or screen to touch, and no way to end the program.
class CMediaHost
{
public:
    virtual ~CMediaHost() = default;

    // The platform tests of the application object. Both are false on this
    // system; tests answer true to reach the read cache and the CD check.
    virtual bool IsWin32s() { return false; }
    virtual bool IsWindows95() { return false; }

    // The folder the resource files were found in; its first character names
    // the drive the CD check looks at.
    virtual std::string GetResourcePath() { return {}; }
    // The folder movie files are found in (the network one on a network
    // installation).
    virtual std::string GetMovieFolder() { return GetResourcePath(); }

    // Whether the root of a drive ("d:\") can be read: the CD check's test.
    virtual bool CanReadDrive(const std::string& root);

    // The engine's redraw-off (busy) flag: while set the idle task does not
    // redraw, so a modal box shown from inside a file access is left alone.
    virtual bool IsRedrawOff() { return m_redrawOff; }
    virtual void SetRedrawOff(bool off) { m_redrawOff = off; }

    virtual void ShowCursor() {}
    virtual void HideCursor() {}

    // The caption of the engine's message boxes.
    virtual std::string GetTitle() { return {}; }

    // Marks the whole screen for redrawing.
    virtual void InvalidateScreen() {}

    // Ends the program after the user refused to go on. The application
    // object throws its exit exception here and never returns; when this
    // returns, the caller gives up the operation instead.
    virtual void ExitProgram() {}

private:
    bool m_redrawOff = false;
};

// The installed host, or the default one.
CMediaHost& GetMediaHost();
