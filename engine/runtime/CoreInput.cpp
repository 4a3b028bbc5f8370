// Key and mouse dispatch of the application object.

#include "engine/media/CCorAnim.h"
#include "engine/media/CCorIcon.h"
#include "engine/media/CCorPalette.h"
#include "engine/media/CCorStatic.h"
#include "engine/media/CMciAvi.h"
#include "engine/media/CMovieList.h"
#include "engine/media/COffScreen.h"
#include "engine/media/CSpot.h"
#include "engine/media/CText.h"
#include "engine/media/CTextList.h"
#include "engine/media/SurfaceHost.h"
#include "engine/runtime/CScanMgr.h"
#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/CoreScreenInternal.h"
#include "platform/cursor.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/pictures.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The top bit of the 16-bit key state tells that the key is down now. Without an event queue a key
// counts as not held.
bool Held(int vk)
{
    platform::EventQueue* queue = platform::GetEventQueue();
    return queue && (queue->GetAsyncKeyState(vk) & 0x8000) != 0;
}

// The keypad changes the scanner's interval by one speed step, within the
// speeds a preferences record can hold (1 to the largest 16-bit value).
constexpr uint32_t kScanIntervalStep = CScanMgr::kSpeedUnitMs;
constexpr uint32_t kScanIntervalMin = CScanMgr::kSpeedUnitMs;
constexpr uint32_t kScanIntervalMax = uint32_t(INT16_MAX) * CScanMgr::kSpeedUnitMs;

