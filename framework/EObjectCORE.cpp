#include "framework/EObjectCORE.h"

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScanApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/ECursorManager.h"
#include "framework/EDirector.h"
#include "framework/EIdler.h"
#include "framework/EVisualItem.h"
#include "framework/KeyTranslation.h"

#include <algorithm>

namespace {

std::vector<EObjectCORE*>& ModuleList()
{
    static std::vector<EObjectCORE*> list;
    return list;
}

bool g_CursorManagerExists = false;

bool Contains(const std::vector<EDirector*>& list, const EDirector* director)
{
    return std::find(list.begin(), list.end(), director) != list.end();
}

// Shift, Ctrl, Alt and Pause reach no director.
bool IsModifierKey(int16_t vk)
{
    return vk >= 16 && vk <= 19;
}

} // namespace

// --- construction and destruction -------------------------------------------------

EObjectCORE::EObjectCORE(ModuleJumpTable* table, Callback exitCallback, int16_t pushed)
    : m_nSavedFrameDelay(GetAnimFrameDelay()), m_pJumpTable(table), m_bPushed(pushed ? 1 : 0),
      m_pfnExit(exitCallback)
{
    if (table)
        m_SavedEntries = *table;
    EnableQuitKey(1);
    m_bIconWasShown = GetControlBarIconState();
    SetControlBarIconState(0);
    CreateCursorManager();
    InstallCallbacks();
    ModuleList().push_back(this);
    g_CursorManagerExists = true;
}

EObjectCORE::~EObjectCORE()
{
    PopAllDirectors(1);
    DeletePendingDirectors();
    while (!m_Idlers.empty()) {
        EIdler* idler = m_Idlers.back();
        m_Idlers.pop_back();
        if (!idler)
            continue;
        idler->m_pModule = nullptr;
        if (idler->IsOwnedByModule())
            delete idler;
    }
    m_Fonts.DeleteAll();
    // Items that outlive their module object forget it.
    for (EVisualItem* item : m_Layers.AllItems())
        item->m_pModule = nullptr;
    m_pHoverItem = nullptr;
    DeleteCursorManager();
    auto& list = ModuleList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    g_CursorManagerExists = false;
    SetAnimFrameDelay(m_nSavedFrameDelay);
    // An object that took over a module running beneath it (a slide-in
    // panel) gives that module its icon back; the module's own entry sets
    // the icons up anew for one that was entered.
    if (m_bIconWasShown)
        SetControlBarIconState(1);
    if (m_pJumpTable)
        *m_pJumpTable = m_SavedEntries;
}

void EObjectCORE::InstallCallbacks()
{
    if (!m_pJumpTable)
        return;
    m_pJumpTable->Start = OnModuleStart;
    m_pJumpTable->Idle = OnModuleIdle;
    m_pJumpTable->KeyDown = OnModuleKey;
    m_pJumpTable->MouseDown = OnModuleMouseDown;
    m_pJumpTable->AnimClicked = OnModuleItemEvent;
    m_pJumpTable->AnimEvent = OnModuleSpriteNotify;
    m_pJumpTable->Notify = OnModuleStateChange;
    m_pJumpTable->QueryLeave = OnModuleBeforeLeave;
    m_pJumpTable->Exit = OnModuleAfterLeave;
}

bool EObjectCORE::IsLive(const EObjectCORE* module)
{
    const auto& list = ModuleList();
    return module && std::find(list.begin(), list.end(), module) != list.end();
}

size_t EObjectCORE::ModuleCount()
{
    return ModuleList().size();
}

// --- the default event handling ----------------------------------------------------
// With an empty stack (the module is on its way out) events reach nobody.

void EObjectCORE::StartTopDirector()
{
    if (EDirector* top = GetTopDirector())
        top->Start();
}

void EObjectCORE::IdleTopDirector()
{
    if (EDirector* top = GetTopDirector())
        top->IdleIfAllowed();
}

