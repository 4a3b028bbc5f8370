#pragma once

// The parts cabinet at the left of the lab screen: six drawers of parts,
// each with a button, and the all-items drawer 0; a window four items high
// that scrolls; the name of the part under the pointer; how many of each
// part may still be taken; and the clone a child takes out, which the table
// screen then drags onto the table.

#include "engine/runtime/Geometry.h"
#include "labs/rovar/BinParts.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CCorAnim;
class CCoreBtn;
class CEmbedableString;
class CObstacle;
class CTextBox;
class CTxtFont;
class IPartsBinHost;

inline constexpr int kBinDrawers = 7;
inline constexpr int kBinSlots = 83;
inline constexpr int16_t kUnlimitedStock = 99;
// The drawer lists are 'IN#' of these ids plus the drawer, 1 to 6.
inline constexpr int16_t kDrawerListBase = 9;
inline constexpr int16_t kItemNameTable = 200;
inline constexpr int16_t kItemNameList = 200;
inline constexpr int16_t kBinCoverSprite = 47;

class CPartsBin
{
public:
    // The host is the table screen beside the bin; it outlives the bin.
    explicit CPartsBin(IPartsBinHost& host);
    ~CPartsBin();
    CPartsBin(const CPartsBin&) = delete;
    CPartsBin& operator=(const CPartsBin&) = delete;

    void Create(CPoint16 origin, int16_t mode);
    // Makes every drawer's items. With an allowance table (22 entries, by
    // AllowanceIndex) each part may be taken that many times, and taking
    // one counts; without one the stock is unlimited.
    void FillDrawers(const int16_t* allowance);
    void SelectDrawer(int16_t drawer);
    void OpenDrawer();
    void CloseDrawer();
    void RefreshDrawer();

    // Nonzero when the click belonged to the bin; a part taken out waits in
    // TakeCarriedItem.
    int16_t HandleClick(CCorAnim* anim, int16_t spriteId);
    std::unique_ptr<CObstacle> TakeCarriedItem();
    bool IsCarrying() const { return m_carried != nullptr; }

    int16_t HoverTest(int16_t pass, int16_t* shape, int16_t* hoverCode);
    void ShowHoverLabel(int16_t hoverCode);

    void AdjustCount(CObstacle* object, int16_t increment);
    int16_t CountItems() const;
    CPoint16 GetItemPos(int16_t target);
    CCorAnim* GetItemAnim(int16_t target);
    int16_t GetFirstVisible() const { return m_firstVisible; }
    int32_t GetCurrentDrawer() const { return m_currentDrawer; }

    int16_t ClickDrawerButton(CCorAnim* anim);
    int16_t DragItem(CCorAnim* anim, int16_t spriteId);
    void ScrollUp();
    void ScrollDown();
    void UpdateScrollButtons();
    void EnableDrawerButtons();
    void DisableDrawerButtons();

    // Used by the challenge activities only.
    void EmptyAll();
    void ReleaseDrawerButtons();
    int16_t FirstStockedDrawer() const;
    // Hides the buttons of empty drawers and shows the others, each with its
    // animation script.
    void ShowDrawerButtonsForChallenge();
    // Blinks a highlight round the scroll wheel, and one over each shown
    // drawer button, three times.
    void BlinkWheelHint();
    void BlinkDrawerHints();

    // What the bin holds, for its owner and its tests.
    int16_t GetItemCount(int drawer) const;
    CObstacle* GetItem(int drawer, int slot) const;
    int16_t GetStock(int drawer, int slot) const;
    bool IsOpen() const { return m_open != 0; }
    bool IsSwitching() const { return m_switching != 0; }
    // The window's parts are still gliding after a scroll step.
    bool IsGliding() const;
    int16_t GetLastHoverCode() const { return m_lastHoverCode; }
    const char* GetLabelText() const { return m_labelText.data(); }
    bool IsUpEnabled() const { return m_upEnabled; }
    bool IsDownEnabled() const { return m_downEnabled; }
    bool IsDrawerEnabled(int drawer) const;
    int16_t GetPressedDrawer() const { return m_pressedDrawer; }
    CCorAnim* GetCover() const { return m_cover; }
    CCorAnim* GetUpAnim() const;
    CCorAnim* GetDownAnim() const;
    CCorAnim* GetDrawerAnim(int drawer) const;
    const CCoreBtn* GetDrawerButton(int drawer) const;

private:
    // One view of a part: its object and how many may still be taken.
    struct Slot
    {
        std::unique_ptr<CObstacle> item;
        int16_t stock = 0;
    };
    struct Drawer
    {
        std::array<Slot, kBinSlots> slots;
        int16_t count = 0;
    };

    CPoint16 RowPosition(CObstacle& item, int row, const int16_t* rowBottoms) const;
    void LayOut(bool moveAll);
    void ShowOrBlank(Slot& slot);
    void MirrorStock(int drawer, CObstacle& item, int16_t delta);
    void Scroll(int direction);
    bool CurrentHasStock() const;
    void SetButtonEnabled(int which, bool enabled);
    void PressDrawerButton(int drawer);
    bool HoldsButton(int which, CCorAnim* anim) const;
    bool IsRealOrGhostButtonDown() const;
    void RaiseOverBin();

    IPartsBinHost& m_host;
    CPoint16 m_origin = CPoint16(0, 0);
    CCorAnim* m_background = nullptr;
    int16_t m_mode = 0;
    std::unique_ptr<CObstacle> m_carried;
    std::array<Drawer, kBinDrawers> m_drawers;
    // Buttons: 0 up, 1 down, 2..7 drawers 1..6.
    std::array<std::unique_ptr<CCoreBtn>, 8> m_buttons;
    std::array<bool, 8> m_buttonEnabled{};
    bool m_upEnabled = false;
    bool m_downEnabled = false;
    int16_t m_pressedDrawer = 0;
    int16_t m_firstVisible = 0;
    int16_t m_lastHoverCode = -1;
    int16_t m_switching = 0;
    int16_t m_drawerButtonsEnabled = 0;
    int32_t m_currentDrawer = -1;
    int16_t m_open = 0;
    bool m_counting = false;
    CCorAnim* m_wheel = nullptr;
    CCorAnim* m_cover = nullptr;
    std::unique_ptr<CEmbedableString> m_labelString;
    std::unique_ptr<CTxtFont> m_labelFont;
    std::unique_ptr<CTextBox> m_label;
    std::array<char, 256> m_labelText{};
    std::vector<std::pair<int16_t, int16_t>> m_names;
};
