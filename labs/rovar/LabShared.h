#pragma once

// What the lab module shares with the lab's parts, which include this and
// not the module: the objects that live from the module's Init to its
// Exit, the lab-wide flags, and the busy and bubble-help brackets that
// every long lab operation runs between. The module defines all of them.

#include <cstdint>

class CBublHelpManager;
class CCorAnim;
class CCoreBtn;
class CPartsBin;
class CGagPlayer;
class CUserTableWizard;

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
// Set (and defined) by the table screen when a table was opened while the
// beam was off.
extern int16_t g_RetraceAfterOpen;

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

// The challenges' topic panel; false when no panel can be shown.
bool LabShowQuickPanelTimed(int16_t content, int32_t timeout, int16_t sound);

// Shows the pointer shape through the table screen, or on the real pointer
// without one.
void LabSetCursorShape(int16_t shape);
