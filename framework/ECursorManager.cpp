/*
 * Answers pointer, button and click questions from one of two sources: the engine's mouse, or a
 * picture moved in steps. SetControlled switches between them and StartControlledMove arms a move,
 * but only polling StillDown advances it, so a press or drag loop drives the pointer it is
 * watching. The current manager sits in one file-level pointer, which the public constructor sets
 * and the destructor clears.
 */
#include "framework/ECursorManager.h"

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/ControlledCursor.h"

namespace {
ECursorManager* g_CursorManager = nullptr;
}

ECursorManager::ECursorManager(int16_t cursorId, int16_t secondCursorId)
    : m_nCursorId(cursorId), m_nSecondCursorId(secondCursorId)
{
    SetMouseCursorSprite(cursorId, secondCursorId);
    g_CursorManager = this;
}

ECursorManager::ECursorManager(FallbackTag) : m_bFallback(true)
{
}

ECursorManager::~ECursorManager()
{
    if (m_bFallback)
        return;
    SetControlled(0);
    // A manager constructed later may have taken the place, and its registration must survive.
    if (g_CursorManager == this)
        g_CursorManager = nullptr;
}

CPoint16 ECursorManager::GetMousePosition()
{
    if (m_bControlled && m_pCursor)
        return m_pCursor->GetPosition();
    int16_t h = 0, v = 0;
    GetMouse(&h, &v);
    return CPoint16(h, v);
}

CPoint16 ECursorManager::GetClickPosition()
{
    if (m_bControlled)
        return m_ClickPoint;
    int16_t h = 0, v = 0;
    GetClickLocation(&h, &v);
    return CPoint16(h, v);
}

bool ECursorManager::IsButtonHeld() const
{
    return m_bControlled ? m_bMoving != 0 : IsMouseButtonDown() != 0;
}

int16_t ECursorManager::StillDown()
{
    if (!m_bControlled)
        return IsMouseButtonDown();
    // The answer is taken before any step, so the call that ends the move still reads as held and
    // the next one as released.
    const int16_t result = m_bMoving;
    if (!m_bMoving || !m_pCursor)
        return result;
    if (m_bArrived) {
        m_bMoving = 0;
        return result;
    }
    const uint32_t now = TickCount();
    if (now < m_nNextStepTime)
        return result;
    // With a count of 2 and an interval of 5, two calls at least 5 ticks apart move by the step. A
    // later call jumps onto the target if the steps missed it, another marks the arrival, and the
    // one after that clears the moving flag.
    if (m_nStepsDone >= m_nStepCount) {
        if (m_pCursor->GetPosition() == m_Target)
            m_bArrived = 1;
        else
            m_pCursor->SetPosition(m_Target);
    } else {
        m_pCursor->MoveBy(m_Step);
        ++m_nStepsDone;
        m_nNextStepTime = now + static_cast<uint32_t>(m_nStepInterval);
    }
    return result;
}

void ECursorManager::ShowPointer()
{
    if (m_bControlled && m_pCursor)
        m_pCursor->Show(0);
    else if (!m_bControlled)
        ShowMouseCursor();
}

void ECursorManager::HidePointer()
{
    if (m_bControlled && m_pCursor)
        m_pCursor->Hide(0);
    else if (!m_bControlled)
        HideMouseCursor();
}

int16_t ECursorManager::GetCursorPicture() const
{
    return m_nCursorId ? m_nCursorId : m_nDefaultPicture;
}

void ECursorManager::SetControlled(int16_t controlled)
{
    controlled = controlled ? 1 : 0;
    if (controlled == m_bControlled)
        return;
    if (controlled) {
        // The flag is set last, so everything before it still talks to the engine: its pointer is
        // hidden, and the picture and click point start from the real mouse.
        HidePointer();
        m_pCursor = new ControlledCursor(GetMousePosition(), GetCursorPicture());
        m_ClickPoint = GetClickPosition();
        m_bMoving = 0;
        m_bControlled = 1;
    } else {
        // Cleared first, or ShowPointer would not bring the engine's pointer back.
        m_bControlled = 0;
        delete m_pCursor;
        m_pCursor = nullptr;
        m_bMoving = 0;
        ShowPointer();
    }
}

void ECursorManager::StartControlledMove(CPoint16 target, CPoint16 step, int16_t count,
                                         int16_t interval)
{
    if (!m_bControlled)
        return;
    m_Target = target;
    m_Step = step;
    m_nStepCount = count < 0 ? 0 : count;
    m_nStepsDone = 0;
    m_nStepInterval = interval;
    m_bArrived = 0;
    m_bMoving = 1;
    m_nNextStepTime = TickCount() + static_cast<uint32_t>(interval);
}

void CreateCursorManager()
{
    DeleteCursorManager();
    // The constructor registers the object, so the result needs no keeping.
    new ECursorManager(0, 0);
}

void DeleteCursorManager()
{
    delete g_CursorManager;
    g_CursorManager = nullptr;
}

ECursorManager* GetCursorManager()
{
    if (g_CursorManager)
        return g_CursorManager;
    static ECursorManager fallback{ECursorManager::FallbackTag{}};
    return &fallback;
}

bool HasCursorManager()
{
    return g_CursorManager != nullptr;
}
