// Loading sounds: the three forms of a sound item, reversed sounds, sounds
// given in memory, replacing a sound's data, and the copies that protect a
// user's recordings while they are re-recorded.

#include "engine/media/CResMgr.h"
#include "engine/media/CSoundMgr.h"
#include "engine/media/SoundHost.h"
#include "platform/byteorder.h"
#include "platform/files.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The mark is compared with the item's first two bytes read low byte first, so 0x46 comes first in
// the item. The next two bytes must be zero, and the file name starts at offset 4.
constexpr uint16_t kRecordingMark = 0x4546; // the bytes "F", "E"
// The size of each array counts its closing zero byte and serves as the header length: 26 for this
// mark, 27 for the longer one. The two size fields follow directly after it.
constexpr char kCompressedMark[] = "ZLIB COMPRESSED DATA FILE";
constexpr char kCompressedMarkOld[] = "ZLIB COMMPRESSED DATA FILE";
// Enough to hold either mark with its zero byte; a smaller item is probed only up to its own size.
constexpr uint32_t kProbeSize = 100;
// A compressed sound claiming more than this is taken to be damaged.
constexpr uint32_t kMaxSoundSize = 256u * 1024 * 1024;
// Bounds both the bytes read for a recording's name and the name itself, which must be shorter
// than this.
constexpr size_t kMaxPath = 260;

// The length is tested first, so neither the comparison nor the look at probe[n] goes past the
// bytes that were read.
bool StartsWithMark(const uint8_t* probe, uint32_t length, const char* mark)
{
    size_t n = std::strlen(mark);
    // The mark and its zero byte open the item.
    return length > n && std::memcmp(probe, mark, n) == 0 && probe[n] == 0;
}

// A recording's file name must stay inside the user's folder.
bool SafeFileName(const std::string& name)
{
    // An empty name would leave just the folder as the path, and "." and ".." name folders, so
    // none of them can be a recording.
    if (name.empty() || name.size() >= kMaxPath || name == "." || name == "..")
        return false;
    // The colon is refused along with both slashes, so a drive prefix such as "C:" does not pass
    // either.
    return name.find_first_of("/\\:") == std::string::npos;
}

// Reads the name that follows the recording mark: up to its zero byte, and
// never past the item.
bool ReadRecordingName(CResMgr& mgr, CResDirEntry* entry, std::string& name)
{
    // The name starts after the 4 bytes of mark and zeros. An item of exactly 4 bytes therefore
    // has no name and is refused below.
    uint32_t available = entry->size > 4 ? entry->size - 4 : 0;
    uint32_t length = std::min<uint32_t>(available, kMaxPath);
    std::vector<char> text(length + 1, 0);
    if (length == 0 || !mgr.ReadAt(text.data(), entry, length, 4))
        return false;
    auto end = std::find(text.begin(), text.begin() + length, '\0');
    // A name that runs to the item's end without a zero byte is accepted while it is short: an
    // item of 12 bytes may hold an 8-character name. Only when 260 bytes were read and none is
    // zero is it refused.
    if (end == text.begin() + length && length == kMaxPath)
        return false; // no end within any usable length
    // The name can come out empty when the first byte is zero; SafeFileName turns that down.
    name.assign(text.begin(), end);
    return true;
}

std::string JoinUserPath(const std::string& folder, const std::string& name)
{
    // The separator is added only where the folder has none, so "user" and "user/" give the same
    // path. An empty folder leaves the bare name.
    std::string path = folder;
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '/';
    return path + name;
}

} // namespace

// Copies carry the id of their original but are appended behind it, so the original is the one
// found. A reversed sound has a negative id and is a record of its own.
CSoundRec* CSoundMgr::FindSound(int16_t id) const
{
    for (auto& rec : m_sounds)
        if (rec->id == id)
            return rec.get();
    return nullptr;
}

// Builds a record with its own data memory, or returns null when that memory is refused. The
// record is not in m_sounds yet: callers fill it first and append it only when loading has
// succeeded.
std::unique_ptr<CSoundRec> CSoundMgr::NewRecord(int16_t id, uint32_t size)
{
    auto rec = std::make_unique<CSoundRec>();
    rec->id = id;
    rec->frameCount = 1;
    rec->frames = std::make_unique<CSoundFrame>();
    rec->frames->buffer = std::make_unique<CSoundBuffer>(size);
    if (!rec->frames->buffer->Data())
        return nullptr;
    rec->frames->size = size;
    rec->size = size;
    // No channel yet, so StartPending passes the record over until a play call assigns one.
    rec->channel = -1;
    rec->dumpable = 1;
    return rec;
}