int16_t EObjectCORE::KeyDown(int16_t key, int16_t modifiers)
{
    EDirector* top = GetTopDirector();
    return top ? top->KeyDown(key, modifiers) : 0;
}

int16_t EObjectCORE::MouseDown(CPoint16 point)
{
    if (EDirector* top = GetTopDirector())
        top->MouseDown(point);
    return 1;
}

int16_t EObjectCORE::ItemEvent(CCorAnim* anim, int16_t)
{
    EVisualItem* item = EVisualItem::FromTag(GetAnimLayer(anim));
    EDirector* top = GetTopDirector();
    if (!item || !top)
        return 0;
    top->ClickItem(GetCursorManager()->GetClickPosition(), item, GetModifierState());
    return 1;
}

void EObjectCORE::SpriteNotify(CCorAnim* anim, int32_t value)
{
    if (EVisualItem* item = EVisualItem::FromTag(GetAnimLayer(anim)))
        item->Notify(value);
}

void EObjectCORE::RestartTopDirector()
{
    if (EDirector* top = GetTopDirector())
        PopToDirector(top, 1);
}

// --- the director stack -----------------------------------------------------------

void EObjectCORE::QueueDirector(EDirector* director)
{
    if (!director || Contains(m_Pending, director) || Contains(m_Stack, director))
        return;
    m_Pending.push_back(director);
}

void EObjectCORE::PopToDirector(EDirector* director, int16_t force)
{
    if (!force && director == GetTopDirector())
        return;
    m_pTargetDirector = director;
    m_nTransition = ETransition::PopToDirector;
}

void EObjectCORE::PopDirector(int16_t exitArgument)
{
    if (m_Stack.empty())
        return;
    EDirector* director = m_Stack.back();
    director->Exit(exitArgument);
    auto it = std::find(m_Stack.rbegin(), m_Stack.rend(), director);
    if (it != m_Stack.rend())
        m_Stack.erase(std::next(it).base());
    if (!director->GetParent())
        delete director;
}

void EObjectCORE::PopAllDirectors(int16_t exitArgument)
{
    while (!m_Stack.empty())
        PopDirector(exitArgument);
}

void EObjectCORE::DeletePendingDirectors()
{
    while (!m_Pending.empty()) {
        EDirector* director = m_Pending.front();
        m_Pending.erase(m_Pending.begin());
        if (!director->GetParent())
            delete director;
    }
}

void EObjectCORE::RequestPushModule(int16_t module)
{
    m_nModuleToPush = module;
    m_nTransition = ETransition::PushModule;
}

void EObjectCORE::RequestDeferredCall(Callback callback)
{
    m_pfnDeferred = callback;
    m_nTransition = ETransition::DeferredCall;
}

bool EObjectCORE::ResumeTopUnlessPending()
{
    if (m_Pending.empty() && !m_Stack.empty()) {
        m_Stack.back()->Resume();
        return IsLive(this);
    }
    return true;
}

// Every call below that can end the module returns at once: the object may
// have been deleted.
void EObjectCORE::RunDeferredTransitions()
{
    switch (m_nTransition) {
    case ETransition::PopDirector:
        PopDirector(0);
        m_nTransition = ETransition::None;
        if (!ResumeTopUnlessPending())
            return;
        break;
    case ETransition::PopToDirector:
        while (!m_Stack.empty() && m_Stack.back() != m_pTargetDirector)
            PopDirector(0);
        m_pTargetDirector = nullptr;
        m_nTransition = ETransition::None;
        if (!ResumeTopUnlessPending())
            return;
        break;
    case ETransition::PopAllDirectors:
        PopAllDirectors(0);
        m_nTransition = ETransition::None;
        break;
    case ETransition::PushModule: {
        const int16_t module = m_nModuleToPush;
        m_nTransition = ETransition::None;
        m_nModuleToPush = -1;
        PushModule(module);
        return;
    }
    case ETransition::QuitModule:
        m_nTransition = ETransition::None;
        QuitModuleNow();
        return;
    case ETransition::DeferredCall: {
        Callback callback = m_pfnDeferred;
        m_nTransition = ETransition::None;
        m_pfnDeferred = nullptr;
        if (callback)
            callback();
        return;
    }
    default:
        m_nTransition = ETransition::None;
        break;
    }
    PushPendingDirectors();
}

