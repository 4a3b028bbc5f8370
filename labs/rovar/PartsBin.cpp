/*
 * Runs the lab's parts bin: a covered window onto drawers of optical parts, from which a part is
 * dragged out. Drawer 0 repeats the parts of all the others, so a part sits in two slots whose
 * stock has to stay equal. Create builds the pictures and buttons, FillDrawers loads the parts,
 * and SelectDrawer must then choose a drawer before LayOut or Scroll has anything to work on.
 * HandleClick switches drawers, scrolls, or clones a part into m_carried, which TakeCarriedItem
 * hands over; AdjustCount books single parts in or out afterwards.
 */
#include "labs/rovar/PartsBin.h"

#include "engine/media/AnimOps.h"
#include "engine/media/SoundApi.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/IntList.h"
#include "engine/runtime/ModalLoop.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/CCoreBtn.h"
#include "framework/CEmbedableString.h"
#include "framework/CTextBox.h"
#include "framework/CTxtFont.h"
#include "framework/DrawingHelpers.h"
#include "framework/LabTableHook.h"
#include "labs/rovar/LabConstants.h"
#include "labs/rovar/PartsBinHost.h"
#include "labs/rovar/optics/Obstacle.h"
#include "labs/rovar/optics/ShapeTables.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int16_t kSoundDrawer = 885;
constexpr int16_t kSoundScroll = 888;
constexpr int16_t kSoundTake = 894;
constexpr int16_t kScrollPreload = 105;
// GetAnimStatus of a script that has run to its end.
constexpr int16_t kAnimDone = 1;
// Distance from the item origin to the vertical line on which the parts are centred; RowPosition
// subtracts half the picture's width from it.
constexpr int16_t kItemCentreX = 50;
constexpr int16_t kUpPicture = 40;
// Drawer numbers start at 1 and are added to these two bases, so drawer 3 is shown by script 202
// and hidden by script 212.
constexpr int16_t kShowDrawerScript = 199;
constexpr int16_t kHideDrawerScript = 209;
constexpr int16_t kHintBrush = 829;
// Also a base for a drawer number: the hint picture of drawer 1 is 396.
constexpr int16_t kDrawerHintBase = 395;
constexpr int16_t kDownPicture = 41;
constexpr int16_t kLabelFont = 12;
constexpr uint8_t kLabelColour = 56;
constexpr uint8_t kLabelFlags = textbox::kCentre | textbox::kMiddle;

// Bottom edges of the five window rows at rest and in the two steps of a
// scroll glide.
constexpr int16_t kRowRest[5] = {124, 167, 211, 253, 299};
// Going down the list, a part in row 1 passes 167, 155, 142 and rests at 124, the place of row 0.
// Going up, the same edges are used in reverse order.
constexpr int16_t kRowStepA[5] = {112, 155, 199, 240, 281};
constexpr int16_t kRowStepB[5] = {99, 142, 186, 227, 268};

struct ButtonPlace
{
    int16_t picture, x, y, width, height;
};
// Entry 0 belongs to drawer 1, since drawer 0 has no button. Positions are relative to the bin's
// origin.
constexpr ButtonPlace kDrawerButtons[6] = {
    {30, 7, 126, 72, 27}, {31, 4, 153, 75, 24}, {32, 3, 177, 76, 24},
    {33, 3, 201, 76, 24}, {34, 3, 225, 76, 24}, {35, 7, 249, 72, 36},
};
constexpr int kUp = 0;
constexpr int kDown = 1;
// The button array starts with the two scroll buttons, so drawer 1 has index 2 and drawer 6 has
// index 7.
constexpr int DrawerButton(int drawer)
{
    return drawer + 1;
}

// The words the list's count asks for, as many as the item holds.
bool ReadWords(int16_t id, std::vector<int16_t>& out)
{
    // The span only views this local list, so the words have to be copied out before the function
    // returns.
    const IntList list = LoadIntList(id);
    const std::span<const int16_t> words = list.Counted();
    out.assign(words.begin(), words.end());
    return list.found;
}

// Runs the engine's idle turns until `done` holds, ten seconds at most or
// until a close waits. The limit is one of time: a turn that has nothing to
// draw takes next to none, so a count of turns would end the wait long
// before a glide of a quarter of a second.
template <class Done> void IdleUntil(Done done)
{
    CModalLoop loop(CModalLoop::kEndOnClose, kWaitLimitMs);
    // The condition is asked before the first turn, so a wait that is already over costs nothing.
    // How the wait ended is not reported: callers go on after a timeout just as after success.
    while (!done() && loop.Turn())
        Delay(0);
}

} // namespace

// --- the bin ------------------------------------------------------------------------

CPartsBin::CPartsBin(IPartsBinHost& host) : m_host(host)
{
}

// These three animations are held as raw pointers and have to be given back by hand; the buttons,
// the label and the parts are released by their own smart pointers.
CPartsBin::~CPartsBin()
{
    DisposeAnim(m_background);
    DisposeAnim(m_wheel);
    DisposeAnim(m_cover);
}

