#include "labs/rovar/LabModule.h"

#include "engine/media/SoundApi.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "engine/runtime/UserPrefs.h"
#include "framework/CBublHelpManager.h"
#include "framework/CCoreBtn.h"
#include "framework/SpriteGlue.h"
#include "labs/rovar/GagPlayer.h"
#include "labs/rovar/PartsBin.h"
#include "labs/rovar/challenge/ChallengeCoach.h"
#include "labs/rovar/challenge/ChoicePopup.h"
#include "labs/rovar/optics/Obstacle.h"
#include "labs/rovar/optics/ObstacleHost.h"
#include "labs/rovar/optics/ShapeTables.h"
#include "labs/rovar/optics/TargetObstacle.h"
#include "labs/rovar/screen/UserTableWizard.h"
#include "labs/rovar/table/TableWizard.h"
#include "platform/msgbox.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

CUserTableWizard* g_LabTableScreen = nullptr;
CPartsBin* g_PartsBin = nullptr;
CGagPlayer* g_GagPlayer = nullptr;
CCoreBtn* g_LabExitButton = nullptr;
CBublHelpManager* g_LabBubbleHelp = nullptr;
void* g_NarratorClips = nullptr;

int16_t g_LabIdleBusy = 1;
int16_t g_LabBusyReleased = 0;
int16_t g_LabBubbleHelpAvailable = 0;
int16_t g_LabBubbleHelpOn = 0;
int16_t g_LabCursorShape = 0;
int16_t g_LabSuspendedForBook = 0;
int16_t g_QuickPanelOpen = 0;
int16_t g_SlowMachine = 0;

namespace {

constexpr int16_t kSlowSetUpTicks = 85;
constexpr int16_t kSoundExit = 8980;
constexpr int16_t kSoundProbeOff = 882;
constexpr int16_t kAfterClickSprite = 49;
constexpr int16_t kExitPicture = 10;
constexpr int16_t kHelpTable = 360;
constexpr int16_t kHelpStrings = 800;
constexpr int16_t kBubblePictures = 7900;
constexpr int16_t kBubbleFont = 831;
constexpr int16_t kBubbleColour = 52;

// One of the lab's objects, owned here and named by the global the Parts'
// code reads; the global is cleared once the object has gone.
template <class T> class Published
{
public:
    explicit Published(T*& global) : m_global(global) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;
    ~Published() { Reset(); }

    template <class... Args> T* Make(Args&&... args)
    {
        Reset();
        m_object = std::make_unique<T>(std::forward<Args>(args)...);
        m_global = m_object.get();
        return m_object.get();
    }
    void Reset()
    {
        m_object.reset();
        m_global = nullptr;
    }

private:
    T*& m_global;
    std::unique_ptr<T> m_object;
};

// What nothing in the lab makes: whoever makes one publishes it in its
// global and leaves it to the lab's end.
template <class T> void LetGo(T*& global)
{
    std::unique_ptr<T>{global}.reset();
    global = nullptr;
}

// A resource copy that whoever loads it publishes in its global and leaves
// to the lab's end.
class LeftResourceCopy
{
public:
    explicit LeftResourceCopy(void*& global) : m_global(global) {}
    LeftResourceCopy(const LeftResourceCopy&) = delete;
    LeftResourceCopy& operator=(const LeftResourceCopy&) = delete;
    ~LeftResourceCopy() { Reset(); }

    void Reset()
    {
        if (m_global)
            FreeResourceCopy(m_global);
        m_global = nullptr;
    }

private:
    void*& m_global;
};

// Everything that lives from the lab's Init to its Exit. Going is one
// order, spelled out in the destructor.
struct LabObjects
{
    LabObjects() = default;
    LabObjects(const LabObjects&) = delete;
    LabObjects& operator=(const LabObjects&) = delete;
    ~LabObjects();