void EObjectCORE::PushPendingDirectors()
{
    while (!m_Pending.empty()) {
        EDirector* director = m_Pending.front();
        m_Pending.erase(m_Pending.begin());
        m_Stack.push_back(director);
        director->Enter();
        if (!IsLive(this))
            return;
    }
    if (m_Stack.empty())
        QuitModuleNow();
    else if (m_nTransition != ETransition::None)
        RunDeferredTransitions();
}

// --- idlers -------------------------------------------------------------------------

void EObjectCORE::AddIdler(EIdler* idler)
{
    m_Idlers.push_back(idler);
    idler->m_pModule = this;
}

void EObjectCORE::RemoveIdler(EIdler* idler)
{
    auto it = std::find(m_Idlers.begin(), m_Idlers.end(), idler);
    if (it != m_Idlers.end()) {
        if (m_bIdleGuard)
            *it = nullptr;
        else
            m_Idlers.erase(it);
    }
    idler->m_pModule = nullptr;
}

size_t EObjectCORE::IdlerCount() const
{
    return size_t(std::count_if(m_Idlers.begin(), m_Idlers.end(),
                                [](const EIdler* idler) { return idler != nullptr; }));
}

void EObjectCORE::RunIdlers()
{
    if (m_bIdleGuard)
        return;
    m_bIdleGuard = true;
    const uint32_t now = TickCount();
    // An idler may stop, start or delete itself or others while it runs: the
    // slot is looked at again after every call, and idlers started during
    // the pass are appended and seen by it.
    for (size_t i = 0; i < m_Idlers.size(); ++i) {
        EIdler* idler = m_Idlers[i];
        if (!idler)
            continue;
        if (idler->IsDue(now)) {
            const int16_t finished = idler->Idle();
            if (!IsLive(this))
                return;
            if (m_Idlers[i] != idler)
                continue;
            if (finished) {
                idler->m_nDueTime = EIdler::kNotScheduled;
                idler->Done();
                if (!IsLive(this))
                    return;
                if (m_Idlers[i] != idler)
                    continue;
            } else {
                idler->m_nDueTime = now + idler->m_nInterval;
            }
        }
        if (!idler->IsScheduled()) {
            m_Idlers[i] = nullptr;
            idler->m_pModule = nullptr;
        }
    }
    m_Idlers.erase(std::remove(m_Idlers.begin(), m_Idlers.end(), nullptr), m_Idlers.end());
    m_bIdleGuard = false;
}

// --- free functions ---------------------------------------------------------------------

EObjectCORE* GetCurrentModule()
{
    const auto& list = ModuleList();
    return list.empty() ? nullptr : list.back();
}

int16_t IsModuleStarted()
{
    EObjectCORE* module = GetCurrentModule();
    return module ? module->IsStarted() : 0;
}

void RequestQuitModule()
{
    if (EObjectCORE* module = GetCurrentModule())
        module->RequestTransition(ETransition::QuitModule);
}

ModuleJumpTable* GetModuleJumpTable()
{
    EObjectCORE* module = GetCurrentModule();
    return module ? module->GetJumpTable() : nullptr;
}

EDirector* GetTopDirector()
{
    EObjectCORE* module = GetCurrentModule();
    return module ? module->GetTopDirector() : nullptr;
}

void PushDirector(EDirector* director)
{
    if (EObjectCORE* module = GetCurrentModule())
        module->QueueDirector(director);
}

