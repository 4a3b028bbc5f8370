/*
 * Runs framework code inside the engine's test application and records, in one shared list of
 * strings, the calls that reach directors and items. A test hands EnterFramework a factory;
 * entering module 2 builds a TestModule, which calls the factory and pushes the director it
 * returns. Calls then arrive at LogDirector and RectItem, which log them and mostly pass them to
 * their base classes. Hooks on the director let a test act from inside a callback. The engine has
 * to be started before EnterFramework, and the log is emptied for each new fixture.
 */
#pragma once

// A framework module on the real engine: module 2's Init entry builds a
// TestModule whose first director is `first`. Directors and items log what
// reaches them.

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/EDirector.h"
#include "framework/EObjectCORE.h"
#include "framework/EVisualItem.h"
#include "support/engine_app.h"

#include <functional>
#include <string>
#include <vector>

namespace fwtest {

inline std::vector<std::string>& Log()
{
    // A static in an inline function is one object for the whole program, so directors and items
    // in different source files write to the same list.
    static std::vector<std::string> log;
    return log;
}

// LogDirector needs this before RectItem is defined, and the body has to know both types.
inline std::string Name(const EEventSource* source);

// Enter, Start, Exit and Changed only log and run hooks, while the other overrides go on to
// EDirector. A hook left empty changes nothing.
class LogDirector : public EDirector
{
public:
    explicit LogDirector(std::string name, EDirector* parent = nullptr)
        : EDirector(parent), m_name(std::move(name))
    {
    }
    // The name is still alive here, so the log shows when a director is destroyed relative to its
    // exit.
    ~LogDirector() override { Log().push_back(m_name + " delete"); }

    void Enter() override
    {
        // The entry is logged before the hook runs, so whatever the hook causes comes after it in
        // the log.
        Log().push_back(m_name + " enter");
        if (onEnter)
            onEnter();
    }
    void Start() override
    {
        Log().push_back(m_name + " start");
        if (onStart)
            onStart();
    }
    void Resume() override
    {
        Log().push_back(m_name + " resume");
        EDirector::Resume();
    }
    void Idle() override
    {
        // Idle turns are not logged, since they would swamp the list. The hook runs before the
        // base class's turn, so input it queues is already waiting by then.
        if (onIdle)
            onIdle();
        EDirector::Idle();
    }
    void Exit(int16_t destroying) override
    {
        Log().push_back(m_name + " exit " + std::to_string(destroying));
    }
    void Changed() override { Log().push_back(m_name + " changed"); }
    int16_t KeyDown(int16_t key, int16_t modifiers) override
    {
        // A key hook replaces the base handling altogether, and its result is what the caller
        // gets; onClick works the same way.
        if (onKey)
            return onKey(key, modifiers);
        return EDirector::KeyDown(key, modifiers);
    }
    int16_t ItemClicked(CPoint16 point, EEventSource* source, int16_t modifiers) override
    {
        Log().push_back(m_name + " clicked " + Name(source));
        if (onClick)
            return onClick(point, source, modifiers);
        return EDirector::ItemClicked(point, source, modifiers);
    }
    void ItemNotify(EEventSource* source, int32_t value) override
    {
        Log().push_back(m_name + " notify " + Name(source) + " " + std::to_string(value));
        EDirector::ItemNotify(source, value);
    }
    void ItemMouseEnter(EEventSource* source, CPoint16 p) override
    {
        Log().push_back(m_name + " enter " + Name(source));
        EDirector::ItemMouseEnter(source, p);
    }
    void ItemMouseWithin(EEventSource* source, CPoint16 p) override
    {
        Log().push_back(m_name + " within " + Name(source));
        EDirector::ItemMouseWithin(source, p);
    }
    void ItemMouseLeave(EEventSource* source) override
    {
        Log().push_back(m_name + " leave " + Name(source));
        EDirector::ItemMouseLeave(source);
    }
    void Command(int16_t id, intptr_t parameter) override
    {
        Log().push_back(m_name + " command " + std::to_string(id));
        lastParameter = parameter;
        EDirector::Command(id, parameter);
    }

    const std::string& GetName() const { return m_name; }