    Published<CBublHelpManager> bubbleHelp{g_LabBubbleHelp};
    LeftResourceCopy narratorClips{g_NarratorClips};
    Published<CUserTableWizard> table{g_LabTableScreen};
    Published<CCoreBtn> exitButton{g_LabExitButton};
    Published<CPartsBin> bin{g_PartsBin};
};

LabObjects::~LabObjects()
{
    // A popup still up has the lab's entries patched: they come back first.
    DismissChoicePopup();
    LetGo(g_GagPlayer);
    bubbleHelp.Reset();
    narratorClips.Reset();
    bin.Reset();
    // The framework's buttons stop asking the table screen before it goes.
    g_LabTable = nullptr;
    table.Reset();
    exitButton.Reset();
    // The controller saves the child's progress on its way, and takes its
    // narrator and g_Narrator with it.
    if (g_ChallengeCoach)
        g_ChallengeCoach->SaveProgress();
    LetGo(g_ChallengeCoach);
}

std::optional<LabObjects> s_objects;
LabNeighbours s_neighbours;
std::string s_entryError;

void RefuseEntry(const std::string& why)
{
    s_entryError = why;
    platform::MessageBox("The light lab cannot start: " + why,
                         g_CoreApp ? g_CoreApp->GetTitle() : "",
                         platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

} // namespace

ModuleJumpTable LabModuleJumpTable = [] {
    ModuleJumpTable t{};
    t.Init = LabModuleInit;
    t.Start = LabModuleStart;
    t.Idle = LabModuleIdle;
    t.KeyDown = LabModuleKeyDown;
    t.AnimClicked = LabModuleAnimClicked;
    t.Exit = LabModuleExit;
    t.Notify = LabModuleNotify;
    t.AnimEvent = LabModuleAnimEvent;
    t.MouseDown = LabModuleMouseDown;
    t.PointItemSelected = LabModulePointItemSelected;
    return t;
}();

// --- brackets ---------------------------------------------------------------------------

void BeginLabBusy()
{
    if (g_LabBusyReleased) {
        StartWatchCursor();
        g_LabBusyReleased = 0;
    }
}

void EndLabBusy()
{
    if (!g_LabBusyReleased) {
        StopWatchCursor();
        g_LabBusyReleased = 1;
    }
}

void EnableLabBubbleHelp()
{
    if (g_LabBubbleHelpOn)
        return;
    if (g_LabTableScreen &&
        (g_LabTableScreen->IsBusy() || g_LabTableScreen->GetToolMode() == kToolModeProbe ||
         g_LabTableScreen->IsGhostActive()))
        return;
    if (g_LabBubbleHelpAvailable && g_LabBubbleHelp)
        g_LabBubbleHelp->Enable();
    g_LabBubbleHelpOn = 1;
}

void DisableLabBubbleHelp()
{
    if (!g_LabBubbleHelpOn)
        return;
    if (g_LabBubbleHelpAvailable && g_LabBubbleHelp)
        g_LabBubbleHelp->Disable();
    g_LabBubbleHelpOn = 0;
}

void AddLabBubbleSprite(CCorAnim* sprite)
{
    if (g_LabBubbleHelp && sprite)
        g_LabBubbleHelp->AddSprite(sprite);
}

void QuickPanelClosed()
{
    g_QuickPanelOpen = 0;
}

void SetLabNeighbours(const LabNeighbours& neighbours)
{
    s_neighbours = neighbours;
}

void LabEnterBook()
{
    if (!s_neighbours.enterBook)
        return;
    g_LabSuspendedForBook = 1;
    s_neighbours.enterBook();
}

bool LabShowQuickPanelTimed(int16_t content, int32_t timeout, int16_t sound)
{
    if (!s_neighbours.showQuickPanelTimed || g_QuickPanelOpen)
        return false;
    g_QuickPanelOpen = 1;
    s_neighbours.showQuickPanelTimed(content, timeout, sound);
    g_QuickPanelOpen = 0;
    return true;
}

void LabOpenQuickPanel(int16_t content)
{
    if (!s_neighbours.showQuickPanel || g_QuickPanelOpen)
        return;
    g_QuickPanelOpen = 1;
    s_neighbours.showQuickPanel(content);
}

// --- the pointer ------------------------------------------------------------------------

void LabSetCursorShape(int16_t shape)
{
    if (g_LabTableScreen)
        g_LabTableScreen->SetCursorShape(shape, 0);
    else
        SetMouseCursorSprite(shape, 0);
}

const char* LabEntryError()
{
    return s_entryError.c_str();
}

// --- entries --------------------------------------------------------------------------------

void LabModuleInit()
{
    g_LabBubbleHelpAvailable = 1;
    const uint32_t started = TickCount();
    g_TraceStatus = int32_t(TraceStatus::Normal);
    g_QuickPanelOpen = 0;
    g_LabBubbleHelpOn = 0;
    g_LabSuspendedForBook = 0;
    g_RetraceAfterOpen = 0;
    g_LabCursorShape = 0;
    s_entryError.clear();
    // Made first, so that the Exit of a refused entry still lets go of what
    // others left to the lab.
    s_objects.emplace();

    SetAnimFrameDelay(0);
    SetTableGeometry(kLabTableSize, kLabTableOrigin);

    std::string error;
    ClearObstacleShapes();
    if (!LoadObstacleShapes(&error)) {
        RefuseEntry(error);
        return;
    }
    ClearTargetDotTable();
    if (!LoadTargetDotTable(&error)) {
        FreeObstacleShapes();
        RefuseEntry(error);
        return;
    }

    s_objects->bubbleHelp.Make(kHelpTable, kHelpStrings, kBubblePictures, kBubbleFont, 12,
                               kBubbleColour);
    PreloadAnimResources(101);
    PreloadAnimResources(102);

    s_objects->table.Make()->CreateControls();

    s_objects->exitButton.Make()->Create(kExitPicture, 29, 445, 51, 31);
    AddLabBubbleSprite(g_LabExitButton->GetAnim());

    s_objects->bin.Make(g_LabTableScreen->GetBinHost());
    g_PartsBin->Create(CPoint16(0, 0), 2);
    g_PartsBin->FillDrawers(nullptr);
    g_PartsBin->SelectDrawer(1);
    g_PartsBin->OpenDrawer();

    EnableSpot(0, 1);
    Delay(0);
    UpdateScreen(0);
    g_SlowMachine = TickCount() - started > kSlowSetUpTicks ? 1 : 0;
}

void LabModuleStart()
{
    if (!s_entryError.empty()) {
        // Nothing of the lab was made: back to where the child came from.
        RequestQuit();
        return;
    }
    g_LabBusyReleased = 0;
    FlushEvents(0xFFFF);
    if (g_LabTableScreen)
        g_LabTableScreen->Init(kLabTableFrame);
    if (WaitSoundsOrClick())
        DumpSounds();
    EnableLabBubbleHelp();
    g_LabBusyReleased = 1;
    StartWatchCursor();
    g_LabIdleBusy = 0;
}

void LabModuleIdle()
{
    if (g_LabIdleBusy || !g_PartsBin)
        return;
    g_LabIdleBusy = 1;
    if (g_LabTableScreen && g_LabTableScreen->IsBeamSwitchDown())
        g_LabTableScreen->CheckTargetHolds();
    if (g_LabTableScreen && g_LabTableScreen->IsBusy()) {
        if (g_LabCursorShape != 0) {
            LabSetCursorShape(0);
            g_LabCursorShape = 0;
        }
        g_LabIdleBusy = 0;
        return;
    }

    // A test that finds something without naming a shape (a fixed part's
    // handle, the beams-only view) keeps the pointer as it is.
    int16_t shape = g_LabCursorShape;
    int16_t hover = -1;
    bool found = false;
    for (int16_t pass = 0; pass < 2 && !found; ++pass) {
        found = g_PartsBin->HoverTest(pass, &shape, &hover) != 0;
        if (!found && g_LabTableScreen)
            found = g_LabTableScreen->HoverQuery(pass, &shape, &hover) != 0;
    }
    if (!found)
        hover = -1;
    if (found && shape != g_LabCursorShape) {
        LabSetCursorShape(shape);
        g_LabCursorShape = shape;
    } else if (!found && g_LabCursorShape != 0) {
        LabSetCursorShape(0);
        g_LabCursorShape = 0;
    }

    if (!g_PartsBin->IsCarrying() && !(g_LabTableScreen && (g_LabTableScreen->HasPendingObject() ||
                                                            g_LabTableScreen->IsRotating())))
        g_PartsBin->ShowHoverLabel(hover);
    if (g_LabBubbleHelp)
        g_LabBubbleHelp->Idle();
    g_LabIdleBusy = 0;
}

void LabModuleKeyDown(int16_t key)
{
    DisableLabBubbleHelp();
    if (g_LabTableScreen)
        g_LabTableScreen->HandleKey(key);
    EnableLabBubbleHelp();
}

int16_t LabModuleAnimClicked(CCorAnim* anim, int16_t spriteId)
{
    if (!g_PartsBin)
        return 0;
    DisableLabBubbleHelp();
    if (g_LabTableScreen)
        g_LabTableScreen->ResetTargets(1);

    if (g_LabExitButton && g_LabExitButton->OwnsSprite(anim)) {
        PlaySound(kSoundExit, 0, 0);
        if (g_LabExitButton->Track()) {
            if (WaitSoundsOrClick())
                DumpSounds();
            RequestQuit();
        }
        return 1;
    }

    int16_t handled = 0;
    if (g_ChallengeCoach && g_ChallengeCoach->HandlePanelClick(anim)) {
        handled = 1;
    } else if (g_PartsBin->HandleClick(anim, spriteId)) {
        if (std::unique_ptr<CObstacle> part = g_PartsBin->TakeCarriedItem()) {
            // The table screen places the part or sends it back.
            if (g_LabTableScreen)
                g_LabTableScreen->DropFromBin(std::move(part));
        }
        if (g_ChallengeCoach && g_ChallengeCoach->IsActive())
            g_ChallengeCoach->AdvanceAfterSolve();
        handled = 1;
    } else if (g_LabTableScreen && g_LabTableScreen->HandleCommand(anim, spriteId)) {
        if (g_LabSuspendedForBook)
            return 1;
        g_LabTableScreen->DropHeld();
        if (g_ChallengeCoach && g_ChallengeCoach->IsActive())
            g_ChallengeCoach->AdvanceAfterSolve();
        handled = 1;
    }

    EnableLabBubbleHelp();
    if (handled) {
        if (LabGhostActive() && GetMouseClick(0) && g_LabTableScreen)
            g_LabTableScreen->RequestGhostStop();
        FlushEvents(0xFFFF);
    }
    PreLoadSprite(kAfterClickSprite);
    return handled;
}

int16_t LabModuleMouseDown(CPoint16 point)
{
    if (!g_LabTableScreen)
        return 0;
    if (g_LabTableScreen->GetToolMode() == kToolModeProbe) {
        PlaySound(kSoundProbeOff, 0, 0);
        g_LabTableScreen->SetToolMode(kToolModeNormal);
        return 1;
    }
    // While the panel is up only its picture takes presses; the engine
    // delivers those as clicks on it.
    if (g_LabTableScreen->IsPanelShown() && !g_LabTableScreen->IsBusy())
        return g_LabTableScreen->HitsOverlayMask(point) ? 0 : 1;
    return 0;
}

void LabModulePointItemSelected(int16_t)
{
    if (g_LabTableScreen)
        g_LabTableScreen->HandleScanPoint();
}

void LabModuleAnimEvent(CCorAnim* anim, int32_t value)
{
    if (!g_LabTableScreen)
        return;
    switch (value) {
    case kTargetHoldEvent:
        g_LabTableScreen->NoteTargetAnimEvent(anim);
        break;
    case kTargetDotsEvent:
        g_LabTableScreen->NoteDotAnimEvent(anim);
        break;
    case kGlideEvent:
        g_LabTableScreen->AdvanceGlide();
        break;
    default:
        break;
    }
}

void LabModuleNotify(int16_t code)
{
    LoadUserPrefs();
    if (code == kNotifyResumed) {
        g_LabSuspendedForBook = 0;
        EnableLabBubbleHelp();
    } else if (code == kNotifySuspended && g_ChallengeCoach && g_ChallengeCoach->IsActive()) {
        g_ChallengeCoach->SaveProgress();
    }
}

void LabModuleExit()
{
    s_objects.reset();
    // Elements hold pointers into the optics tables: they went first. The
    // tables are let go here and not by the lab's objects, which a program
    // ended with the lab kept under another module takes down only among
    // its static objects, after the tables' own owners are gone.
    FreeObstacleShapes();
    FreeTargetDotTable();
    g_LabIdleBusy = 1;
    g_LabBubbleHelpOn = 0;
    g_LabCursorShape = 0;
}

// --- small helpers ------------------------------------------------------------------------

int16_t AbsShort(int16_t v)
{
    return v < 0 ? static_cast<int16_t>(-v) : v;
}

float AbsFloat(float v)
{
    return v < 0 ? -v : v;
}

double AbsDouble(double v)
{
    return v < 0 ? -v : v;
}