// Builds the bin closed and without parts. All positions are offsets from origin, and FillDrawers
// and SelectDrawer have to follow before a part can be seen.
void CPartsBin::Create(CPoint16 origin, int16_t mode)
{
    m_origin = origin;
    m_mode = mode;
    m_background = NewAnim(origin.x, origin.y, mode);
    m_open = 0;
    const CPoint16 wheel = origin + kBinItemOrigin;
    // The wheel has no picture of its own. It serves as the clock of a scroll: Scroll queues the
    // sound and the signals on it, and IsGliding asks for its status.
    m_wheel = NewAnim(wheel.x, wheel.y, kNoSprite);
    const CPoint16 cover = origin + kBinCoverPos;
    m_cover = NewAnim(cover.x, cover.y, kNoSprite);
    m_switching = 0;

    // The text has to be empty before the label is built, and the string and font have to exist
    // first, because the text box is given pointers to both.
    m_labelText[0] = '\0';
    m_labelString = std::make_unique<CEmbedableString>();
    m_labelFont = std::make_unique<CTxtFont>(kLabelFont, 12, 1);
    m_labelFont->SetTextColor(kLabelColour);
    m_label = std::make_unique<CTextBox>(m_labelString.get(), m_labelFont.get(),
                                         CPoint16(kBinLabelRect.left, kBinLabelRect.top),
                                         kBinLabelRect, kLabelFlags, 0);
    m_label->Refresh(0);

    auto make = [&](int which, int16_t picture, CPoint16 at, CPoint16 size) {
        auto button = std::make_unique<CCoreBtn>();
        button->Create(picture, at.x, at.y, size.x, size.y);
        m_buttons[size_t(which)] = std::move(button);
    };
    make(kUp, kUpPicture, origin + kBinUpButtonPos, kBinUpButtonSize);
    make(kDown, kDownPicture, origin + kBinDownButtonPos, kBinDownButtonSize);
    for (int d = 1; d < kBinDrawers; ++d) {
        const ButtonPlace& b = kDrawerButtons[d - 1];
        make(DrawerButton(d), b.picture, origin + CPoint16(b.x, b.y), CPoint16(b.width, b.height));
        CCoreBtn& button = *m_buttons[size_t(DrawerButton(d))];
        button.Hide();
        m_host.AddBubbleHelp(button);
    }
    // Both scroll buttons start disabled; UpdateScrollButtons turns them on once the chosen drawer
    // has enough parts.
    for (int which : {kUp, kDown})
        SetButtonEnabled(which, false);
    m_drawerButtonsEnabled = 0;

    // The table is a flat run of pairs, a part's code followed by its name index. An odd word at
    // the end is ignored, because the loop needs i + 1 to be in range.
    std::vector<int16_t> words;
    m_names.clear();
    if (ReadWords(kItemNameTable, words))
        for (size_t i = 0; i + 1 < words.size(); i += 2)
            m_names.emplace_back(words[i], words[i + 1]);
    RaiseOverBin();
    m_firstVisible = 0;
}

// Restores the stacking order: the cover above the bin, the label above the cover, then whatever
// the host raises. It has to run again after anything else in the bin is brought to the front, as
// FillDrawers does.
void CPartsBin::RaiseOverBin()
{
    AnimBringToFront(m_cover);
    if (m_label)
        AnimBringToFront(m_label->GetAnim());
    m_host.RaiseTableOverBin();
}

// Replaces the whole contents. A null allowance means unlimited stock and no counting; otherwise
// the table gives each part's number, and a part with none is left out of the bin entirely.
void CPartsBin::FillDrawers(const int16_t* allowance)
{
    IRayQueue* table = &m_host.GetRayQueue();
    m_counting = allowance != nullptr;
    // Assigning a fresh Slot destroys the part it held, so pointers got earlier from GetItem are
    // no longer valid after this.
    for (Drawer& d : m_drawers) {
        for (Slot& s : d.slots)
            s = Slot();
        d.count = 0;
    }
    // Drawer 0 grows along with the others, in their order: if drawer 1 has three parts, the first
    // part of drawer 2 lands in slot 3 here.
    Drawer& all = m_drawers[0];
    for (int d = 1; d < kBinDrawers; ++d) {
        std::vector<int16_t> codes;
        ReadWords(static_cast<int16_t>(kDrawerListBase + d), codes);
        Drawer& drawer = m_drawers[size_t(d)];
        for (int16_t raw : codes) {
            const BinItemCode code = SplitItemCode(raw);
            int16_t stock = kUnlimitedStock;
            if (allowance) {
                const int16_t index = AllowanceIndex(code.type, code.colour);
                // A part the allowance table has no entry for counts as not allowed, the same as
                // an entry of 0.
                stock = index < 0 ? 0 : allowance[index];
            }
            // Both views of a part need a slot: a list that would overfill
            // the bin loses its last parts, not the memory after the bin.
            if (stock == 0 || drawer.count >= kBinSlots || all.count >= kBinSlots)
                continue;
            std::unique_ptr<CObstacle> own = CreateBinObject(code, table);
            if (!own)
                continue;
            // The second view needs an object of its own, because each part has one sprite and one
            // position, and the two drawers may place it in different rows.
            std::unique_ptr<CObstacle> mirror = CreateBinObject(code, table);
            own->ShowInBin();
            Slot& s = drawer.slots[size_t(drawer.count++)];
            s.item = std::move(own);
            s.stock = stock;
            Slot& t = all.slots[size_t(all.count++)];
            t.item = std::move(mirror);
            t.stock = stock;
        }
    }
    // No drawer is chosen now, which makes LayOut and Scroll return at once until SelectDrawer is
    // called.
    m_currentDrawer = -1;
    AnimBringToFront(m_background);
    for (const auto& button : m_buttons)
        if (button)
            button->BringToFront();
    RaiseOverBin();
}

