#pragma once

// What the table screen asks of the rest of the lab: the parts bin, the
// lab-wide flags and the lab module's own input entries. They are answered
// above the screen (TableScreenLinks.cpp), so the screen includes none of
// those parts.

#include "engine/runtime/Geometry.h"
#include "labs/rovar/LabConstants.h"

#include <cstdint>

class CCorAnim;
class CObstacle;

bool LabBinIsCarrying();
int LabBinCountItems();
// One more (or one fewer when `increment` is 0) of the part's kind in the bin.
void LabBinAdjustCount(CObstacle* part, int16_t increment);
void LabBinRefreshDrawer();
void LabBinOpenDrawer();
void LabBinCloseDrawer();
int16_t LabBinCurrentDrawer();
// Whether the bin shows the drawer from its first item.
bool LabBinShowsDrawerStart(int16_t drawer);
void LabBinSelectDrawer(int16_t drawer);
bool LabBinAnimationsRunning();
CPoint16 LabBinTourPoint(int16_t target);
CCorAnim* LabBinTourSprite(int16_t target);
int16_t LabBinClick(CCorAnim* anim, int16_t spriteId);

// The lab module's entries, for the tour's synthetic input.
int16_t LabAnimClicked(CCorAnim* anim, int16_t spriteId);
int16_t LabMouseDown(CPoint16 point);

int16_t LabCursorShape();
void SetLabCursorShape(int16_t shape);
void LabBeginBusy();
void LabEndBusy();
void LabSetIdleBusy(int16_t busy);
int16_t LabIdleBusy();
void LabEnterBook();

// The product preference word the challenge start button reads, and the
// user's permissions to save and to print.
int16_t LabChallengeOption();
bool LabPrefsAllowSave();
bool LabPrefsAllowPrint();
// The challenges, while their controller exists and a series runs.
bool LabChallengeActive();
// Speaks the clip through the challenges' narrator; false when there is
// none. `cut` (when given) tells whether a click cut it short.
bool LabNarratorSpeak(int16_t clip, bool* cut = nullptr);
void LabChallengeTraced();
void LabChallengeReloadLayout();
int16_t LabChallengeTopicPanel();
void LabChallengeStart();
void LabChallengeStop();
void LabChallengeHint();
void LabChallengeChooseTopic();
bool LabChallengePanelShown();
// A slot dialog of the table screen is open.
bool LabDialogOpen();

class CCoreBtn;
void LabAddBubbleHelp(CCoreBtn* button);
// The slide-in help panel with the given content.
void LabShowQuickPanel(int16_t content);
