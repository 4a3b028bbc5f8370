#pragma once

// The module object of a module written with the framework. It takes over
// nine entries of the module's jump table, keeps a stack of directors and
// turns every engine event into a call on the top director. Changes of the
// stack and leaving the module are recorded as a transition code while an
// event is handled and carried out when its handler has returned. It also
// owns what the framework keeps per module: resource copies, run-time
// picture counts, visual layers, hover state and idlers.
//
// Several module objects may exist at once (a panel over a module); the
// current one is the newest.

#include "engine/runtime/Geometry.h"
#include "engine/runtime/ModuleJumpTable.h"
#include "framework/EResources.h"
#include "framework/EVisualLayer.h"
#include "framework/FontRegistry.h"
#include "framework/PictureList.h"

#include <cstdint>
#include <vector>

class CCorAnim;
class EDirector;
class EIdler;
class EMouseOverHandler;
class EVisualItem;

// Transition codes, carried out after the current event.
enum class ETransition : int32_t {
    None = 0,
    PopDirector = 1,
    PopToDirector = 2,
    PopAllDirectors = 3,
    PushModule = 4,
    QuitModule = 5,
    DeferredCall = 6,
};

class EObjectCORE
{
public:
    using Callback = void (*)();

    EObjectCORE(ModuleJumpTable* table, Callback exitCallback, int16_t pushed);
    virtual ~EObjectCORE();
    EObjectCORE(const EObjectCORE&) = delete;
    EObjectCORE& operator=(const EObjectCORE&) = delete;

    virtual void StartTopDirector();
    virtual void IdleTopDirector();
    virtual int16_t KeyDown(int16_t key, int16_t modifiers);
    virtual int16_t MouseDown(CPoint16 point);
    virtual int16_t ItemEvent(CCorAnim* anim, int16_t spriteId);
    virtual void SpriteNotify(CCorAnim* anim, int32_t value);
    virtual void ModuleSuspended() {}
    virtual void ModuleResumed() {}
    virtual void RestartTopDirector();
    virtual void BeforeLeave() {}

    void InstallCallbacks();
    bool HasDirectors() const { return !m_Stack.empty(); }
    // Null when the stack is empty.
    EDirector* GetTopDirector() const { return m_Stack.empty() ? nullptr : m_Stack.back(); }
    // Refused when the director is already pending or anywhere on the stack.
    void QueueDirector(EDirector* director);
    bool HasPendingDirectors() const { return !m_Pending.empty(); }
    void PopToDirector(EDirector* director, int16_t force);
    void PopDirector(int16_t exitArgument);
    void PopAllDirectors(int16_t exitArgument);
    void DeletePendingDirectors();
    void RunDeferredTransitions();

    // Requests carried out after the current event.
    void RequestTransition(ETransition code) { m_nTransition = code; }
    void RequestPushModule(int16_t module);
    void RequestDeferredCall(Callback callback);
    ETransition GetTransition() const { return m_nTransition; }

    int16_t IsStarted() const { return m_bStarted; }
    void MarkStarted() { m_bStarted = 1; }
    Callback GetExitCallback() const { return m_pfnExit; }
    int16_t IsPushed() const { return m_bPushed; }
    ModuleJumpTable* GetJumpTable() const { return m_pJumpTable; }
    const std::vector<EDirector*>& GetStack() const { return m_Stack; }
    EResources& GetResources() { return m_Resources; }
    PictureList& GetPictureList() { return m_Pictures; }
    EVisualLayerList& GetVisualLayers() { return m_Layers; }
    FontRegistry& GetFonts() { return m_Fonts; }
    uint8_t GetDefaultTextColor() const { return m_nDefaultTextColor; }
    void SetDefaultTextColor(uint8_t colour) { m_nDefaultTextColor = colour; }

    EVisualItem* GetHoverItem() const { return m_pHoverItem; }
    void SetHoverItem(EVisualItem* item) { m_pHoverItem = item; }
    uint32_t GetNextMouseOverCheck() const { return m_nNextMouseOverCheck; }
    void SetNextMouseOverCheck(uint32_t tick) { m_nNextMouseOverCheck = tick; }
    int16_t GetMouseOverInterval() const { return m_nMouseOverInterval; }
    void SetMouseOverInterval(int16_t ticks) { m_nMouseOverInterval = ticks; }
    EMouseOverHandler* GetMouseOverHandler() const { return m_pMouseOverHandler; }
    void SetMouseOverHandler(EMouseOverHandler* handler) { m_pMouseOverHandler = handler; }

    // The dispatcher of the idlers; does nothing when a pass is running.
    void RunIdlers();
    bool IsDispatchingIdlers() const { return m_bIdleGuard; }
    size_t IdlerCount() const;
    void AddIdler(EIdler* idler);
    void RemoveIdler(EIdler* idler);

    // Whether the pointer names a module object that still exists.
    static bool IsLive(const EObjectCORE* module);
    static size_t ModuleCount();

private:
    // Pushes the pending directors, then runs again or ends the module; the
    // object may be gone when it returns.
    void PushPendingDirectors();
    // Resumes the top director when nothing is pending; false when that
    // ended the module object.
    bool ResumeTopUnlessPending();

    int16_t m_bStarted = 0;
    int16_t m_nSavedFrameDelay = 0;
    ModuleJumpTable* m_pJumpTable = nullptr;
    ModuleJumpTable m_SavedEntries{};
    std::vector<EDirector*> m_Stack;
    std::vector<EDirector*> m_Pending;
    ETransition m_nTransition = ETransition::None;
    int16_t m_bPushed = 0;
    // The left control-bar icon showed before this object hid it.
    int16_t m_bIconWasShown = 0;
    int16_t m_nModuleToPush = -1;
    EDirector* m_pTargetDirector = nullptr;
    Callback m_pfnExit = nullptr;
    Callback m_pfnDeferred = nullptr;
    EResources m_Resources;
    uint8_t m_nDefaultTextColor = 0;
    FontRegistry m_Fonts;
    PictureList m_Pictures;
    EVisualLayerList m_Layers;
    EVisualItem* m_pHoverItem = nullptr;
    uint32_t m_nNextMouseOverCheck = 1;
    int16_t m_nMouseOverInterval = 1;
    EMouseOverHandler* m_pMouseOverHandler = nullptr;
    bool m_bIdleGuard = false;
    // Removal during a pass leaves a null that the pass sweeps out.
    std::vector<EIdler*> m_Idlers;
};

// The newest module object; null while there is none. The free functions
// below act on it and answer neutrally without one.
EObjectCORE* GetCurrentModule();
int16_t IsModuleStarted();
void RequestQuitModule();
ModuleJumpTable* GetModuleJumpTable();
// 0 none, 1 Ctrl, 2 Alt, 3 both: passed with every key and click.
int16_t GetModifierState();
// Ends the current framework module: through its exit callback, by popping
// a pushed module, or by asking the engine to leave it.
void QuitModuleNow();
// True while a cursor manager of the module objects exists.
bool CursorManagerExists();

// The jump-table entries a module object installs.
void OnModuleStart();
void OnModuleIdle();
void OnModuleKey(int16_t virtualKey);
// The virtual key of the key message being handled; 0 outside one.
int16_t GetCurrentVirtualKey();
int16_t OnModuleMouseDown(CPoint16 point);
int16_t OnModuleItemEvent(CCorAnim* anim, int16_t spriteId);
void OnModuleSpriteNotify(CCorAnim* anim, int32_t value);
void OnModuleStateChange(int16_t code);
int16_t OnModuleBeforeLeave();
void OnModuleAfterLeave();
