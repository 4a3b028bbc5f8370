/*
 * Reads and writes the saved-work file: a slot table stored under the module's id gives each slot
 * a record id, and the slot's picture, name and table data are stored under that id. OpenSavedWork
 * supplies the file, LoadSlots turns its records into sprites, names and flags, and CommitSlotSave
 * writes a new arrangement. A save is built in a staging copy beside the file and takes its place
 * by a rename at the very end, so a failed step leaves the saved work as it was. Record id 0 marks
 * an empty slot throughout.
 */
#include "labs/rovar/slots/SlotRecords.h"

#include "engine/runtime/MemoryHandles.h"
#include "engine/runtime/ScreenApi.h"
#include "labs/rovar/table/LayoutRecords.h"
#include "platform/byteorder.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The placeholder's colours: the dialogs' panel grey inside a darker edge.
constexpr uint8_t kPlaceholderFill = 134;
constexpr uint8_t kPlaceholderEdge = 132;

// Returns at most `limit` bytes, and nothing for a missing record. A longer record is cut without
// notice, so a caller that must detect one asks for a byte more than it accepts.
std::vector<uint8_t> ReadRecord(CResFile& file, uint32_t type, int16_t id, size_t limit)
{
    std::vector<uint8_t> out;
    Handle h = file.GetResource(type, id);
    if (!h)
        return out;
    const size_t size = std::min<size_t>(GetHandleSize(h), limit);
    const auto* p = reinterpret_cast<const uint8_t*>(DerefHandle(h));
    // The bytes are copied out before the handle they belong to is released.
    out.assign(p, p + size);
    file.ReleaseResource(h);
    return out;
}

