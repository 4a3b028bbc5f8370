#pragma once

// The save dialog over the child's saved-work slots. Beside the slots it
// shows a picture of the current table: the child drags it into an empty
// slot and names it, moves stored pictures from slot to slot, throws them
// into the trash and takes them out again. Nothing reaches the file before
// OK, which writes the whole arrangement at once. Like the open dialogs it
// is drawn with engine animations in the lab screen and runs no loop: the
// table screen passes it clicks, keys and scan points and deletes it once
// done.

#include "engine/runtime/Geometry.h"
#include "labs/rovar/slots/SlotDialogParts.h"
#include "labs/rovar/slots/SlotRecords.h"
#include "platform/display.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCorAnim;
class CEditField;
class CEditFieldGroup;
class CResFile;
class CTxtFont;

inline constexpr int16_t kSoundIntoTrash = 8988;
inline constexpr int16_t kSoundIntoSlot = 8989;

class CSaveScroll
{
public:
    // Asked with the table's bytes; non-zero closes the dialog with result 2.
    using FileButtonCallback = int16_t (*)(const uint8_t* table, size_t size);

    // The picture of the table is shown at the slots' picture size (a
    // picture of another size is scaled to it); with ownsPicture the dialog
    // disposes of it. The table's bytes are copied. Without a file the
    // dialog opens the module's saved-work file in the user's folder
    // read-write. A file that cannot be opened is told and closes the dialog
    // at once (done, result 0).
    CSaveScroll(int16_t rows, int16_t columns, int16_t pictureBase, int16_t moduleId,
                int16_t tablePicture, bool ownsPicture, uint8_t frameColour,
                const uint8_t* panelColours, const uint8_t* tableData, size_t tableSize,
                uint16_t* result, FileButtonCallback callback, int16_t fontList, int16_t fontSize,
                CResFile* file = nullptr);
    virtual ~CSaveScroll();
    CSaveScroll(const CSaveScroll&) = delete;
    CSaveScroll& operator=(const CSaveScroll&) = delete;

    bool OnSpriteClick(CCorAnim* anim, int16_t spriteId);
    void HandleKey(int16_t key);
    // A scan point was chosen (the lab's point-item entry): the destination
    // of a picture picked while scanning.
    bool OnScanPoint();

    bool IsClosed() const { return m_done != 0; }
    bool IsDone() const { return m_done != 0; }
    bool IsAlive() const { return m_alive != 0; }
    int16_t GetStatus() const { return m_status; }

    // What the screen shows, for tests and the scanner.
    int Slots() const { return m_rows * m_columns; }
    CCorAnim* GetSlotPictureAnim(int n) const { return m_pictures[size_t(n)]; }
    CCorAnim* GetSlotFrameAnim(int n) const { return m_frames[size_t(n)]; }
    int16_t GetSlotSprite(int n) const { return m_slotSprite[size_t(n)]; }
    const CRect16& GetSlotRect(int n) const { return m_slotRects[size_t(n)]; }
    std::string GetSlotName(int n) const;
    CEditField* GetNameField(int n) const { return m_nameFields[size_t(n)]; }
    CEditFieldGroup& GetNameFields() const { return *m_fields; }
    CCorAnim* GetNewPictureAnim() const { return m_newAnim; }
    int16_t GetNewPicture() const { return m_newPicture; }
    CPoint16 GetHome() const { return m_home; }
    CCorAnim* GetTrashAnim() const { return m_trash; }
    const CRect16& GetTrashRect() const { return m_trashRect; }
    size_t GetTrashCount() const { return m_trashStack.size(); }
    CCorAnim* GetOkAnim() const { return m_ok; }
    CCorAnim* GetCancelAnim() const { return m_cancel; }
    CCorAnim* GetFileAnim() const { return m_fileButton; }
    CCorAnim* GetUpAnim() const { return m_scroller.Up(); }
    CCorAnim* GetDownAnim() const { return m_scroller.Down(); }
    int16_t GetFirstVisibleRow() const { return m_scroller.FirstRow(); }
    const CRect16& GetDialogRect() const { return m_dialogRect; }
    CCorAnim* GetBackdropAnim() const { return m_backdrop; }
    int16_t GetVisibleRows() const { return m_visibleRows; }
    int16_t GetRowPitch() const { return m_rowPitch; }
    const CRect16& GetScrollArea() const { return m_scrollArea; }
    bool IsOkEnabled() const { return m_okEnabled; }
    bool IsScanMoving() const { return m_scanMoving; }
    // A slot's index, or where else a carried picture is let go.
    int16_t GetDropTarget() const { return m_dropTarget; }
    static constexpr int16_t kDropNowhere = -1;
    static constexpr int16_t kDropInTrash = -2;
    // The scanner's destination for a new picture: back where it was taken.
    static constexpr int16_t kDropBackHome = -3;

private:
    enum class Picked : int16_t { NewPicture, FromTrash, SlotPicture };
    struct TrashEntry
    {
        int16_t sprite = 0;
        std::string name;
    };
    struct Destination
    {
        CPoint16 at;
        int16_t code = kDropNowhere; // a slot, kDropBackHome or kDropInTrash
    };

