// The table screen's view of the rest of the lab. Until the lab module and
// its parts bin are in, the bin is empty and the lab's flags live here.

#include "labs/rovar/screen/LabLinks.h"

namespace {
int16_t s_shape = 0;
int16_t s_idle = 0;
} // namespace
bool LabBinIsCarrying()
{
    return false;
}
int LabBinCountItems()
{
    return 0;
}
void LabBinRefreshDrawer()
{
}
void LabBinOpenDrawer()
{
}
void LabBinCloseDrawer()
{
}
int16_t LabBinCurrentDrawer()
{
    return 1;
}
bool LabBinShowsDrawerStart(int16_t)
{
    return true;
}
void LabBinSelectDrawer(int16_t)
{
}
bool LabBinAnimationsRunning()
{
    return false;
}
CPoint16 LabBinTourPoint(int16_t)
{
    return CPoint16(100, 200);
}
CCorAnim* LabBinTourSprite(int16_t)
{
    return nullptr;
}
int16_t LabBinClick(CCorAnim*, int16_t)
{
    return 0;
}
int16_t LabAnimClicked(CCorAnim*, int16_t)
{
    return 0;
}
int16_t LabMouseDown(CPoint16)
{
    return 0;
}
int16_t LabCursorShape()
{
    return s_shape;
}
void SetLabCursorShape(int16_t s)
{
    s_shape = s;
}
void LabBeginBusy()
{
}
void LabEndBusy()
{
}
void LabSetIdleBusy(int16_t b)
{
    s_idle = b;
}
int16_t LabIdleBusy()
{
    return s_idle;
}
void LabEnterBook()
{
}
int16_t LabChallengeOption()
{
    return 1;
}
bool LabPrefsAllowSave()
{
    return true;
}
bool LabPrefsAllowPrint()
{
    return true;
}
bool LabDialogOpen()
{
    return false;
}
void LabAddBubbleHelp(CCoreBtn*)
{
}
void LabShowQuickPanel(int16_t)
{
}