// The copy has its own play state but wraps the original's data, so it must not outlive that data.
// RemoveRecord and ReplaceSoundData look for such copies by comparing data pointers.
CSoundRec* CSoundMgr::MakeCopyRecord(const CSoundRec& original)
{
    auto rec = std::make_unique<CSoundRec>();
    rec->id = original.id;
    rec->dumpable = original.dumpable;
    rec->frameCount = original.frameCount;
    rec->size = original.size;
    rec->copy = 1;
    rec->frames = std::make_unique<CSoundFrame>();
    rec->frames->buffer = std::make_unique<CSoundBuffer>(original.Data());
    rec->frames->size = original.DataSize();
    m_sounds.push_back(std::move(rec));
    // The list holds owning pointers, so the returned address stays good when the list grows; it
    // ends when the record is removed.
    return m_sounds.back().get();
}

void CSoundMgr::SilenceChannelsUsing(const uint8_t* data)
{
    // Cleared samples hold 0 in their data slot, so a null pointer would match every idle channel.
    if (!m_audio || !data)
        return;
    // The sample's own slot is compared, not m_playing, so a channel started from a copy is found
    // as well: it has the same data pointer.
    for (int16_t c = 0; c < kChannels; ++c)
        if (m_handles[c] &&
            m_audio->SampleUserData(m_handles[c], kSlotData) == reinterpret_cast<uintptr_t>(data))
            SilenceChannel(c);
}

void CSoundMgr::RemoveRecord(CSoundRec* rec)
{
    if (!rec)
        return;
    // Both values are taken now because the record is destroyed by the erase below.
    const uint8_t* data = rec->Data();
    const bool isCopy = rec->copy != 0;
    // Nothing may go on reading the data once it is freed: neither a channel
    // playing it nor a copy wrapping it. (The test reads only the pointer of
    // the record itself, which may be gone while the list closes up.)
    auto goes = [rec, data, isCopy](const std::unique_ptr<CSoundRec>& r) {
        return r.get() == rec || (!isCopy && r->copy && data && r->Data() == data);
    };
    // Removing a copy frees no sound data, so a channel playing it may go on reading the
    // original's memory.
    if (!isCopy)
        SilenceChannelsUsing(data);
    // This must come before the erase: GetChannelSound follows these pointers and would otherwise
    // read a freed record.
    for (auto& r : m_sounds)
        if (goes(r))
            for (auto& playing : m_playing)
                if (playing == r.get())
                    playing = nullptr;
    std::erase_if(m_sounds, goes);
}

void CSoundMgr::FreeSoundResource(CSoundRec* rec)
{
    RemoveRecord(rec);
}

void CSoundMgr::PreLoadSound(int16_t id)
{
    // The result is dropped, so a sound that fails to load goes unnoticed here and is tried again
    // when it is played.
    ReadSoundResource(id);
}

CSoundRec* CSoundMgr::LoadSoundFromMemory(int16_t id, const void* data, uint32_t size)
{
    return AddMemorySound(id, data, size);
}

CSoundRec* CSoundMgr::AddMemorySound(int16_t id, const void* data, uint32_t size)
{
    // A sound already loaded under this id wins and the new data is ignored; ReplaceSoundData is
    // the way to change it.
    if (CSoundRec* loaded = FindSound(id))
        return loaded;
    if (!data && size)
        return nullptr;
    auto rec = NewRecord(id, size);
    if (!rec)
        return nullptr;
    if (size)
        std::memcpy(rec->Data(), data, size);
    m_sounds.push_back(std::move(rec));
    return m_sounds.back().get();
}

void CSoundMgr::ReplaceSoundData(int16_t id, const void* data, uint32_t size)
{
    CSoundRec* rec = FindSound(id);
    if (!rec || (!data && size))
        return;
    // The new buffer is filled completely before the old one is released, so data may even point
    // into the sound's current memory.
    uint8_t* old = rec->Data();
    auto buffer = std::make_unique<CSoundBuffer>(size);
    if (!buffer->Data()) {
        // No room for the new data: the sound goes, and with it everything
        // that used its old data.
        RemoveRecord(rec);
        return;
    }
    if (size)
        std::memcpy(buffer->Data(), data, size);
    // Channels must stop reading the old memory before the move below frees it.
    SilenceChannelsUsing(old);
    for (auto& other : m_sounds)
        if (other.get() != rec && other->copy && old && other->Data() == old) {
            // Each copy is made to wrap the new data. The address stays right after the move,
            // which hands over the buffer object without moving its bytes.
            other->frames->buffer = std::make_unique<CSoundBuffer>(buffer->Data());
            other->frames->size = size;
            other->size = size;
        }
    rec->frames->buffer = std::move(buffer);
    rec->frames->size = size;
    rec->size = size;
}