EResources* GetModuleResources()
{
    EObjectCORE* module = GetCurrentModule();
    return module ? &module->GetResources() : nullptr;
}

int16_t GetModifierState()
{
    return static_cast<int16_t>((IsControlKeyDown() ? 1 : 0) | (IsAltKeyDown() ? 2 : 0));
}

void QuitModuleNow()
{
    EObjectCORE* module = GetCurrentModule();
    if (!module)
        return;
    if (EObjectCORE::Callback exit = module->GetExitCallback()) {
        delete module;
        exit();
    } else if (module->IsPushed()) {
        PopModule();
    } else {
        RequestQuit();
    }
}

bool CursorManagerExists()
{
    return g_CursorManagerExists;
}

// --- the jump-table entries -------------------------------------------------------------

void OnModuleStart()
{
    EObjectCORE* module = GetCurrentModule();
    if (!module)
        return;
    module->MarkStarted();
    module->StartTopDirector();
    if (EObjectCORE::IsLive(module))
        module->RunDeferredTransitions();
    StartWatchCursor();
}

void OnModuleIdle()
{
    EObjectCORE* module = GetCurrentModule();
    if (module && module->IsStarted())
        module->IdleTopDirector();
}

namespace {
int16_t g_nCurrentVirtualKey = 0;
}

int16_t GetCurrentVirtualKey()
{
    return g_nCurrentVirtualKey;
}

void OnModuleKey(int16_t virtualKey)
{
    EObjectCORE* module = GetCurrentModule();
    if (!module || IsModifierKey(virtualKey))
        return;
    int16_t key = VirtualKeyToChar(virtualKey, false, false);
    if (key == 0)
        key = virtualKey;
    const int16_t outer = g_nCurrentVirtualKey;
    g_nCurrentVirtualKey = virtualKey;
    module->KeyDown(key, GetModifierState());
    g_nCurrentVirtualKey = outer;
    if (EObjectCORE::IsLive(module))
        module->RunDeferredTransitions();
}

int16_t OnModuleMouseDown(CPoint16 point)
{
    EObjectCORE* module = GetCurrentModule();
    if (!module)
        return 0;
    const int16_t handled = module->MouseDown(point);
    if (handled && EObjectCORE::IsLive(module))
        module->RunDeferredTransitions();
    return handled;
}

int16_t OnModuleItemEvent(CCorAnim* anim, int16_t spriteId)
{
    EObjectCORE* module = GetCurrentModule();
    if (!module)
        return 0;
    const int16_t handled = module->ItemEvent(anim, spriteId);
    if (handled && EObjectCORE::IsLive(module))
        module->RunDeferredTransitions();
    return handled;
}

void OnModuleSpriteNotify(CCorAnim* anim, int32_t value)
{
    if (EObjectCORE* module = GetCurrentModule())
        module->SpriteNotify(anim, value);
}

void OnModuleStateChange(int16_t code)
{
    EObjectCORE* module = GetCurrentModule();
    if (!module)
        return;
    switch (code) {
    case kNotifyScanOn:
        if (EDirector* top = module->GetTopDirector())
            top->Changed();
        break;
    case kNotifySuspended:
        module->ModuleSuspended();
        DeleteCursorManager();
        g_CursorManagerExists = false;
        break;
    case kNotifyResumed:
        g_CursorManagerExists = true;
        CreateCursorManager();
        module->ModuleResumed();
        if (EObjectCORE::IsLive(module))
            module->RunDeferredTransitions();
        break;
    default:
        break;
    }
}

int16_t OnModuleBeforeLeave()
{
    if (EObjectCORE* module = GetCurrentModule())
        module->BeforeLeave();
    return 0;
}

void OnModuleAfterLeave()
{
    if (!g_CursorManagerExists) {
        g_CursorManagerExists = true;
        CreateCursorManager();
    }
    delete GetCurrentModule();
}