// Replaces a record whole; in a staging copy a failure between the two
// steps is thrown away with the copy.
int16_t PutRecord(CResFile& file, uint32_t type, int16_t id, const void* data, size_t size)
{
    if (int16_t status = file.RemoveRange(type, id, id))
        return status;
    return file.AddResourceData(data, int32_t(size), type, id);
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr char kStagingSuffix[] = ".saving";
constexpr char kDamagedSuffix[] = ".damaged";
constexpr unsigned kSavedWorkKeptAsideText = 57353;
constexpr unsigned kSavedWorkStuckText = 57354;

// Gives a bare name, not a path: "/home/a/work.dat" becomes ".work.dat.saving".
// RemoveStaleSaveFiles relies on the same name to find a copy left by an interrupted save.
std::string StagingName(const std::string& path)
{
    return "." + NameOf(path) + kStagingSuffix;
}

// The copy a save is made in, with the original's bytes and permissions;
// the resource file then replaces it whole with each change.
int16_t WriteStagingCopy(const std::string& from, const std::string& to)
{
    std::vector<uint8_t> bytes;
    // Cleared first, so that a read that fails without setting errno is reported as EIO and not as
    // some earlier error.
    errno = 0;
    if (!platform::ReadWholeFile(from, bytes))
        return RscStatusFromErrno(errno ? errno : EIO);
    return WriteWholeFile(to, bytes.data(), bytes.size(), from);
}

// Moves the file to `to` without replacing anything already there.
bool MoveAsideNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // These two errors mean that the kernel or the file system does not know the no-replace flag;
    // any other error is a real refusal.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat st;
    // lstat also finds a symbolic link whose target is gone, so such a name counts as taken.
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// `fallback` is the text when the string table has none; %1 is the name.
void TellSavedWorkUnreadable(unsigned id, const char* fallback, const std::string& name)
{
    std::string text =
        platform::HasProgramString(id) ? platform::ProgramString(id) : std::string(fallback);
    // Only the first %1 is replaced; a text without one is shown as it stands.
    if (const size_t at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, name);
    platform::MessageBox(text, "", platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

} // namespace

// Returns how many entries the record held, filled or not. Entries beyond a short record keep
// their defaults, and a broken last entry is dropped: 10 bytes give 2 entries.
int ReadSlotTable(CResFile& file, int16_t moduleId, bool bigEndian, int count, SlotTable& out)
{
    out = SlotTable{};
    if (!file.IsFileOpen())
        return 0;
    // Keeps the index below within the fixed-size table, whatever count the caller passes.
    count = std::clamp(count, 0, kMaxSlots);
    const std::vector<uint8_t> bytes = ReadRecord(file, kRscTypeSlot, moduleId, size_t(count) * 4);
    const int read = int(bytes.size() / 4);
    for (int n = 0; n < read; ++n) {
        const uint8_t* p = bytes.data() + size_t(n) * 4;
        // Only the second half of each 4-byte entry is read. The first half is a sprite number
        // from the session that saved it; LoadSlots assigns new ones. Bytes 0F A1 in big-endian
        // order, or A1 0F in little-endian, give id 4001.
        out[size_t(n)].recordId =
            bigEndian ? platform::LoadU16BE(p + 2) : platform::LoadU16LE(p + 2);
    }
    return read;
}

// Writes little-endian whatever order the table was read in: sprite 12 with record 4001 becomes 0C
// 00 A1 0F.
std::vector<uint8_t> PackSlotTable(const SlotTable& table)
{
    std::vector<uint8_t> out(kSlotRecordBytes);
    for (size_t n = 0; n < table.size(); ++n) {
        platform::StoreU16LE(out.data() + n * 4, uint16_t(table[n].sprite));
        platform::StoreU16LE(out.data() + n * 4 + 2, table[n].recordId);
    }
    return out;
}

int CountFilledSlots(CResFile& file, int16_t moduleId, bool bigEndian)
{
    SlotTable table;
    ReadSlotTable(file, moduleId, bigEndian, kMaxSlots, table);
    return int(std::count_if(table.begin(), table.end(),
                             [](const SlotEntry& e) { return e.recordId != 0; }));
}

// Drops control characters, 0x7F and bytes from 0xFD up. The length limit counts the characters
// kept, so dropped ones use up no room. Empty text or spaces alone give the untitled name;
// otherwise leading and trailing spaces stay.
std::string CleanSlotName(const char* text, size_t length)
{
    std::string out;
    for (size_t i = 0; i < length && out.size() < kMaxSlotNameLength; ++i) {
        const auto c = uint8_t(text[i]);
        if (c < 0x20 || c == 0x7F || c >= 0xFD)
            continue;
        out.push_back(char(c));
    }
    if (out.find_first_not_of(' ') == std::string::npos)
        return kUntitledName;
    return out;
}

std::string ReadSlotName(CResFile& file, uint16_t recordId)
{
    // Reads four times the longest name, so that a full name can still be gathered when some of
    // the bytes are dropped. A missing record gives the untitled name.
    const std::vector<uint8_t> bytes =
        ReadRecord(file, kRscTypeText, int16_t(recordId), kMaxSlotNameLength * 4);
    return CleanSlotName(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool ReadSlotTableData(CResFile& file, uint16_t recordId, std::vector<uint8_t>& out)
{
    // The extra byte makes an oversized record show up as too long; cut at the limit, it could
    // pass for a valid one.
    out = ReadRecord(file, kRscTypeData, int16_t(recordId), kMaxSavedTableSize + 1);
    CLayout layout;
    if (out.size() > kMaxSavedTableSize ||
        !ParseSavedTable(out.data(), out.size(), layout, nullptr)) {
        out.clear();
        return false;
    }
    return true;
}

// Makes a bordered grey picture, its size held to between 4 by 4 and 640 by 480. Returns 0 when no
// sprite can be had, so the caller may still end up without a picture.
int16_t MakePlaceholderPicture(CPoint16 size)
{
    const int16_t w = std::clamp<int16_t>(size.x, 4, 640);
    const int16_t h = std::clamp<int16_t>(size.y, 4, 480);
    const int16_t sprite = NewSprite(w, h, 0);
    if (sprite <= 0)
        return 0;
    uint8_t* bits = GetSpriteBits(sprite);
    const int16_t row = GetSpriteRowBytes(sprite);
    if (bits) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                // Rows are stepped by the sprite's row bytes, which need not equal its width.
                bits[y * row + x] = edge ? kPlaceholderEdge : kPlaceholderFill;
            }
    }
    ReleaseSpriteBits(sprite);
    return sprite;
}

// Fills `out` from the file; the sprites made here are given back with DisposeSlotSprites. A slot
// whose picture or data is bad still keeps its record id and name, and the flags tell what was
// wrong.
void LoadSlots(CResFile& file, int16_t moduleId, bool bigEndian, int count, LoadedSlots& out,
               CPoint16 placeholderSize)
{
    out = LoadedSlots{};
    out.count = std::clamp(count, 0, kMaxSlots);
    ReadSlotTable(file, moduleId, bigEndian, out.count, out.table);
    for (int n = 0; n < out.count; ++n) {
        SlotEntry& e = out.table[size_t(n)];
        if (!e.recordId)
            continue;
        // A lost picture must not lose the child's table with it.
        int16_t sprite = file.ReadSprite(int16_t(e.recordId));
        if (sprite <= 0) {
            sprite = MakePlaceholderPicture(placeholderSize);
            out.placeholder[size_t(n)] = true;
        }
        e.sprite = sprite;
        out.names[size_t(n)] = ReadSlotName(file, e.recordId);
        std::vector<uint8_t> data;
        // The data is read only to learn whether it parses; the bytes themselves are dropped.
        out.usable[size_t(n)] = ReadSlotTableData(file, e.recordId, data);
    }
}

void DisposeSlotSprites(LoadedSlots& slots)
{
    for (SlotEntry& e : slots.table) {
        if (e.sprite > 0)
            DisposeSprite(e.sprite);
        // Zeroing the number keeps a second call from disposing of the sprite again; the record id
        // stays.
        e.sprite = 0;
    }
}

// Tries one id for each slot, from moduleId up, and returns -1 when none is free. With module 4000
// and 3 slots, if the table uses 4000 and a picture without a slot lies under 4001, the result is
// 4002.
int32_t FindFreeRecordId(CResFile& file, int16_t moduleId, int slots, const SlotTable& table)
{
    for (int k = 0; k < std::clamp(slots, 0, kMaxSlots); ++k) {
        const int32_t id = moduleId + k;
        // Record ids are passed on as int16_t, so a higher number would turn negative.
        if (id > 0x7FFF)
            break;
        const bool used = std::any_of(table.begin(), table.end(), [&](const SlotEntry& e) {
            return e.recordId == uint16_t(id);
        });
        if (!used && !file.HasResource(kRscTypeSprite, int16_t(id)))
            return id;
    }
    return -1;
}

int RemoveStaleSaveFiles(const std::string& path)
{
    const std::string staging = platform::JoinPath(FolderOf(path), StagingName(path));
    int removed = RemoveStaleSaveTemps(path) + RemoveStaleSaveTemps(staging);
    struct stat st;
    // Only a regular file is removed; a link or folder of that name is left alone.
    if (::lstat(staging.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(staging.c_str()) == 0)
        ++removed;
    return removed;
}

// Returns a name without its folder: first "x.damaged", then "x.damaged-2" and so on up to "-999".
// That last name is not tested, but the move that follows refuses to replace a file.
std::string DamagedFileName(const std::string& path)
{
    const std::string base = NameOf(path) + kDamagedSuffix;
    std::string name = base;
    struct stat st;
    for (int n = 2; n < 1000 && ::lstat(platform::JoinPath(FolderOf(path), name).c_str(), &st) == 0;
         ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

// Returns an object on every path, but not necessarily an open file, so callers must check it.
// Only an unreadable map is dealt with here; any other status goes back with the file.
std::unique_ptr<CResFile> OpenSavedWork(int16_t moduleId)
{
    auto file = std::make_unique<CResFile>(moduleId, nullptr, 1, 0, 0);
    if (!file->GetPath().empty())
        RemoveStaleSaveFiles(file->GetPath());
    if (file->GetLastStatus() != kRscNoMap)
        return file;
    // Nothing of it can be read, and nothing could ever be saved into it:
    // it is kept as it is for whoever can mend it, and work goes on in a
    // fresh file.
    const std::string path = file->GetPath();
    // Closes the file before it is moved; the path had to be copied first because it belongs to
    // this object.
    file.reset();
    const std::string keptAs = DamagedFileName(path);
    if (!MoveAsideNoReplace(path, platform::JoinPath(FolderOf(path), keptAs))) {
        TellSavedWorkUnreadable(kSavedWorkStuckText,
                                "The saved work could not be read, and nothing can be saved "
                                "until %1 is moved away.",
                                path);
        return std::make_unique<CResFile>(moduleId, nullptr, 1, 0, 0);
    }
    TellSavedWorkUnreadable(kSavedWorkKeptAsideText,
                            "The saved work could not be read. It is kept as %1, and new work "
                            "is saved in a fresh file.",
                            keptAs);
    return std::make_unique<CResFile>(moduleId, nullptr, 1, 0, 0);
}

// Applies the whole arrangement to a staging copy, then renames it over the file. Pictures, names
// and data are stored by record id and not by slot, so moving a picture to another slot changes
// only the slot table. On failure the outcome names the step, and save.table is left unchanged.
SaveOutcome CommitSlotSave(CResFile& file, SlotSave& save)
{
    SaveOutcome outcome;
    auto fail = [&](SaveStep step, int16_t status) {
        outcome.failed = step;
        // A step can fail while its last status still reads as no error; the generic code keeps
        // that from looking like success.
        outcome.status = status != kRscOk ? status : int16_t(kRscFileGeneric);
        return outcome;
    };
    if (!file.IsFileOpen())
        return fail(SaveStep::Copy, kRscNotOpen);

    // The copy lies beside the file, so the rename never crosses a disk.
    const std::string path = file.GetPath();
    RemoveStaleSaveFiles(path);
    const std::string stagingName = StagingName(path);
    const std::string stagingPath = platform::JoinPath(FolderOf(path), stagingName);
    if (int16_t status = WriteStagingCopy(path, stagingPath))
        return fail(SaveStep::Copy, status);

    auto staging = std::make_unique<CResFile>(save.moduleId, stagingName.c_str(), 1, 0, 0);
    auto abandon = [&](SaveStep step, int16_t status) {
        // The copy is closed before it is deleted. The status was passed by value, so it was read
        // from the copy before this reset.
        staging.reset();
        ::unlink(stagingPath.c_str());
        return fail(step, status);
    };
    // The resource file finds its own path from the bare name; if that led elsewhere, the changes
    // below would go into the wrong file.
    if (!staging->IsFileOpen() || staging->GetPath() != stagingPath)
        return abandon(SaveStep::Copy, staging->GetLastStatus());

    // Runs before the search for a free id, so a thrown picture's id can serve the new one even
    // when all the others are taken.
    for (uint16_t id : save.thrown) {
        for (uint32_t type : {kRscTypeSprite, kRscTypeText, kRscTypeData})
            if (int16_t status = staging->RemoveRange(type, int16_t(id), int16_t(id)))
                return abandon(SaveStep::Throw, status);
    }

    SlotTable table = save.table;
    // Without a valid slot and a picture this is a plain rearrangement, and newId stays 0.
    const bool placed = save.newSlot >= 0 && save.newSlot < kMaxSlots && save.newPicture > 0;
    int32_t newId = 0;
    if (placed) {
        newId = FindFreeRecordId(*staging, save.moduleId, save.slots, table);
        if (newId < 0)
            return abandon(SaveStep::Picture, kSlotNoFreeId);
        if (!staging->WriteSprite(save.newPicture, int16_t(newId)))
            return abandon(SaveStep::Picture, staging->GetLastStatus());
        if (int16_t status =
                PutRecord(*staging, kRscTypeData, int16_t(newId), save.tableData, save.tableSize))
            return abandon(SaveStep::Data, status);
        table[size_t(save.newSlot)] = {save.newPicture, uint16_t(newId)};
    }

    const std::vector<uint8_t> packed = PackSlotTable(table);
    if (int16_t status =
            PutRecord(*staging, kRscTypeSlot, save.moduleId, packed.data(), packed.size()))
        return abandon(SaveStep::SlotTable, status);

    for (size_t n = 0; n < table.size(); ++n) {
        const uint16_t id = table[n].recordId;
        if (!id)
            continue;
        std::string name = CleanSlotName(save.names[n].data(), save.names[n].size());
        // An unchanged name is not written again. The record's existence is tested as well,
        // because a missing one reads as untitled and would seem to match a blank name.
        if (int(n) != save.newSlot && staging->HasResource(kRscTypeText, int16_t(id)) &&
            ReadSlotName(*staging, id) == name)
            continue;
        if (int16_t status =
                PutRecord(*staging, kRscTypeText, int16_t(id), name.data(), name.size()))
            return abandon(SaveStep::Names, status);
    }

    if (int16_t status = staging->Compact())
        return abandon(SaveStep::Finish, status);
    // The copy must be closed before the rename, so that nothing more is written through it once
    // it has become the saved-work file.
    staging.reset();
    if (!GetResFileIo().Rename(stagingPath, path)) {
        // Saved before unlink, which may overwrite errno.
        const int error = errno;
        ::unlink(stagingPath.c_str());
        return fail(SaveStep::Rename, RscStatusFromErrno(error));
    }
    // The caller's table takes over the new record id only now that the file holds it.
    save.table = table;
    outcome.newId = uint16_t(newId);
    return outcome;
}