// Centres the picture across the window and stands it on the row's bottom edge, so parts of
// different heights line up at the foot. A picture 40 wide and 30 high in row 0 at rest goes to x
// 30 and y 94 from the item origin.
CPoint16 CPartsBin::RowPosition(CObstacle& item, int row, const int16_t* rowBottoms) const
{
    const CPoint16 size = GetSpriteExtent(item.GetBaseSprite());
    const int16_t cx = static_cast<int16_t>(m_origin.x + kBinItemOrigin.x + kItemCentreX);
    const int16_t bottom = static_cast<int16_t>(m_origin.y + kBinItemOrigin.y + rowBottoms[row]);
    return CPoint16(static_cast<int16_t>(cx - size.x / 2), static_cast<int16_t>(bottom - size.y));
}

// A part that has run out keeps its slot and its row but is drawn blank, so the parts below it do
// not move up.
void CPartsBin::ShowOrBlank(Slot& slot)
{
    if (slot.stock > 0)
        slot.item->ShowPlaced();
    else
        slot.item->ShowInBin();
}

// Puts the five rows from m_firstVisible at their rest places and blanks the rest of the drawer.
// Without moveAll, a part with no stock stays where it is, as it is blank anyway.
void CPartsBin::LayOut(bool moveAll)
{
    if (m_currentDrawer < 0)
        return;
    Drawer& d = m_drawers[size_t(m_currentDrawer)];
    for (int k = 0; k < d.count; ++k) {
        Slot& s = d.slots[size_t(k)];
        // With m_firstVisible at 2, part 2 gets row 0 and part 6 gets row 4; part 1 gets row -1
        // and is blanked.
        const int row = k - m_firstVisible;
        if (row >= 0 && row < 5) {
            if (moveAll || s.stock > 0) {
                const CPoint16 p = RowPosition(*s.item, row, kRowRest);
                s.item->MoveSpriteTo(p.x, p.y);
            }
            ShowOrBlank(s);
        } else {
            s.item->ShowInBin();
        }
    }
}

void CPartsBin::SelectDrawer(int16_t drawer)
{
    if (drawer < 0 || drawer >= kBinDrawers)
        return;
    // The old drawer's parts are blanked before m_currentDrawer changes, because LayOut only
    // touches the current drawer and would leave them standing in the window.
    m_firstVisible = 0;
    if (m_currentDrawer >= 0) {
        Drawer& old = m_drawers[size_t(m_currentDrawer)];
        for (int k = 0; k < old.count; ++k)
            old.slots[size_t(k)].item->ShowInBin();
    }
    m_currentDrawer = drawer;
    LayOut(true);
    // For drawer 0 this presses no button and releases all six, since the view of all parts has
    // none.
    PressDrawerButton(drawer);
    UpdateScrollButtons();
}

// Shows the current drawer again after stock has changed, without scrolling. This also brings back
// a part that DragItem blanked when there are more of it.
void CPartsBin::RefreshDrawer()
{
    LayOut(false);
    Delay(0);
}

bool CPartsBin::CurrentHasStock() const
{
    if (m_currentDrawer < 0)
        return false;
    const Drawer& d = m_drawers[size_t(m_currentDrawer)];
    for (int k = 0; k < d.count; ++k)
        if (d.slots[size_t(k)].stock > 0)
            return true;
    return false;
}

void CPartsBin::UpdateScrollButtons()
{
    bool up = m_firstVisible > 0;
    // Four rows count as visible. With six parts, down is allowed at first part 0 and 1 but not at
    // 2, where parts 2 to 5 fill the window; Scroll applies the same limit.
    bool down =
        m_currentDrawer >= 0 && m_drawers[size_t(m_currentDrawer)].count - m_firstVisible > 4;
    // A drawer whose parts have all run out shows only blanks, so there is nothing to scroll to.
    if (!CurrentHasStock())
        up = down = false;
    SetButtonEnabled(kUp, up);
    SetButtonEnabled(kDown, down);
}

void CPartsBin::OpenDrawer()
{
    if (m_open)
        return;
    // The view of all parts leaves the drawer buttons off, unless they had already been enabled.
    // In any other state, opening the bin enables them.
    if (m_currentDrawer != 0 || m_drawerButtonsEnabled)
        EnableDrawerButtons();
    if (m_currentDrawer >= 0)
        PressDrawerButton(static_cast<int16_t>(m_currentDrawer));
    UpdateScrollButtons();
    AnimAddSetSprite(m_cover, kNoSprite);
    m_open = 1;
}

