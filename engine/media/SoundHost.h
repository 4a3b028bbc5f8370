#pragma once

#include "engine/media/Hosts.h"

#include <cstdint>
#include <string>

class CResMgr;
class CSoundMgr;

// What the sound manager needs from the engine application object, which
// lives in a higher layer. The application object installs its own host at
// start-up; until then (and in tests that install nothing) the defaults apply:
// no resource files, no user folder, the product's 22050 Hz.
class CSoundHost
{
public:
    virtual ~CSoundHost() = default;

    // The application's sample rate (raw sound data plays at it).
    virtual int GetSampleRate() { return 22050; }

    // The resource manager of the id's thousand-block, open or not; null when
    // there is none.
    virtual CResMgr* GetResMgr(int /*resourceId*/) { return nullptr; }
    virtual bool OpenResourceFile(int /*block*/) { return false; }
    virtual void CloseResourceFile(int /*block*/) {}

    // The current user's folder; false when no user folder is known.
    virtual bool GetCurrentUserFolder(std::string& /*folder*/) { return false; }

    virtual bool IsWin32s() { return false; }

    // One step of a wait for a sound: takes and handles one pending message
    // of the window system. True when it was a mouse click or a key press,
    // which ends the wait. Without a window system it lets a little time
    // pass.
    virtual bool WaitStep();

    // For the flat sound functions.
    virtual CSoundMgr* GetSoundMgr() { return nullptr; }
    virtual int16_t ResolveResourceId(int16_t id, uint32_t /*type*/) { return id; }
    virtual bool IsRecordingAllowed() { return false; }
    virtual int16_t GetSoundsOn() { return 1; }
    // Runs the recording dialog on `path`; 1 when a recording was saved.
    virtual int16_t RunRecordDialog(const std::string& title, const std::string& path,
                                    uint32_t maxMs);
    // Whether the output device can change its own volume.
    virtual bool OutputVolumeSupported() { return false; }
    // Whether a recording in the application's format can be made: a
    // capture device and a window for the dialog are there.
    virtual bool CanRecordInput();
};

CSoundHost& GetSoundHost();