// The right and bottom edges lie outside: a rectangle from 0 to 10 holds x = 9 but not x = 10.
bool InRect(const CRect32& r, CPoint32 p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

// Program shortcuts are tried first and return, so the module does not see them. Scanner keys do
// not return: the module's KeyDown gets them as well.
void CCoreApp::HandleKeyDown(int key)
{
    WakeIdle();
    if (m_nBusyCount != 0)
        return;
    corescreen::EngineDepthGuard depth;
    using namespace platform;
    const bool ctrl = Held(VK_CONTROL);
    const bool altOrShift = Held(VK_MENU) || Held(VK_SHIFT);
    // Letters arrive as virtual key codes, which equal the capitals whether Shift is down or not.
    // A shortcut whose enabling flag is off falls through to the module as an ordinary key.
    if (key == 'A' && ctrl && altOrShift && m_bAdultKeyEnabled) {
        EnterAdultSection();
        return;
    }
    if (key == 'Q' && ctrl && m_bQuitKeyEnabled) {
        QuitApplication();
        return;
    }
    // This shortcut has no enabling flag, so it still quits while Ctrl+Q is switched off.
    if (key == 'X' && ctrl) {
        QuitApplication();
        return;
    }
    if (key == 'S' && ctrl && altOrShift && m_module->scanner && m_Prefs &&
        m_Prefs->m_bScanAllowed && !m_bScanningDisabled) {
        m_module->scanner->SetActive(!m_module->scanner->IsActive());
        // The state is read back after SetActive, so the module hears what the scanner ended up
        // as, not what was asked for.
        if (m_pJumpTable && m_pJumpTable->Notify)
            m_pJumpTable->Notify(m_module->scanner && m_module->scanner->IsActive()
                                     ? kNotifyScanOn
                                     : kNotifyScanOff);
        return;
    }
    if (m_module->scanner && m_module->scanner->IsOn()) {
        // Keypad minus slows the steps, keypad plus speeds them up.
        const uint32_t interval = m_module->scanner->GetInterval();
        // A longer interval means slower steps. The faster branch compares before it subtracts,
        // because the values are unsigned: counted in steps, 3 becomes 2, 2 becomes 1, and 1 stays
        // 1.
        if (key == VK_SUBTRACT)
            m_module->scanner->SetInterval(
                std::min(interval + kScanIntervalStep, kScanIntervalMax));
        else if (key == VK_ADD)
            m_module->scanner->SetInterval(interval > kScanIntervalMin + kScanIntervalStep
                                               ? interval - kScanIntervalStep
                                               : kScanIntervalMin);
        else if ((key >= VK_F1 && key <= VK_F10) || key == VK_SPACE)
            m_module->scanner->SelectCurrent();
    }
    if (m_pJumpTable && m_pJumpTable->KeyDown)
        m_pJumpTable->KeyDown(static_cast<int16_t>(key));
}

// Runs the section in place of the current module, which is left first and has to be entered
// afresh afterwards. The answer selects the way on: 0 goes to the home module, 1 back to the
// module that was left, 2 quits.
void CCoreApp::EnterAdultSection()
{
    if (m_module->movies)
        for (CMciAvi* movie : *m_module->movies)
            if (movie->IsVisible())
                movie->Show(0);
    if (m_pPalette)
        m_pPalette->FadeOut(20, 0);
    // The frame is overwritten with index 0 while the palette is faded out; otherwise the old
    // picture would reappear when the palette comes back below.
    if (platform::Display* display = platform::GetDisplay()) {
        std::vector<uint8_t> black(size_t(m_nScreenWidth) * size_t(m_nScreenHeight), 0);
        platform::IndexedPixels pixels{black.data(), m_nScreenWidth, m_nScreenHeight,
                                       m_nScreenWidth};
        display->Present(pixels, 0, 0, m_nScreenWidth, m_nScreenHeight, 0, 0);
    }
    if (m_pPalette)
        m_pPalette->FadeIn(0, 0, -1, 0);
    const int current = m_nCurrentModule, previous = m_nPreviousModule;
    // LeaveModule frees sprites and closes the resource file by m_nCurrentModule, so it must run
    // before that number is set to 0.
    LeaveModule(0);
    m_nCurrentModule = 0;
    m_nPreviousModule = current;
    // While this is set, ShutdownCore skips LeaveModule, since the module has been left already.
    m_bInAdultSection = 1;
    const int16_t answer = ExecuteAdultSection();
    m_bInAdultSection = 0;
    m_nCurrentModule = current;
    m_nPreviousModule = previous;
    switch (answer) {
    case 0:
        EnterModule(GetHomeModule(), 1);
        // EnterModule records the module it came from. Coming from 5 with 2 before it, entering a
        // different home module would leave 5 here; putting 2 back keeps the detour out of the
        // module history.
        m_nPreviousModule = previous;
        break;
    case 1:
        EnterModule(current, 1);
        m_nPreviousModule = previous;
        break;
    case 2:
        // Set again for the quit, because no module has been entered since the one above was left.
        m_bInAdultSection = 1;
        QuitApplication();
        break;
    default:
        break;
    }
}

// Offers the press to one taker after another, and the first that accepts it ends the search: the
// click limit, the scanner, the corner icons, the module's own handler, then texts, animations,
// statics and spots. Animations and statics get a second try, with the other flag, after the
// spots.
void CCoreApp::HandleMouseDown(CPoint32 pt)
{
    WakeIdle();
    if (m_nBusyCount != 0)
        return;
    corescreen::EngineDepthGuard depth;
    // An empty rectangle means no limit. A refused press is not recorded as the last click.
    if (!m_ClickRect.IsEmpty() && !InRect(m_ClickRect, pt)) {
        GetSurfaceHost().Beep();
        return;
    }
    m_LastClick = pt;
    // While the highlight shows, any press is a switch press; with nothing
    // to highlight, the press is a click.
    if (m_module->scanner && m_module->scanner->IsOn() && m_module->scanner->IsEngaged()) {
        m_module->scanner->SelectCurrent();
        return;
    }

    if (m_Icons[0] && m_Icons[0]->HitTest(pt.x, pt.y)) {
        // The icon is toggled and drawn before the request, which may take long. It is not toggled
        // back here, because leaving a module resets the icons.
        m_Icons[0]->Toggle();
        RefreshScreen();
        DoQuitRequest();
        return;
    }
    if (m_Icons[2] && m_Icons[2]->HitTest(pt.x, pt.y)) {
        m_Icons[2]->Toggle();
        RefreshScreen();
        ModuleJumpTable* table = m_pJumpTable;
        if (table && table->CornerButtonClicked)
            table->CornerButtonClicked();
        if (m_Icons[2])
            m_Icons[2]->Toggle();
        return;
    }
    // A nonzero answer means the module has used the press, and the engine's own objects are not
    // asked.
    if (m_pJumpTable && m_pJumpTable->MouseDown &&
        m_pJumpTable->MouseDown(CPoint16(static_cast<int16_t>(pt.x), static_cast<int16_t>(pt.y))))
        return;
    // Every handler below may switch modules, which replaces the lists: each
    // list is fetched afresh and nothing is touched after a hit.
    const DibPoint p{pt.x, pt.y};
    if (m_module->texts) {
        int32_t word = -1;
        CText* text = m_module->texts->HitTest(p, &word);
        ModuleJumpTable* table = m_pJumpTable;
        // A text without words is not reported; the press goes on to the objects below, as it does
        // when the handler answers zero.
        if (text && table && table->TextClicked && text->CountWords() > 0 &&
            table->TextClicked(text, static_cast<int16_t>(word)))
            return;
    }
    if (m_module->anims && m_module->anims->HitTest(p, false))
        return;
    if (m_module->statics && m_module->statics->HitTest(p, false))
        return;
    if (m_module->spots && m_module->spots->ClickAt(p))
        return;
    if (m_module->anims && m_module->anims->HitTest(p, true))
        return;
    if (m_module->statics)
        m_module->statics->HitTest(p, true);
}

// The position plays no part: a switch press selects whatever the scanner currently highlights.
void CCoreApp::OnScanSwitch(CPoint32)
{
    WakeIdle();
    if (m_nBusyCount == 0 && m_module->scanner && m_module->scanner->IsOn())
        m_module->scanner->SelectCurrent();
}

void CCoreApp::GetLastClickPos(int16_t* x, int16_t* y) const
{
    if (x)
        *x = static_cast<int16_t>(m_LastClick.x);
    if (y)
        *y = static_cast<int16_t>(m_LastClick.y);
}

// The kinds are bits: 1 spots, 2 statics, 4 animations, 8 texts. They are tried in that order and
// the first hit wins, so 6 over both a static and an animation reports 2. What is stored in object
// depends on the kind: a local resource number, a list index, or a pointer cast to an integer. The
// return value tells whether the left button is down.
BOOL CCoreApp::GetObjectUnderMouse(int16_t kinds, int32_t* kind, intptr_t* object)
{
    int32_t x = 0, y = 0;
    BOOL down = 0;
    if (m_module->scanner && m_module->scanner->IsEngaged()) {
        // The highlighted item stands for the pointer; no button is down.
        CPoint32 at;
        if (m_module->scanner->GetCurrentPosition(at)) {
            x = at.x;
            y = at.y;
        }
    } else if (platform::EventQueue* queue = platform::GetEventQueue()) {
        queue->GetCursorPos(x, y);
        down = (queue->GetAsyncKeyState(platform::VK_LBUTTON) & 0x8000) != 0;
    }
    int32_t foundKind = 0;
    intptr_t found = 0;
    const DibPoint p{x, y};
    if (kinds & 1 && m_module->spots) {
        if (int32_t id = m_module->spots->FindAt(p)) {
            foundKind = 1;
            found = GetLocalResourceIndex(static_cast<int16_t>(id));
        }
    }
    if (!foundKind && (kinds & 2) && m_module->statics) {
        // Index 0 is a valid static, so a miss is a negative number here, whereas the spots report
        // a miss as 0.
        if (int32_t index = m_module->statics->FindAt(p); index >= 0) {
            foundKind = 2;
            found = index;
        }
    }
    if (!foundKind && (kinds & 4) && m_module->anims) {
        if (CCorAnim* anim = m_module->anims->HitTestRect(p)) {
            foundKind = 4;
            found = reinterpret_cast<intptr_t>(anim);
        }
    }
    if (!foundKind && (kinds & 8) && m_module->texts) {
        if (CText* text = m_module->texts->HitTest(p, nullptr)) {
            foundKind = 8;
            found = reinterpret_cast<intptr_t>(text);
        }
    }
    if (kind)
        *kind = foundKind;
    if (object)
        *object = found;
    return down;
}

// An id of 0, or a cursor that cannot be loaded, removes the custom cursor and returns to the
// arrow or the watch.
void CCoreApp::SetCustomCursor(int16_t id)
{
    platform::CursorDevice* device = platform::GetCursorDevice();
    HCURSOR cursor = nullptr;
    platform::ColorCursorImage image;
    if (id != 0 && device && platform::LoadProgramCursor(static_cast<uint16_t>(id), image))
        cursor = device->CreateColorCursor(image);
    if (m_hCustomCursor && device) {
        // The old cursor may be the one shown: never leave a destroyed one
        // on the screen.
        if (!cursor) {
            HCURSOR own = IsBusy() ? m_hWatchCursor : m_hArrowCursor;
            device->Set(own ? own
                            : device->Stock(IsBusy() ? platform::StockCursor::Wait
                                                     : platform::StockCursor::Arrow));
        }
        device->Destroy(m_hCustomCursor);
    }
    m_hCustomCursor = cursor;
    if (cursor)
        device->Set(cursor);
}