// Covers the window and disables every button, but keeps the chosen drawer and scroll position, so
// OpenDrawer can go on from there.
void CPartsBin::CloseDrawer()
{
    if (!m_open)
        return;
    AnimAddSetSprite(m_cover, kBinCoverSprite);
    SetButtonEnabled(kUp, false);
    SetButtonEnabled(kDown, false);
    DisableDrawerButtons();
    m_open = 0;
}

void CPartsBin::EnableDrawerButtons()
{
    // Only buttons of filled drawers are enabled; the others keep the state they had.
    for (int d = 1; d < kBinDrawers; ++d)
        if (m_drawers[size_t(d)].count > 0)
            SetButtonEnabled(DrawerButton(d), true);
    m_drawerButtonsEnabled = 1;
}

void CPartsBin::DisableDrawerButtons()
{
    for (int d = 1; d < kBinDrawers; ++d)
        SetButtonEnabled(DrawerButton(d), false);
    m_drawerButtonsEnabled = 0;
}

bool CPartsBin::IsDrawerEnabled(int drawer) const
{
    return drawer >= 1 && drawer < kBinDrawers && m_buttonEnabled[size_t(DrawerButton(drawer))];
}

// --- input ----------------------------------------------------------------------------

bool CPartsBin::IsRealOrGhostButtonDown() const
{
    return LabMouseButton();
}

// Returns 1 when the click was used. While a part is being carried every click is refused, so
// m_carried has to be emptied through TakeCarriedItem before the bin reacts again.
int16_t CPartsBin::HandleClick(CCorAnim* anim, int16_t spriteId)
{
    if (m_carried)
        return 0;
    int16_t handled = ClickDrawerButton(anim);
    if (!handled && m_open) {
        for (int which : {kUp, kDown}) {
            if (!HoldsButton(which, anim) || !m_buttonEnabled[size_t(which)])
                continue;
            PreloadAnimResources(kScrollPreload);
            m_host.BeginBusy();
            CCoreBtn& button = *m_buttons[size_t(which)];
            button.Press();
            // Scrolls at least one row, then one more for each glide that ends with the button
            // still held. UpdateScrollButtons runs inside the loop because it disables the button
            // at the end of the list, which ends the loop too.
            do {
                if (which == kUp)
                    ScrollUp();
                else
                    ScrollDown();
                UpdateScrollButtons();
            } while (IsRealOrGhostButtonDown() && m_buttonEnabled[size_t(which)]);
            Delay(15);
            if (!LabGhostActive())
                DumpSounds();
            button.Release();
            m_host.EndBusy();
            handled = 1;
            break;
        }
    }
    // An ordinary drag needs an open bin, an unused click and the open hand that HoverTest sets
    // over a part. In the demonstration the closed hand alone is enough.
    if ((!handled && m_open && m_host.GetPointerShape() == kCursorOpenHand) ||
        (LabGhostActive() && m_host.GetPointerShape() == kCursorClosedHand))
        return DragItem(anim, spriteId);
    return handled;
}

int16_t CPartsBin::ClickDrawerButton(CCorAnim* anim)
{
    for (int d = 1; d < kBinDrawers; ++d) {
        const int b = DrawerButton(d);
        if (!HoldsButton(b, anim))
            continue;
        // A drawer that is already pressed is not opened again, so its scroll position is kept.
        if (m_pressedDrawer == d || !m_buttonEnabled[size_t(b)])
            return 0;
        PlayConsecutiveSound(kSoundDrawer, 0, 0);
        m_host.BeginBusy();
        PressDrawerButton(static_cast<int16_t>(d));
        // Lets the drawer sound finish before the parts change, but gives up after 600 rounds so
        // that a sound that never ends cannot hold the lab.
        for (int guard = 0; IsSoundActive(-1) && guard < 600; ++guard)
            Delay(1);
        // While this is set, HoverTest finds no part, so the pointer does not react to a window
        // that is being exchanged.
        m_switching = 1;
        Delay(15);
        SelectDrawer(static_cast<int16_t>(d));
        Delay(0);
        Delay(0);
        m_switching = 0;
        // A real click during the demonstration asks for the tour to stop.
        if (LabGhostActive() && GetMouseClick(0))
            m_host.RequestTourStop();
        FlushEvents(0xFFFF);
        m_host.EndBusy();
        return 1;
    }
    return 0;
}

