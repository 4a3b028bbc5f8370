#pragma once

// The light lab as module 4: its jump table and entries, the objects that
// live from its Init to its Exit, the lab-wide flags, and the busy and
// bubble-help brackets that every long lab operation runs between.

#include "engine/runtime/CoreApp.h"
#include "engine/runtime/Geometry.h"
#include "framework/LabTableHook.h"
#include "labs/rovar/LabConstants.h"

#include <cstdint>

class CBublHelpManager;
class CCorAnim;
class CCoreBtn;
class CPartsBin;
class CGagPlayer;
class CUserTableWizard;

// The module's table, as the application object hands it to the engine.
extern ModuleJumpTable LabModuleJumpTable;

// Module-lifetime objects: null while the lab is not entered. The table
// screen is also the framework's g_LabTable, through which sprite buttons
// read the pointer.
extern CUserTableWizard* g_LabTableScreen;
extern CPartsBin* g_PartsBin;
extern CGagPlayer* g_GagPlayer;
extern CCoreBtn* g_LabExitButton;
extern CBublHelpManager* g_LabBubbleHelp;
// The narrator's clip bank as a resource copy, while one is loaded; the
// lab's Exit frees it.
extern void* g_NarratorClips;

// Lab-wide flags.
extern int16_t g_LabIdleBusy;
extern int16_t g_LabBusyReleased;
extern int16_t g_LabBubbleHelpAvailable;
extern int16_t g_LabBubbleHelpOn;
extern int16_t g_LabCursorShape;
extern int16_t g_LabSuspendedForBook;
extern int16_t g_QuickPanelOpen;
extern int16_t g_SlowMachine;
// Set by the table screen when a table was opened while the beam was off.
extern int16_t g_RetraceAfterOpen;

// The entries.
void LabModuleInit();
void LabModuleStart();
void LabModuleIdle();
void LabModuleKeyDown(int16_t key);
int16_t LabModuleAnimClicked(CCorAnim* anim, int16_t spriteId);
void LabModuleExit();
void LabModuleNotify(int16_t code);
void LabModuleAnimEvent(CCorAnim* anim, int32_t value);
int16_t LabModuleMouseDown(CPoint16 point);
// A scan point was chosen: only the save dialog offers them.
void LabModulePointItemSelected(int16_t code);

// The busy bracket: the watch cursor shows and the engine drops input
// between the two. It does not nest.
void BeginLabBusy();
void EndLabBusy();
// Every input entry brackets its work with Disable ... Enable.
void EnableLabBubbleHelp();
void DisableLabBubbleHelp();
// Registers a sprite that has bubble help; nothing while help is not
// available.
void AddLabBubbleSprite(CCorAnim* sprite);

// The close callback of a slide-in panel the lab opened.
void QuickPanelClosed();

// What the lab asks of its neighbours, which the program installs: entering
// the reference book on its light section, and the slide-in help panel with
// a content (closing with QuickPanelClosed). Without them the book and help
// commands do nothing.
struct LabNeighbours
{
    void (*enterBook)() = nullptr;
    void (*showQuickPanel)(int16_t content) = nullptr;
    // A panel that closes by itself after the sound or `timeout` ticks;
    // returns when it has closed.
    void (*showQuickPanelTimed)(int16_t content, int32_t timeout, int16_t sound) = nullptr;
};
void SetLabNeighbours(const LabNeighbours& neighbours);
// The table screen's book command.
void LabEnterBook();
// The table screen's help command.
void LabOpenQuickPanel(int16_t content);
// The challenges' topic panel; false when no panel can be shown.
bool LabShowQuickPanelTimed(int16_t content, int32_t timeout, int16_t sound);

// Shows the pointer shape through the table screen, or on the real pointer
// without one.
void LabSetCursorShape(int16_t shape);

// Why the last entry was refused (empty when the lab is running).
const char* LabEntryError();

int16_t AbsShort(int16_t v);
float AbsFloat(float v);
double AbsDouble(double v);
