#pragma once

// The light lab as module 4: its jump table and entries and its neighbours.
// What it shares with the lab's parts (the objects that live from its Init
// to its Exit, the lab-wide flags and brackets) is in LabShared.h.

#include "engine/runtime/CoreApp.h"
#include "engine/runtime/Geometry.h"
#include "framework/LabTableHook.h"
#include "labs/rovar/LabConstants.h"
#include "labs/rovar/LabShared.h"

#include <cstdint>

class CCorAnim;

// The module's table, as the application object hands it to the engine.
extern ModuleJumpTable LabModuleJumpTable;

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

// Why the last entry was refused (empty when the lab is running).
const char* LabEntryError();

int16_t AbsShort(int16_t v);
float AbsFloat(float v);
double AbsDouble(double v);