// Takes a copy of the part under the press and starts dragging it. The original stays in its slot
// as the pattern for further copies, and only the stock number falls.
int16_t CPartsBin::DragItem(CCorAnim* anim, int16_t spriteId)
{
    int foundDrawer = -1;
    int foundSlot = -1;
    // Both views are searched slot by slot, with drawer 0 first at each slot. The animation
    // identifies the part, so the twin in the other drawer does not match by its type.
    for (int i = 0; i < kBinSlots && foundDrawer < 0; ++i)
        for (int d = 0; d < kBinDrawers; ++d) {
            const Slot& s = m_drawers[size_t(d)].slots[size_t(i)];
            if (s.item && s.stock > 0 && s.item->OwnsAnimation(anim, spriteId)) {
                foundDrawer = d;
                foundSlot = i;
                break;
            }
        }
    if (foundDrawer < 0)
        return 0;
    Slot& slot = m_drawers[size_t(foundDrawer)].slots[size_t(foundSlot)];
    // The press did hit a part but is already over: the click counts as used, and nothing is
    // taken.
    if (!IsRealOrGhostButtonDown())
        return 1;
    m_host.SetPointerShape(kCursorClosedHand);
    m_carried = CloneBinObject(*slot.item);
    if (!m_carried)
        return 1;
    const CPoint16 pointer = LabMousePoint();
    m_carried->RebuildAfterCopy(pointer);
    // The slot is blanked even if more of the part are left; the next LayOut shows it again when
    // stock remains.
    slot.item->ShowInBin();
    m_carried->MoveTo(ScreenToTable(pointer));
    m_carried->ShowPlaced();
    // With unlimited stock the numbers are left alone. When counting, both views have to fall
    // together: taking one of three leaves 2 in this slot and 2 in its twin.
    if (m_counting) {
        --slot.stock;
        MirrorStock(foundDrawer, *slot.item, -1);
    }
    // Taking the last part of the drawer turns the scroll buttons off here.
    UpdateScrollButtons();
    if (LabGhostActive())
        Delay(0);
    else
        UpdateScreen(0);
    m_host.ClearRaysIfBeamOn();
    PlayConsecutiveSound(kSoundTake, 0, 0);
    m_carried->DragMove();
    return 1;
}

// Carries a change over to the other view: from drawer 0 to the matching slots of the single
// drawers, from a single drawer to drawer 0. A match needs the same type and colour, and stock
// stops at 0. The slot in the given drawer is the caller's to change.
void CPartsBin::MirrorStock(int drawer, CObstacle& item, int16_t delta)
{
    const auto type = item.GetType();
    const auto colour = item.GetColour();
    auto same = [&](const Slot& s) {
        return s.item && s.item->GetType() == type && s.item->GetColour() == colour;
    };
    if (drawer == 0) {
        for (int d = 1; d < kBinDrawers; ++d)
            for (Slot& s : m_drawers[size_t(d)].slots)
                if (same(s))
                    s.stock = static_cast<int16_t>(std::max(0, s.stock + delta));
    } else {
        for (Slot& s : m_drawers[0].slots)
            if (same(s))
                s.stock = static_cast<int16_t>(std::max(0, s.stock + delta));
    }
}

// Ownership passes to the caller, and the bin can take clicks again. The result is null when
// nothing is carried.
std::unique_ptr<CObstacle> CPartsBin::TakeCarriedItem()
{
    return std::move(m_carried);
}

// --- scrolling ----------------------------------------------------------------------------

void CPartsBin::ScrollUp()
{
    Scroll(-1);
}

void CPartsBin::ScrollDown()
{
    Scroll(1);
}

// Moves the window one row, -1 towards the start of the list and 1 towards its end. The parts'
// moves are queued as scripts that wait for signals, and the wheel then sends the signals, so all
// rows step at the same moment.
void CPartsBin::Scroll(int direction)
{
    if (m_currentDrawer < 0)
        return;
    Drawer& d = m_drawers[size_t(m_currentDrawer)];
    // The lowest index that takes part in the glide. Going up it is the entering part, going down
    // the leaving one, so the five parts from here on cover both cases.
    const int first = direction < 0 ? m_firstVisible - 1 : m_firstVisible;
    if (first < 0 || (direction > 0 && m_firstVisible + 4 >= d.count))
        return;
    UpdateScreen(0);
    // The entering part has to be placed and shown before the glide. Going up it starts above row
    // 0 at edge 99; going down it starts in row 4 at 299.
    const int entering = direction < 0 ? 0 : 4;
    if (first + entering < d.count) {
        Slot& s = d.slots[size_t(first + entering)];
        const CPoint16 start = RowPosition(*s.item, entering, direction < 0 ? kRowStepB : kRowRest);
        s.item->MoveSpriteTo(start.x, start.y);
        ShowOrBlank(s);
    }
    // A part laid out under the window before the step has no row after it.
    if (direction < 0 && first + 5 < d.count)
        d.slots[size_t(first + 5)].item->ShowInBin();
    // A signal reaches only a script that already waits for it: whatever
    // the window's parts still have queued plays out before their glide is
    // queued, so each of them takes all three of the wheel's signals.
    auto queued = [&] {
        for (int k = 0; k < 5; ++k)
            if (first + k < d.count &&
                GetAnimStatus(d.slots[size_t(first + k)].item->GetMainAnim()) != kAnimDone)
                return true;
        return false;
    };
    IdleUntil([&] { return !queued(); });
    for (int k = 0; k < 5; ++k) {
        const int index = first + k;
        if (index < 0 || index >= d.count)
            continue;
        Slot& s = d.slots[size_t(index)];
        CObstacle& item = *s.item;
        // Going up, the part in the fifth place drops out of the window; going down, the part in
        // the first place does.
        const bool leaving = direction < 0 ? k == 4 : k == 0;
        const int16_t* steps[2] = {direction < 0 ? kRowStepB : kRowStepA,
                                   direction < 0 ? kRowStepA : kRowStepB};
        // Each part waits before each of its two steps and once more before its end, which makes
        // three signals. The wheel below sends exactly that many, and the two numbers have to
        // agree.
        for (const int16_t* step : steps) {
            item.WaitForSignal(1);
            const CPoint16 p = RowPosition(item, k, step);
            item.MoveSpriteTo(p.x, p.y);
        }
        item.WaitForSignal(1);
        if (leaving) {
            item.ShowInBin();
        } else {
            // Going down, each part ends one row higher than it began. Going up, k already counts
            // from the entering part, so it is the final row.
            const int rest = direction < 0 ? k : k - 1;
            const CPoint16 p = RowPosition(item, rest, kRowRest);
            item.MoveSpriteTo(p.x, p.y);
        }
    }
    AnimAddQueueSound(m_wheel, kSoundScroll);
    for (int i = 0; i < 3; ++i) {
        AnimAddInstruction(m_wheel, kAnimSignal, 1);
        AnimAddWait(m_wheel, 5);
    }
    // Changed while the glide is still running, so from here on HoverTest and LayOut count rows
    // from the new first part.
    m_firstVisible = static_cast<int16_t>(m_firstVisible + direction);
    // The step ends with the glide, so that whether the button is still held
    // is asked once the step has been seen.
    IdleUntil([&] { return !m_wheel || GetAnimStatus(m_wheel) != 0; });
    // The sprites were moved by queued scripts, so the bounds of the four visible parts are
    // brought up to date once the glide is over. GetItemPos relies on them.
    for (int k = 0; k < 4; ++k) {
        const int index = m_firstVisible + k;
        if (index < d.count)
            d.slots[size_t(index)].item->UpdateBounds();
    }
}