    void Init(const uint8_t* panelColours, int16_t fontList, int16_t fontSize, int16_t tablePicture,
              bool ownsPicture);
    // The name field of slot n, its top-left at `at`.
    void MakeNameField(int n, CPoint16 at);
    void MoveGrid(int16_t dy);
    void Finish();

    void DragPicture(CCorAnim* anim, int16_t sprite, bool startsOverTrash);
    int16_t MakeSmallPicture(int16_t sprite) const;
    void TrackDropTarget(CPoint16 point);
    void LightSlot(int n, bool lit);
    void SetTrashPicture(bool hover);
    void GlideTo(CCorAnim* anim, CPoint16 to);
    void PutBackInSlot(int n);

    void DropNewPicture();
    void DropSlotPicture(int source);
    void DropFromTrash(const TrashEntry& entry);
    void ShowInSlot(int n, int16_t sprite, const std::string& name);

    void BeginScanMove(Picked kind, CCorAnim* anim, int16_t sprite, int source);
    void EndScanMove();
    void SetScanItems();
    void SetScanDestinations();

    void EnableOk();
    void UpdateFileButton();
    bool NewPictureCanMove() const;
    // Writes the arrangement; false when the file refused it (told).
    bool Save(bool placeNewPicture);

    int16_t m_rows = 0;
    int16_t m_columns = 0;
    int16_t m_base = kSlotPictureBase;
    int16_t m_newPicture = 0;
    int16_t m_moduleId = 4000;
    int16_t m_dropTarget = kDropNowhere;
    CCorAnim* m_backdrop = nullptr;
    CCorAnim* m_title = nullptr;
    std::array<CCorAnim*, kMaxSlots> m_frames{};
    std::array<bool, kMaxSlots> m_frameLit{};
    std::array<CRect16, kMaxSlots> m_slotRects{};
    std::array<CCorAnim*, kMaxSlots> m_pictures{};
    std::array<int16_t, kMaxSlots> m_slotSprite{};
    std::array<CEditField*, kMaxSlots> m_nameFields{};
    CRect16 m_dialogRect;
    CRect16 m_scrollArea;
    CRect16 m_dragArea;
    int16_t m_rowPitch = 0;
    int16_t m_visibleRows = 1;
    std::vector<TrashEntry> m_trashStack;
    uint8_t m_frameColour = 0;
    CCorAnim* m_ok = nullptr;
    CCorAnim* m_cancel = nullptr;
    CCorAnim* m_trash = nullptr;
    CCorAnim* m_fileButton = nullptr;
    CCorAnim* m_newAnim = nullptr;
    CPoint16 m_home;
    CRect16 m_trashRect;
    bool m_trashHover = false;
    int16_t m_done = 0;
    bool m_trashIsTarget = false;
    bool m_ownsNewPicture = false;
    bool m_newAtHome = true;
    uint16_t* m_result = nullptr;
    uint16_t m_ownResult = 0;
    std::vector<uint8_t> m_table;
    int16_t m_status = 0;
    FileButtonCallback m_callback = nullptr;
    CSlotScroller m_scroller;
    std::unique_ptr<CTxtFont> m_font;
    std::unique_ptr<CEditFieldGroup> m_fields;
    int16_t m_alive = 0;
    // Held from the moment the dialog is done until it is deleted.
    CSlotWatchCursor m_watch;
    bool m_okEnabled = false;

    // The two-step move of switch-access scanning.
    bool m_scanMoving = false;
    Picked m_pickedKind = Picked::NewPicture;
    CCorAnim* m_pickedAnim = nullptr;
    int16_t m_pickedSprite = 0;
    int m_pickedSource = -1;
    CPoint16 m_pickedAt;
    TrashEntry m_pickedEntry;
    int16_t m_scanHighlight = 0;
    std::vector<Destination> m_destinations;

    bool m_paletteSaved = false;
    std::array<platform::PaletteEntry, platform::kPaletteSize> m_palette{};

    // The dialog's own file when the caller gave none; m_file is the one in
    // use, the caller's or this.
    std::unique_ptr<CResFile> m_ownedFile;
    CResFile* m_file = nullptr;
    LoadedSlots m_loaded;
};
