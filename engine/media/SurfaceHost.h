#pragma once

#include "engine/media/Hosts.h"

#include "platform/trace.h"
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class Display;
}

class CResMgr;
class CSpriteCache;

// What the surfaces, palettes and sprites need from the engine application
// object, which lives in a higher layer and is built after this one. The
// application object installs its own host at start-up; until then (and in
// tests that install nothing) the defaults below apply.
class CSurfaceHost
{
public:
    virtual ~CSurfaceHost() = default;

    // The engine's screen in pixels.
    virtual void GetScreenSize(int& width, int& height)
    {
        width = 640;
        height = 480;
    }

    // The brightness curve applied when the palette item of that id is
    // loaded; the engine's own answer is 1.8.
    virtual double GetPaletteBrightness(int /*paletteId*/) { return 1.8; }

    // Told the palette index that stands in for black whenever a palette is
    // built.
    virtual void SetDarkestIndex(uint8_t index) { m_darkestIndex = index; }
    virtual uint8_t GetDarkestIndex() { return m_darkestIndex; }

    // The resource file of the block of an absolute id, or null.
    virtual CResMgr* GetResMgr(int /*absoluteId*/) { return nullptr; }

    // The application's current sprite cache, or null.
    virtual CSpriteCache* GetSpriteCache() { return nullptr; }

    // Module-relative ids to absolute ones under a resource type, and back.
    virtual int16_t ResolveResourceId(int16_t id, uint32_t /*type*/) { return id; }
    virtual int16_t GetLocalResourceIndex(int16_t id) { return id; }

    // The flat call that makes a blank sprite under a free id: the new id,
    // or -1 when none could be made.
    virtual int NewSprite(int /*width*/, int /*height*/, bool /*transparent*/) { return -1; }

    // The sound manager's per-turn service; every sprite fetch runs it.
    virtual void ServiceSounds() {}

    // The window the palettes are realised in and the fades animate.
    virtual platform::Display* GetDisplay();

    // Lets the window show what was presented and serve its own events
    // (exposes, repaints) while the engine waits between the steps of a
    // fade; the program's messages stay queued.
    virtual void ServeWindow() {}

    // The engine's clock in ticks of 1/60 second.
    virtual uint32_t TickCount();

    // The bitmap resource of the program by that name: an info header, a
    // 1024-byte colour table and the bottom-up rows. False when there is none.
    virtual bool FindBitmapResource(const std::string& /*name*/, std::vector<uint8_t>& /*out*/)
    {
        return false;
    }

    // The debug trace (silent in a release build) and the warning beep.
    virtual void Trace(const std::string& text)
    {
        platform::Trace(platform::TraceArea::Surface, text);
    }
    virtual void Beep();

private:
    uint8_t m_darkestIndex = 0;
};

// The installed host, or the default one.
CSurfaceHost& GetSurfaceHost();