// --- hover --------------------------------------------------------------------------------

int16_t CPartsBin::HoverTest(int16_t pass, int16_t* shape, int16_t* hoverCode)
{
    // With the light probe in hand the bin does not answer at all, and both outputs stay as they
    // were. A plain miss further down does set hoverCode to -1.
    if (m_host.GetTableToolMode() == kToolModeProbe)
        return 0;
    const CPoint16 p = LabMousePoint();
    if (m_open && kBinWindowRect.Contains(p) && !m_switching && m_currentDrawer >= 0) {
        Drawer& d = m_drawers[size_t(m_currentDrawer)];
        // Only four rows are tested, although LayOut fills a fifth. Parts without stock are passed
        // over, so a blank row gives no hand pointer.
        for (int k = m_firstVisible; k < m_firstVisible + 4 && k < d.count; ++k) {
            Slot& s = d.slots[size_t(k)];
            if (s.stock > 0 && s.item->HitTest(p, pass)) {
                if (hoverCode)
                    *hoverCode = ItemCodeOf(*s.item);
                if (shape)
                    *shape = kCursorOpenHand;
                return 1;
            }
        }
    }
    if (hoverCode)
        *hoverCode = -1;
    return 0;
}

void CPartsBin::ShowHoverLabel(int16_t hoverCode)
{
    // The hover test may repeat the same answer many times; the label is redrawn only when the
    // code changes.
    if (hoverCode == m_lastHoverCode)
        return;
    m_lastHoverCode = hoverCode;
    m_labelText[0] = '\0';
    if (hoverCode != -1) {
        // A part without a name shows none, not the list's first name.
        const int16_t index = LookupShortPair(m_names, hoverCode);
        // The table counts names from 0, while the string list is asked for the index plus one.
        if (index >= 0)
            GetIndexedString(m_labelText.data(), m_labelText.size(), kItemNameList,
                             static_cast<int16_t>(index + 1));
    }
    if (m_label) {
        *m_labelString = m_labelText.data();
        m_label->Refresh(0);
    }
}

// --- counts -------------------------------------------------------------------------------

void CPartsBin::AdjustCount(CObstacle* object, int16_t increment)
{
    if (!object)
        return;
    const int16_t delta = increment ? 1 : -1;
    const auto type = object->GetType();
    const auto colour = object->GetColour();
    // Two passes keep the views equal: the first changes the first match in the single drawers,
    // the second the match in drawer 0. Searching all drawers in one go would stop after a single
    // view.
    for (int from : {1, 0}) {
        bool done = false;
        for (int d = from; d < (from == 1 ? kBinDrawers : 1) && !done; ++d)
            for (int k = 0; k < m_drawers[size_t(d)].count; ++k) {
                Slot& s = m_drawers[size_t(d)].slots[size_t(k)];
                if (s.item->GetType() == type && s.item->GetColour() == colour) {
                    s.stock = static_cast<int16_t>(std::max(0, s.stock + delta));
                    done = true;
                    break;
                }
            }
    }
    UpdateScrollButtons();
}

// Counts over drawer 0 alone, since adding the other drawers would count each part twice. Light
// sources, targets and four further types are not included in the sum.
int16_t CPartsBin::CountItems() const
{
    int total = 0;
    const Drawer& all = m_drawers[0];
    for (int k = 0; k < all.count; ++k) {
        const Slot& s = all.slots[size_t(k)];
        const auto cls = static_cast<ClassCode>(s.item->GetClassCode());
        const auto type = s.item->GetType();
        if (cls == ClassCode::LightSource || cls == ClassCode::Target || type == 9 || type == 16 ||
            type == 18 || type == 19)
            continue;
        total += s.stock;
    }
    return static_cast<int16_t>(total);
}