    std::function<void()> onEnter;
    std::function<void()> onStart;
    std::function<void()> onIdle;
    std::function<int16_t(int16_t, int16_t)> onKey;
    std::function<int16_t(CPoint16, EEventSource*, int16_t)> onClick;
    intptr_t lastParameter = 0;

private:
    std::string m_name;
};

// A rectangle that is hit exactly inside it, tolerantly within 3 pixels.
class RectItem : public EVisualItem
{
public:
    RectItem(std::string name, EDirector* owner, CRect16 rect, int16_t layer)
        : EVisualItem(owner, 1), m_name(std::move(name)), m_rect(rect)
    {
        SetLayer(layer);
    }
    void BoundsChanged() override {}
    // Keeps the item it was given when joining the draw order, so that a test can check its place.
    void SetDrawOrder(EVisualItem* front) override { frontAtJoin = front; }
    CPoint16 GetPosition() override { return CPoint16(m_rect.left, m_rect.top); }
    void Invalidate() override {}
    int16_t Update() override { return 1; }
    int16_t HitTest(CPoint16 p, int16_t tolerant) override
    {
        // Visibility comes first, so a hidden item is missed even by a tolerant test.
        if (!IsVisible())
            return 0;
        if (m_rect.Contains(p))
            return 1;
        // For a rectangle starting at x 10 the grown one starts at 7: a point at x 8 is a hit only
        // when the caller asks for tolerance.
        CRect16 grown(m_rect.left - 3, m_rect.top - 3, m_rect.right + 3, m_rect.bottom + 3);
        return tolerant && grown.Contains(p) ? 1 : 0;
    }
    // Rectangles take no part in scanning; -1 says that no point was added.
    int16_t AddScanItem(CPoint16, int16_t) override { return -1; }
    int16_t MouseDown(CPoint16 p, int16_t modifiers) override
    {
        Log().push_back(m_name + " down " + std::to_string(modifiers));
        return EVisualItem::MouseDown(p, modifiers);
    }
    void MouseEnter(CPoint16 p) override
    {
        Log().push_back(m_name + " enter");
        EVisualItem::MouseEnter(p);
    }
    void MouseWithin(CPoint16 p) override
    {
        Log().push_back(m_name + " within");
        EVisualItem::MouseWithin(p);
    }
    void MouseLeave() override
    {
        Log().push_back(m_name + " leave");
        EVisualItem::MouseLeave();
    }
    const std::string& GetName() const { return m_name; }

    EVisualItem* frontAtJoin = nullptr;

private:
    std::string m_name;
    CRect16 m_rect;
};

inline std::string Name(const EEventSource* source)
{
    // The casts find the real type behind the base pointer. Any other source, such as a film strip
    // button, is logged as "?", and a null pointer as "null".
    if (auto* d = dynamic_cast<const LogDirector*>(source))
        return d->GetName();
    if (auto* i = dynamic_cast<const RectItem*>(source))
        return i->GetName();
    return source ? "?" : "null";
}

// The module object of module 2: its constructor pushes the first director.
class TestModule : public EObjectCORE
{
public:
    TestModule(ModuleJumpTable* table, EDirector* first, Callback exit = nullptr,
               int16_t pushed = 0)
        : EObjectCORE(table, exit, pushed)
    {
        // Pushing only requests the change; running the deferred transitions here makes the
        // director current before the constructor returns.
        PushDirector(first);
        RunDeferredTransitions();
    }
    // The first director is made once the module object exists, so that its
    // items and idlers join this module object.
    TestModule(ModuleJumpTable* table, const std::function<EDirector*()>& first)
        : EObjectCORE(table, nullptr, 0)
    {
        // The factory runs in the body, after the base class has been constructed, and not in the
        // caller's argument list.
        PushDirector(first());
        RunDeferredTransitions();
    }
};

// Makes module 2's Init entry build the module with what `build` returns as
// its first director.
inline std::function<EDirector*()>& FirstDirectorFactory()
{
    // Kept outside the fixture because the Init lambda captures nothing and still has to reach the
    // factory.
    static std::function<EDirector*()> factory;
    return factory;
}

class FrameworkTest : public kvtest::EngineAppTest
{
protected:
    // The list outlives each test, so entries left by the one before, including its directors'
    // deletions, have to be dropped.
    FrameworkTest() { Log().clear(); }

    // Starts the engine and enters module 2 as a framework module whose
    // first director comes from the factory.
    void EnterFramework(std::function<EDirector*()> first)
    {
        // The factory must be stored before EnterModule, which runs the Init entry that reads it.
        FirstDirectorFactory() = std::move(first);
        app.tables[2].Init = [] {
            new TestModule(&GetTable(), FirstDirectorFactory());
            StopWatchCursor();
        };
        app.EnterModule(2, 1);
    }

    static ModuleJumpTable& GetTable() { return *g_CoreApp->ApplicationJumpTable(2); }
    EObjectCORE* Module() { return GetCurrentModule(); }
};

} // namespace fwtest
