// The table screen's view of the rest of the lab, answered here above the
// screen so that the screen includes none of it: the parts bin, the lab's
// flags and brackets, the challenges and the lab module's own input entries.

#include "labs/rovar/screen/LabLinks.h"

#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/UserPrefs.h"
#include "framework/CCoreBtn.h"
#include "labs/rovar/LabModule.h"
#include "labs/rovar/PartsBin.h"
#include "labs/rovar/challenge/ChallengeCoach.h"
#include "labs/rovar/challenge/Narrator.h"
#include "labs/rovar/screen/UserTableWizard.h"
#include "platform/byteorder.h"

bool LabBinIsCarrying()
{
    return g_PartsBin && g_PartsBin->IsCarrying();
}
int LabBinCountItems()
{
    return g_PartsBin ? g_PartsBin->CountItems() : 0;
}
void LabBinAdjustCount(CObstacle* part, int16_t increment)
{
    if (g_PartsBin)
        g_PartsBin->AdjustCount(part, increment);
}
void LabBinRefreshDrawer()
{
    if (g_PartsBin)
        g_PartsBin->RefreshDrawer();
}
void LabBinOpenDrawer()
{
    if (g_PartsBin)
        g_PartsBin->OpenDrawer();
}
void LabBinCloseDrawer()
{
    if (g_PartsBin)
        g_PartsBin->CloseDrawer();
}
// Without a bin the answer is drawer 1. With one, its 32-bit number is narrowed, and a bin with no
// drawer selected yet reports its initial -1.
int16_t LabBinCurrentDrawer()
{
    return g_PartsBin ? static_cast<int16_t>(g_PartsBin->GetCurrentDrawer()) : 1;
}
// True means the drawer is current and its window stands at the first item. Without a bin the
// answer is also true, unlike the other yes-or-no queries of the bin here, which then say false.
bool LabBinShowsDrawerStart(int16_t drawer)
{
    return !g_PartsBin ||
           (g_PartsBin->GetCurrentDrawer() == drawer && g_PartsBin->GetFirstVisible() == 0);
}
void LabBinSelectDrawer(int16_t drawer)
{
    if (g_PartsBin)
        g_PartsBin->SelectDrawer(drawer);
}
bool LabBinAnimationsRunning()
{
    return g_PartsBin && g_PartsBin->IsGliding();
}
// The fixed point (100, 200) stands in when there is no bin, while LabBinTourSprite then gives
// null, so a caller has to allow for a point without a sprite.
CPoint16 LabBinTourPoint(int16_t target)
{
    return g_PartsBin ? g_PartsBin->GetItemPos(target) : CPoint16(100, 200);
}
CCorAnim* LabBinTourSprite(int16_t target)
{
    return g_PartsBin ? g_PartsBin->GetItemAnim(target) : nullptr;
}
// Zero says the click was not the bin's, which is also the answer when there is no bin.
int16_t LabBinClick(CCorAnim* anim, int16_t spriteId)
{
    return g_PartsBin ? g_PartsBin->HandleClick(anim, spriteId) : 0;
}
int16_t LabAnimClicked(CCorAnim* anim, int16_t spriteId)
{
    return LabModuleAnimClicked(anim, spriteId);
}
int16_t LabMouseDown(CPoint16 point)
{
    return LabModuleMouseDown(point);
}
int16_t LabCursorShape()
{
    return g_LabCursorShape;
}
void SetLabCursorShape(int16_t shape)
{
    g_LabCursorShape = shape;
}
void LabBeginBusy()
{
    BeginLabBusy();
}
void LabEndBusy()
{
    EndLabBusy();
}
void LabSetIdleBusy(int16_t busy)
{
    g_LabIdleBusy = busy;
}
int16_t LabIdleBusy()
{
    return g_LabIdleBusy;
}
int16_t LabChallengeOption()
{
    // The preferences are loaded before the record is asked for. The size is in bytes, and the
    // value is read low byte first from offset 2: bytes 05 00 there give 5.
    LoadUserPrefs();
    uint16_t size = 0;
    const auto* record = static_cast<const uint8_t*>(GetAppPrefsRecord(&size));
    // The product record's second word; a record too short to hold it
    // keeps the default.
    return record && size >= 4 ? int16_t(platform::LoadU16LE(record + 2)) : int16_t(1);
}
bool LabPrefsAllowSave()
{
    return GetPrefsField52() != 0;
}
bool LabPrefsAllowPrint()
{
    return GetPrefsField8() != 0;
}
bool LabDialogOpen()
{
    return g_LabTableScreen && g_LabTableScreen->HasSlotDialog();
}
void LabAddBubbleHelp(CCoreBtn* button)
{
    if (button && g_LabBubbleHelpAvailable)
        AddLabBubbleSprite(button->GetAnim());
}
void LabShowQuickPanel(int16_t content)
{
    LabOpenQuickPanel(content);
}

bool LabChallengeActive()
{
    return g_ChallengeCoach && g_ChallengeCoach->IsActive();
}
// The result tells whether there was a narrator, not whether the clip was heard to its end; that
// goes to cut, which may be null and is left untouched when the result is false.
bool LabNarratorSpeak(int16_t clip, bool* cut)
{
    if (!g_Narrator)
        return false;
    // The clip list handed to the narrator ends with a 0.
    const int16_t clips[] = {clip, 0};
    const int16_t c = g_Narrator->Speak(clips, 1, -1, 1, 1);
    if (cut)
        *cut = c != 0;
    return true;
}
void LabChallengeTraced()
{
    if (g_ChallengeCoach)
        g_ChallengeCoach->NoteTableTraced();
}
// Asks for a running challenge, not just for a coach, because a stopped coach still holds its last
// record and would put that layout on the table.
void LabChallengeReloadLayout()
{
    if (LabChallengeActive())
        g_ChallengeCoach->ReloadLayout();
}
int16_t LabChallengeTopicPanel()
{
    return LabChallengeActive() ? g_ChallengeCoach->GetTopicPanelId() : int16_t{1};
}
// The 0 leaves out the spoken intro, so the challenge at the saved position starts at once.
void LabChallengeStart()
{
    if (g_ChallengeCoach)
        g_ChallengeCoach->Start(0);
}
void LabChallengeStop()
{
    if (g_ChallengeCoach)
        g_ChallengeCoach->Stop();
}
// A null button counts as the next-hint button in ShowNextHint, so the hint comes with its remark
// and flashing.
void LabChallengeHint()
{
    if (g_ChallengeCoach)
        g_ChallengeCoach->ShowNextHint(nullptr);
}
void LabChallengeChooseTopic()
{
    if (g_ChallengeCoach)
        g_ChallengeCoach->ChooseTopic();
}
bool LabChallengePanelShown()
{
    return g_ChallengeCoach && g_ChallengeCoach->IsPanelShown();
}