// Gives the point to aim at for a target: a button's centre for 8 to 11, so 10 means drawer 4, or
// else the middle of a part. Unknown targets give 0, 0.
CPoint16 CPartsBin::GetItemPos(int16_t target)
{
    if (target >= 8 && target <= 11) {
        static constexpr int kButtons[4] = {DrawerButton(1), DrawerButton(2), DrawerButton(4),
                                            kDown};
        const CCoreBtn* button = m_buttons[size_t(kButtons[target - 8])].get();
        return button ? button->GetCentre() : CPoint16(0, 0);
    }
    // A part in the bin has no place on the table: its point is the middle
    // of its picture in the window, where a press takes it.
    if (CCorAnim* anim = GetItemAnim(target)) {
        // GetItemAnim returns an animation only, so the slots are searched again for the part that
        // owns it.
        for (const Drawer& d : m_drawers)
            for (const Slot& s : d.slots)
                if (s.item && s.item->GetMainAnim() == anim) {
                    const CRect16 r = s.item->GetBounds();
                    return CPoint16(static_cast<int16_t>((r.left + r.right) / 2),
                                    static_cast<int16_t>((r.top + r.bottom) / 2));
                }
    }
    return CPoint16(0, 0);
}

CCorAnim* CPartsBin::GetItemAnim(int16_t target)
{
    struct Want
    {
        int drawer, type, colour;
    };
    // A colour of -1 accepts any colour. The order of the rows has to follow that of the three
    // tour constants, whose values must be consecutive, because the row is found by subtracting
    // the first.
    static constexpr Want kWants[3] = {{1, optics::kBeamSourceType, optics::kWhiteLight},
                                       {2, optics::kMirrorType, -1},
                                       {4, optics::kFilterType, optics::kCyanLight}};
    switch (target) {
    case kTourBinDrawer1:
        return GetDrawerAnim(1);
    case kTourBinDrawer2:
        return GetDrawerAnim(2);
    case kTourBinDrawer4:
        return GetDrawerAnim(4);
    case kTourBinDownButton:
        return GetDownAnim();
    case kTourBinWhiteBeam:
    case kTourBinMirror:
    case kTourBinCyanFilter: {
        const Want& w = kWants[target - kTourBinWhiteBeam];
        const Drawer& d = m_drawers[size_t(w.drawer)];
        for (int k = 0; k < d.count; ++k) {
            CObstacle& item = *d.slots[size_t(k)].item;
            if (item.GetType() == w.type && (w.colour < 0 || item.GetColour() == w.colour))
                return item.GetMainAnim();
        }
        return nullptr;
    }
    default:
        return nullptr;
    }
}

// Removes all parts from both views. Each one is blanked and given an engine turn before its slot
// is reset, which destroys it. A part held in m_carried is not touched.
void CPartsBin::EmptyAll()
{
    for (Drawer& d : m_drawers) {
        for (int k = 0; k < d.count; ++k) {
            Slot& s = d.slots[size_t(k)];
            s.item->ShowInBin();
            Delay(0);
            s = Slot();
        }
        d.count = 0;
    }
}

// No drawer button has number 0, so all are released. The pressed drawer is forgotten as well, so
// a click on any enabled button works again.
void CPartsBin::ReleaseDrawerButtons()
{
    PressDrawerButton(0);
}

void CPartsBin::ShowDrawerButtonsForChallenge()
{
    for (int d = 1; d < kBinDrawers; ++d) {
        CCoreBtn* button = m_buttons[size_t(DrawerButton(d))].get();
        if (!button)
            continue;
        // Depends on the filled drawers, so FillDrawers has to run first. Only the look changes
        // here, not whether a button is enabled.
        if (m_drawers[size_t(d)].count == 0)
            button->HideAnimated(static_cast<int16_t>(kHideDrawerScript + d));
        else
            button->ShowAnimated(static_cast<int16_t>(kShowDrawerScript + d));
    }
}

namespace {

// Shows the picture three times for 25 ticks, with 25 blank ticks between.
void Blink(CCorAnim* anim, int16_t picture)
{
    for (int i = 0; i < 3; ++i) {
        AnimAddSetSprite(anim, picture);
        AnimAddWait(anim, kBlinkTicks);
        AnimAddSetSprite(anim, kNoSprite);
        AnimAddWait(anim, kBlinkTicks);
    }
}

// Waits until no script is running, for 1000 turns at most, then disposes of every animation,
// finished or not. The list is emptied so that no disposed pointer stays in it.
void WaitAndDispose(std::vector<CCorAnim*>& anims)
{
    for (int guard = 0; guard < 1000; ++guard) {
        bool done = true;
        for (CCorAnim* a : anims)
            done = done && GetAnimStatus(a) != 0;
        if (done)
            break;
        Delay(0);
    }
    for (CCorAnim* a : anims)
        DisposeAnim(a);
    anims.clear();
}

} // namespace

