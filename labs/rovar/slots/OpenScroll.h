#pragma once

// The open dialogs over saved-work slots: COpenScroll over the child's own
// tables in the module's saved-work file, COpenScrollLab over the sample
// tables in the read-only lab file beside the program. Both are drawn with
// engine animations in the lab screen and run no loop: the table screen
// passes them its clicks and keys and deletes them once done.

#include "engine/runtime/Geometry.h"
#include "labs/rovar/slots/SlotDialogParts.h"
#include "labs/rovar/slots/SlotRecords.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCorAnim;
class CEmbedableString;
class CString2;
class CTextBox;
class CTxtFont;
class CResFile;

inline constexpr int16_t kSlotDoubleClickTicks = 30;

// Forgets the last slot clicked in either kind of open dialog, which a
// second click on it before its time would open: the next click on a slot
// is a first click, whatever dialog came before.
void ForgetSlotClicks();

// What an open dialog leaves in its result word: nothing opened, a table
// read, or the dialog ended through its file button.
inline constexpr uint16_t kOpenedNothing = 0;
inline constexpr uint16_t kOpenedTable = 1;
inline constexpr uint16_t kOpenedThroughFile = 2;

class COpenScroll
{
public:
    // Asked with the delivery vector; non-zero closes the dialog with
    // kOpenedThroughFile.
    using FileButtonCallback = int16_t (*)(std::vector<uint8_t>* table);

    // Without a file the dialog opens the module's saved-work file in the
    // user's folder read-write and closes it again. An unusable file closes
    // the dialog at once (done, kOpenedNothing).
    COpenScroll(int16_t rows, int16_t columns, int16_t pictureBase, int16_t moduleId,
                const uint8_t* panelColours, std::vector<uint8_t>* tableOut, CResFile* file,
                uint16_t* result, int16_t fontList, int16_t fontSize, FileButtonCallback callback);
    virtual ~COpenScroll();
    COpenScroll(const COpenScroll&) = delete;
    COpenScroll& operator=(const COpenScroll&) = delete;

    virtual bool OnSpriteClick(CCorAnim* anim, int16_t spriteId);
    void HandleKey(int16_t key);
    // Delivers the selected slot's saved table, or tells what went wrong.
    virtual void Commit();

    bool IsDone() const { return m_done != 0; }
    bool IsAlive() const { return m_alive != 0; }
    int16_t GetStatus() const { return m_status; }
    // Why the file did not open, when the dialog closed at once; 0 else.
    int16_t GetFileStatus() const { return m_fileStatus; }
    // The file the dialog shows, or tried to open.
    std::string GetFilePath() const;
    // Whether any slot holds a table that reads whole.
    bool HasUsableSlot() const;
    int16_t GetRows() const { return m_rows; }
    int16_t GetVisibleRows() const { return m_visibleRows; }
    int16_t GetFirstVisibleRow() const { return m_scroller.FirstRow(); }
    int16_t GetSelectedSlot() const { return m_selected; }
    const std::string& GetSlotName(int n) const { return m_slots.names[size_t(n)]; }
    CPoint16 GetNamePosition(int n) const;
    CCorAnim* GetSlotAnim(int n) const { return m_slotAnims[size_t(n)]; }
    CCorAnim* GetOkAnim() const { return m_ok; }
    CCorAnim* GetCancelAnim() const { return m_cancel; }
    CCorAnim* GetFrameAnim() const { return m_frame; }
    CCorAnim* GetUpAnim() const { return m_scroller.Up(); }
    CCorAnim* GetDownAnim() const { return m_scroller.Down(); }
    CCorAnim* GetFileAnim() const { return m_fileButton; }
    const CRect16& GetDialogRect() const { return m_dialogRect; }

protected:
    struct LabTag
    {
    };
    COpenScroll(LabTag, int16_t columns, int16_t pictureBase, int16_t moduleId,
                const uint8_t* panelColours, std::vector<uint8_t>* tableOut, CResFile* file,
                uint16_t* result, int16_t fontList, int16_t fontSize);

    void Init(bool lab, const uint8_t* panelColours, int16_t fontList, int16_t fontSize);
    void LoadSlotPictures();
    void MoveGrid(int16_t dy);
    void Finish();
    void SetScanItems();
    bool OkEnabled() const;
    bool CommitSelected(bool lab);

    int16_t m_rows = 0;
    int16_t m_columns = 0;
    int16_t m_base = kSlotPictureBase;
    int16_t m_moduleId = 4000;
    int16_t m_selected = -1;
    uint16_t m_selectedId = 0;
    CCorAnim* m_backdrop = nullptr;
    CCorAnim* m_title = nullptr;
    std::array<CCorAnim*, kMaxSlots> m_slotAnims{};
    std::array<CRect16, kMaxSlots> m_slotRects{};
    CCorAnim* m_ok = nullptr;
    CCorAnim* m_cancel = nullptr;
    CCorAnim* m_frame = nullptr;
    CCorAnim* m_fileButton = nullptr;
    int16_t m_done = 0;
    uint16_t* m_result = nullptr;
    uint16_t m_ownResult = 0;
    std::vector<uint8_t>* m_tableOut = nullptr;
    int16_t m_status = 0;
    int16_t m_fileStatus = 0;
    FileButtonCallback m_callback = nullptr;
    std::unique_ptr<CTxtFont> m_font;
    std::vector<std::unique_ptr<CEmbedableString>> m_names;
    std::vector<std::unique_ptr<CTextBox>> m_nameBoxes;
    CSlotScroller m_scroller;
    CRect16 m_dialogRect;
    CRect16 m_scrollArea;
    int16_t m_rowPitch = 0;
    int16_t m_visibleRows = 1;
    // The dialog's own file when the caller gave none; m_file is the one in
    // use, the caller's or this.
    std::unique_ptr<CResFile> m_ownedFile;
    CResFile* m_file = nullptr;
    int16_t m_alive = 0;
    // Held from the moment the dialog is done until it is deleted.
    CSlotWatchCursor m_watch;
    bool m_swap = false;
    bool m_lab = false;
    bool m_okEnabled = false;
    LoadedSlots m_slots;
};

class COpenScrollLab : public COpenScroll
{
public:
    // Without a file it opens "lab<module>.rsc" where the files the program
    // ships are, read-only; the rows follow from the slots it holds. A file
    // without a filled slot closes the dialog at once as a damaged one
    // (kRscNoMap), as an unusable one does.
    COpenScrollLab(int16_t columns, int16_t pictureBase, int16_t moduleId,
                   const uint8_t* panelColours, std::vector<uint8_t>* tableOut, CResFile* file,
                   uint16_t* result, int16_t fontList, int16_t fontSize, CString2* tableName);
    ~COpenScrollLab() override;

    bool OnSpriteClick(CCorAnim* anim, int16_t spriteId) override;
    void Commit() override;

private:
    CString2* m_tableName = nullptr;
};

// Set while a sample-tables dialog exists.
extern bool gLabFilesDialogOpen;
