#pragma once

// The records of the child's saved-work slots in a typed resource file: the
// 'slot' table of record ids, and per record id the 'sprt' picture, the
// 'text' name and the 'data' saved table. Everything read from a file is
// checked here before a dialog shows or opens it; a save is made in a copy
// of the file beside it and renamed over it only once every record is
// written, so it lands whole or not at all.

#include "engine/runtime/CResFile.h"
#include "engine/runtime/Geometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr uint32_t kRscTypeSlot = MakeRscType("slot");
inline constexpr uint32_t kRscTypeText = MakeRscType("text");
inline constexpr uint32_t kRscTypeData = MakeRscType("data");

inline constexpr int kMaxSlots = 250;
inline constexpr uint32_t kSlotRecordBytes = kMaxSlots * 4;
inline constexpr size_t kMaxSlotNameLength = 31;
inline constexpr char kUntitledName[] = "untitled";

// A save could not find a record id without a picture.
inline constexpr int16_t kSlotNoFreeId = -21;

struct SlotEntry
{
    int16_t sprite = 0;    // run-time sprite while a dialog shows it
    uint16_t recordId = 0; // 0: empty
};
using SlotTable = std::array<SlotEntry, kMaxSlots>;

// The first `count` entries of the module's 'slot' record (fewer when it is
// shorter, none when missing); sprite numbers read as 0. Returns the number
// of entries read.
int ReadSlotTable(CResFile& file, int16_t moduleId, bool bigEndian, int count, SlotTable& out);
// The 1000 bytes of a 'slot' record, little-endian.
std::vector<uint8_t> PackSlotTable(const SlotTable& table);
// How many entries of a 'slot' record (at most 250) name a record.
int CountFilledSlots(CResFile& file, int16_t moduleId, bool bigEndian);

// A name as the slot shows and stores it: without control characters or the
// bytes that start in-text blocks, at most 31 characters, "untitled" when
// nothing is left.
std::string CleanSlotName(const char* text, size_t length);
std::string ReadSlotName(CResFile& file, uint16_t recordId);
// The slot's 'data' record when it holds a saved table that reads whole.
bool ReadSlotTableData(CResFile& file, uint16_t recordId, std::vector<uint8_t>& out);

// What a dialog loaded. A slot whose picture does not read keeps its place,
// name and table and shows a plain placeholder picture (`placeholder`), so
// that a save never drops it; `usable` marks the ones whose saved table
// reads.
struct LoadedSlots
{
    SlotTable table{};
    std::array<std::string, kMaxSlots> names;
    std::array<bool, kMaxSlots> usable{};
    std::array<bool, kMaxSlots> placeholder{};
    int count = 0;
};
// Reads the first `count` slots and makes a run-time sprite of each picture;
// a placeholder is `placeholderSize` big (the slots' picture size).
void LoadSlots(CResFile& file, int16_t moduleId, bool bigEndian, int count, LoadedSlots& out,
               CPoint16 placeholderSize = CPoint16(32, 24));
// A plain picture for a slot whose own picture is lost; 0 when none can be
// made.
int16_t MakePlaceholderPicture(CPoint16 size);
void DisposeSlotSprites(LoadedSlots& slots);

// The module number plus the first k in 0..slots-1 that has no 'sprt' record
// and that no entry of `table` uses; -1 when there is none.
int32_t FindFreeRecordId(CResFile& file, int16_t moduleId, int slots, const SlotTable& table);

// One save of the slot dialog. `table` is the arrangement on screen, with
// the new picture's slot (if any) at `newSlot` and its entry's record id 0;
// `names` are the slots' names (only changed ones are written); `thrown` the record ids thrown
// away.
struct SlotSave
{
    int16_t moduleId = 4000;
    int slots = 60;
    SlotTable table{};
    std::array<std::string, kMaxSlots> names;
    std::vector<uint16_t> thrown;
    int newSlot = -1;
    int16_t newPicture = 0;
    const uint8_t* tableData = nullptr;
    size_t tableSize = 0;
};

enum class SaveStep : int16_t {
    None,
    Copy,
    Throw,
    Picture,
    Data,
    SlotTable,
    Names,
    Finish,
    Rename
};

struct SaveOutcome
{
    int16_t status = kRscOk;
    SaveStep failed = SaveStep::None;
    uint16_t newId = 0; // the new picture's record id after a good save
};

// Removes what an interrupted save of the file at `path` left beside it: its
// staging copy and the temporary files of the file and of that copy. Only
// regular files whose names follow those patterns for this very file are
// touched. Returns how many were removed.
int RemoveStaleSaveFiles(const std::string& path);

// The name a damaged saved-work file is kept under beside the fresh one:
// "<name>.damaged", or "<name>.damaged-2" and on when that is taken.
std::string DamagedFileName(const std::string& path);

// Opens the module's saved-work file in the user's folder read-write for a
// slot dialog. One whose records cannot be read is told to the user, kept
// untouched under DamagedFileName and replaced by a fresh, empty one, so
// that the child can go on saving.
std::unique_ptr<CResFile> OpenSavedWork(int16_t moduleId);

// Writes the whole save into `file`'s folder. On success the file on disk is
// the new one (and `save.table` gets the new entry); otherwise it is as it
// was and the outcome says which step failed.
SaveOutcome CommitSlotSave(CResFile& file, SlotSave& save);