void CPartsBin::BlinkWheelHint()
{
    const int16_t hint = CompositeMask(kBinCoverSprite, kHintBrush);
    const CPoint16 at = m_origin + kBinItemOrigin + kBinHintOffset - CPoint16(2, 2);
    std::vector<CCorAnim*> anims{NewAnim(at.x, at.y, kNoSprite)};
    Blink(anims[0], hint);
    WaitAndDispose(anims);
    // The hint picture was made for this call alone. It goes last, after the animation that shows
    // it has been disposed of.
    DisposeSprite(hint);
}

void CPartsBin::BlinkDrawerHints()
{
    // Indexed by drawer number, so the first entry only fills the place of drawer 0.
    static constexpr CPoint16 kOffsets[kBinDrawers] = {
        CPoint16(0, 0),  CPoint16(-3, -2), CPoint16(-3, -2), CPoint16(-3, -1),
        CPoint16(-3, 0), CPoint16(-3, 0),  CPoint16(-3, 0)};
    std::vector<CCorAnim*> anims;
    for (int d = 1; d < kBinDrawers; ++d) {
        const CCoreBtn* button = m_buttons[size_t(DrawerButton(d))].get();
        if (!button || !button->IsShown())
            continue;
        const int16_t picture = static_cast<int16_t>(kDrawerHintBase + d);
        CPoint16 at = button->GetPosition() + kOffsets[d];
        if (button->IsPressed())
            at.y = static_cast<int16_t>(at.y - HalfHeight(picture));
        anims.push_back(NewAnim(at.x, at.y, kNoSprite));
        Blink(anims.back(), picture);
    }
    // All hints are queued before the one wait, so the buttons blink together and not one after
    // the other.
    WaitAndDispose(anims);
}

// Looks at how many kinds of part a drawer lists, not at their stock, so a drawer whose parts have
// run out still counts. With nothing listed the answer is 7, one past the last drawer.
int16_t CPartsBin::FirstStockedDrawer() const
{
    for (int d = 1; d < kBinDrawers; ++d)
        if (m_drawers[size_t(d)].count > 0)
            return static_cast<int16_t>(d);
    return 7;
}

// A status of 0 means the wheel's script is still running, which is the case from the start of a
// scroll until its third wait is over.
bool CPartsBin::IsGliding() const
{
    return m_wheel && GetAnimStatus(m_wheel) == 0;
}

int16_t CPartsBin::GetItemCount(int drawer) const
{
    return drawer >= 0 && drawer < kBinDrawers ? m_drawers[size_t(drawer)].count : 0;
}

// The bin keeps ownership. The pointer is null for an empty slot or an index out of range, and it
// ends with the next FillDrawers or EmptyAll.
CObstacle* CPartsBin::GetItem(int drawer, int slot) const
{
    if (drawer < 0 || drawer >= kBinDrawers || slot < 0 || slot >= kBinSlots)
        return nullptr;
    return m_drawers[size_t(drawer)].slots[size_t(slot)].item.get();
}

int16_t CPartsBin::GetStock(int drawer, int slot) const
{
    if (!GetItem(drawer, slot))
        return 0;
    return m_drawers[size_t(drawer)].slots[size_t(slot)].stock;
}

// --- buttons --------------------------------------------------------------------------

void CPartsBin::SetButtonEnabled(int which, bool enabled)
{
    m_buttonEnabled[size_t(which)] = enabled;
    if (which == kUp)
        m_upEnabled = enabled;
    else if (which == kDown)
        m_downEnabled = enabled;
    if (CCoreBtn* button = m_buttons[size_t(which)].get()) {
        if (enabled)
            button->Enable();
        else
            button->Disable();
    }
}

// Works like a row of radio buttons: one is pressed and the others are released. ClickDrawerButton
// uses the remembered number to ignore a second click on the same drawer.
void CPartsBin::PressDrawerButton(int drawer)
{
    for (int d = 1; d < kBinDrawers; ++d)
        if (CCoreBtn* button = m_buttons[size_t(DrawerButton(d))].get()) {
            if (d == drawer)
                button->Press();
            else
                button->Release();
        }
    m_pressedDrawer = static_cast<int16_t>(drawer);
}

// A null animation never matches, so a click that hit no animation cannot set off a button.
bool CPartsBin::HoldsButton(int which, CCorAnim* anim) const
{
    const CCoreBtn* button = m_buttons[size_t(which)].get();
    return button && anim && button->OwnsSprite(anim);
}

CCorAnim* CPartsBin::GetUpAnim() const
{
    return m_buttons[kUp] ? m_buttons[kUp]->GetAnim() : nullptr;
}

CCorAnim* CPartsBin::GetDownAnim() const
{
    return m_buttons[kDown] ? m_buttons[kDown]->GetAnim() : nullptr;
}

const CCoreBtn* CPartsBin::GetDrawerButton(int drawer) const
{
    if (drawer < 1 || drawer >= kBinDrawers)
        return nullptr;
    return m_buttons[size_t(DrawerButton(drawer))].get();
}

CCorAnim* CPartsBin::GetDrawerAnim(int drawer) const
{
    const CCoreBtn* button = GetDrawerButton(drawer);
    return button ? button->GetAnim() : nullptr;
}