uint8_t* CSoundMgr::GetSoundData(int16_t id)
{
    // Looks only among loaded sounds and loads nothing. The pointer ends when the sound is removed
    // or its data replaced.
    CSoundRec* rec = FindSound(id);
    return rec ? rec->Data() : nullptr;
}

uint32_t CSoundMgr::GetSoundSize(int16_t id)
{
    // An empty sound and one that is not loaded both give 0.
    CSoundRec* rec = FindSound(id);
    return rec ? rec->DataSize() : 0;
}

bool CSoundMgr::GetRecordingPath(int16_t id, std::string& path)
{
    // Only the positive id names an item; ReadSoundResource passes the absolute value for a
    // reversed sound.
    if (id <= 0)
        return false;
    CSoundHost& host = GetSoundHost();
    CResMgr* mgr = host.GetResMgr(id);
    // This method does not open the resource file itself; it must be open already, as
    // ReadSoundResource sees to.
    if (!mgr || !mgr->IsOpen())
        return false;
    CResDirEntry* entry = mgr->FindItem(kResTypeSound, static_cast<uint32_t>(id));
    uint8_t head[4];
    if (!entry || entry->size < 4 || !mgr->ReadAt(head, entry, 4, 0))
        return false;
    if (platform::LoadU16LE(head) != kRecordingMark || platform::LoadU16LE(head + 2) != 0)
        return false;
    std::string name, folder;
    if (!ReadRecordingName(*mgr, entry, name) || !SafeFileName(name))
        return false;
    if (!host.GetCurrentUserFolder(folder))
        return false;
    path = JoinUserPath(folder, name);
    return true;
}

bool CSoundMgr::LoadRecording(CSoundRec& rec, const std::vector<uint8_t>& file)
{
    // The new buffer is allocated first, so on failure the record keeps the one it had.
    auto buffer = std::make_unique<CSoundBuffer>(file.size());
    if (!buffer->Data())
        return false;
    if (!file.empty())
        std::memcpy(buffer->Data(), file.data(), file.size());
    rec.frames->buffer = std::move(buffer);
    rec.frames->size = static_cast<uint32_t>(file.size());
    rec.size = rec.frames->size;
    return true;
}

// Returns the record for an id, loading it on first use. A negative id is the same item played
// backwards: -1203 reads item 1203 from block 1 and is kept under -1203, apart from the forward
// sound.
CSoundRec* CSoundMgr::ReadSoundResource(int16_t id)
{
    if (CSoundRec* loaded = FindSound(id))
        return loaded;
    const bool reversed = id < 0;
    // Widened before the sign change, since -32768 has no positive counterpart in 16 bits.
    const int absId = reversed ? -static_cast<int>(id) : id;
    CSoundHost& host = GetSoundHost();
    CResMgr* mgr = host.GetResMgr(absId);
    if (!mgr)
        return nullptr;
    const int block = absId / 1000;
    bool openedHere = false;
    if (!mgr->IsOpen()) {
        if (!host.OpenResourceFile(block))
            return nullptr;
        openedHere = true;
    }
    // A resource file opened by this call is closed again only when loading fails; after a success
    // it stays open.
    auto fail = [&]() -> CSoundRec* {
        if (openedHere)
            host.CloseResourceFile(block);
        return nullptr;
    };

    CResDirEntry* entry = mgr->FindItem(kResTypeSound, static_cast<uint32_t>(absId));
    uint8_t head[4];
    if (!entry || entry->size < 4 || !mgr->ReadAt(head, entry, 4, 0))
        return fail();

    std::unique_ptr<CSoundRec> rec;
    if (platform::LoadU16LE(head) == kRecordingMark && platform::LoadU16LE(head + 2) == 0) {
        std::string path;
        std::vector<uint8_t> file;
        // For id -32768 the cast gives a negative number again, which GetRecordingPath refuses.
        if (!GetRecordingPath(static_cast<int16_t>(absId), path) || !platform::FileExists(path) ||
            !platform::ReadWholeFile(path, file) || file.size() > kMaxSoundSize)
            return fail();
        // Starts with an empty buffer that LoadRecording swaps for one of the file's size.
        rec = NewRecord(id, 0);
        if (!rec || !LoadRecording(*rec, file))
            return fail();
    } else {
        // The probe stays inside the item: what follows a small item is
        // another item, not more of this one.
        uint8_t probe[kProbeSize];
        const uint32_t probeLength = std::min(kProbeSize, entry->size);
        if (!mgr->ReadAt(probe, entry, probeLength, 0))
            return fail();
        uint32_t header = 0;
        if (StartsWithMark(probe, probeLength, kCompressedMark))
            header = sizeof kCompressedMark;
        else if (StartsWithMark(probe, probeLength, kCompressedMarkOld))
            header = sizeof kCompressedMarkOld;

        if (header == 0) {
            // Without a mark the whole item is the sound data, from its first byte.
            rec = NewRecord(id, entry->size);
            if (!rec || !mgr->ReadAt(rec->Data(), entry, entry->size, 0))
                return fail();
        } else {
            uint8_t sizes[8];
            // Two little-endian sizes follow the mark, expanded and then packed. The test also
            // makes sure that the subtraction below cannot wrap.
            if (entry->size < header + 8 || !mgr->ReadAt(sizes, entry, 8, header))
                return fail();
            const uint32_t expanded = platform::LoadU32LE(sizes);
            const uint32_t packed = platform::LoadU32LE(sizes + 4);
            // With the 26-byte mark, an item of 1000 bytes can hold at most 966 packed bytes.
            // Subtracting from the item size, instead of adding to packed, avoids overflow for a
            // huge claimed value.
            if (packed > entry->size - header - 8 || expanded > kMaxSoundSize)
                return fail();
            std::vector<uint8_t> source(packed);
            if (packed && !mgr->ReadAt(source.data(), entry, packed, header + 8))
                return fail();
            rec = NewRecord(id, expanded);
            if (!rec)
                return fail();
            // On entry this is the room in the buffer, on return the number of bytes written. Data
            // that inflates to more than the header claims makes uncompress fail.
            uLongf length = expanded;
            if (uncompress(rec->Data(), &length, source.data(), packed) != Z_OK)
                return fail();
            // Data that inflates to fewer bytes than claimed is accepted, and the record takes the
            // actual length.
            rec->frames->size = static_cast<uint32_t>(length);
            rec->size = rec->frames->size;
        }
    }
    // Single bytes are reversed over the whole data. The record owns this memory, so a loaded
    // forward sound is not affected.
    if (reversed && rec->Data())
        std::reverse(rec->Data(), rec->Data() + rec->DataSize());
    m_sounds.push_back(std::move(rec));
    return m_sounds.back().get();
}

// --- recording backups ----------------------------------------------------------

void CSoundMgr::BackupFile(const std::string& path)
{
    // An entry is added even when no copy could be made. If the file existed but backupPath is
    // empty, RestoreFile leaves it alone; if it did not exist, RestoreFile deletes whatever has
    // been recorded there.
    Backup entry;
    entry.path = path;
    if (platform::FileExists(path)) {
        entry.existed = true;
        std::vector<uint8_t> content;
        std::string copy = platform::MakeTempFile(platform::TempDirectory(), "sbk");
        if (!copy.empty()) {
            // The copy counts only once it is completely written; otherwise the temporary file is
            // removed again.
            if (platform::ReadWholeFile(path, content) && platform::WriteFileAtomic(copy, content))
                entry.backupPath = copy;
            else
                std::remove(copy.c_str());
        }
    }
    m_backups.push_back(std::move(entry));
}

void CSoundMgr::RestoreFile(const std::string& path)
{
    // Searched from the newest entry, so a path backed up twice goes back one step per call.
    auto it = std::find_if(m_backups.rbegin(), m_backups.rend(),
                           [&](const Backup& b) { return b.path == path; });
    if (it == m_backups.rend())
        return;
    // A reference into the list, as path may be too when RestoreAllFiles calls; neither may be
    // used after the erase at the end.
    const Backup& entry = *it;
    const std::string target = platform::NativePath(entry.path);
    if (!entry.existed) {
        // There was no file before: the recording made since goes.
        std::remove(target.c_str());
    } else if (!entry.backupPath.empty()) {
        // The copy replaces the file in one step, so the user's file is
        // never gone while the copy is not yet safely back.
        std::vector<uint8_t> content;
        if (platform::ReadWholeFile(entry.backupPath, content) &&
            platform::WriteFileAtomic(entry.path, content))
            std::remove(entry.backupPath.c_str());
    }
    // A file whose copy could not be made, has disappeared or could not be
    // put back stays as it is.
    m_backups.erase(std::next(it).base());
}

void CSoundMgr::RestoreAllFiles()
{
    // Each call removes one entry, since the front's path is sure to be found, so the loop ends.
    // For a path backed up twice the newer copy is restored first and the older one last, leaving
    // the oldest state.
    while (!m_backups.empty())
        RestoreFile(m_backups.front().path);
}

void CSoundMgr::DeleteBackupFiles()
{
    // Only the temporary copies go. The user's files keep what has been recorded since.
    for (const Backup& b : m_backups)
        if (!b.backupPath.empty())
            std::remove(b.backupPath.c_str());
    m_backups.clear();
}
