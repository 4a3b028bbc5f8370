/*
 * Carries out one import or export choice and keeps its outcome for the caller. The constructor
 * does the work: it restores the remembered type, runs the dialog, whose check callback is
 * CheckName, and then opens the import file or tests that the export can be written. The
 * destructor stores the type again and closes what is open. gLastFileType and the chosen folders
 * are shared by all instances, so one operation's choices carry over to later ones during the run.
 */
#include "labs/rovar/files/ImportExport.h"

#include "engine/runtime/CResFile.h"
#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/MemoryHandles.h"
#include "framework/ModalPanels.h"
#include "framework/ToolboxText.h"
#include "platform/byteorder.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

int16_t gLastFileType = 1;

namespace {

// ReadLastType puts 1 in place of a stored type above this.
constexpr int16_t kMaxRememberedType = 4;

enum : unsigned {
    kUnsupportedTypeText = 57349,
    kNotValidText = 57350,
    kDoesNotExistText = 57351,
    kReplaceFileText = 57352,
};

std::string Text(unsigned id, const char* fallback)
{
    return platform::HasProgramString(id) ? platform::ProgramString(id) : std::string(fallback);
}

void Refuse(unsigned id, const char* fallback)
{
    platform::MessageBox(Text(id, fallback), "", platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the trailing slash, so "/a.bmp" gives "/" and not an empty name. A bare file name gives
// the current folder.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// The extension without its dot; "" when the name has none.
std::string ExtensionOf(const std::string& path)
{
    const std::string name = NameOf(path);
    const size_t dot = name.rfind('.');
    // A dot in first place marks a hidden file, not an extension: ".table" has none, while
    // "a.b.rsc" gives "rsc".
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

// The folder a file of each list of types was last chosen in during this
// run, so that a table is opened from where it was saved.
std::map<uint16_t, std::string>& ChosenFolders()
{
    static std::map<uint16_t, std::string> folders;
    return folders;
}

} // namespace

CImportExport::CImportExport(uint16_t moduleNumber, uint16_t fileTypesId, CResFile* savedWork,
                             uint16_t mode, bool withAllFiles)
    : m_fileTypesId(fileTypesId), m_moduleNumber(moduleNumber), m_mode(mode), m_savedWork(savedWork)
{
    // Ended in the destructor, so the backdrop stays up for as long as the object lives.
    BeginModalBackdrop(kFileDialogBackdropColour);
    if (!m_savedWork) {
        m_savedWork = new CResFile(int16_t(moduleNumber), nullptr, 1, 0, 0);
        m_ownsFile = true;
    }
    // Must come before RunDialog, which uses the value as the first filter and for the suggested
    // extension.
    gLastFileType = ReadLastType();
    m_result = RunDialog(withAllFiles);
    // A cancelled dialog also leaves the result at 0, so m_chosen has to be tested as well.
    m_chosenType = m_result == 0 && m_chosen ? gLastFileType : kNoChosenType;
}

CImportExport::~CImportExport()
{
    EndModalBackdrop();
    if (m_savedWork && m_savedWork->IsFileOpen()) {
        const int16_t id = int16_t(m_moduleNumber + m_mode);
        if (Handle h = m_savedWork->GetResource(kRscTypeLastFileType, id)) {
            uint8_t* bytes = reinterpret_cast<uint8_t*>(DerefHandle(h));
            // The record is touched only when the type differs, so an unchanged choice does not
            // mark the resource as changed.
            if (GetHandleSize(h) >= 2 && platform::LoadU16LE(bytes) != uint16_t(gLastFileType)) {
                platform::StoreU16LE(bytes, uint16_t(gLastFileType));
                m_savedWork->ChangeResource(h);
            }
        }
    }
    // Comes after the record is stored, which still needs the file. A file passed in by the caller
    // is left to the caller.
    if (m_ownsFile)
        delete m_savedWork;
    Close();
}

// Returns a type from 1 to kMaxRememberedType whatever the record holds. A missing record is
// created with 1 and a bad one is overwritten with 1, so the destructor normally finds one to
// update.
int16_t CImportExport::ReadLastType()
{
    if (!m_savedWork || !m_savedWork->IsFileOpen())
        return 1;
    // The mode keeps the two operations apart: module 100 uses record 100 for exports and 101 for
    // imports.
    const int16_t id = int16_t(m_moduleNumber + m_mode);
    Handle h = m_savedWork->GetResource(kRscTypeLastFileType, id);
    if (!h) {
        uint8_t one[2];
        platform::StoreU16LE(one, 1);
        m_savedWork->AddResourceData(one, 2, kRscTypeLastFileType, id);
        return 1;
    }
    // A record too short for its value counts as a bad value.
    const bool whole = GetHandleSize(h) >= 2;
    const int value = whole ? platform::LoadU16LE(reinterpret_cast<uint8_t*>(DerefHandle(h))) : 0;
    if (value >= 1 && value <= kMaxRememberedType)
        return int16_t(value);
    // A short record is first grown to two bytes. Resizing can move the data, so the handle is
    // dereferenced again afterwards.
    if (whole || SetHandleSize(h, 2) == 0) {
        platform::StoreU16LE(reinterpret_cast<uint8_t*>(DerefHandle(h)), 1);
        m_savedWork->ChangeResource(h);
    }
    return 1;
}

int16_t CImportExport::RunDialog(bool withAllFiles)
{
    m_table = CFileTypeTable::Load(int16_t(m_fileTypesId), m_mode == kImportMode);
    const std::string filterText =
        withAllFiles ? WithAllFiles(m_table.filterText) : m_table.filterText;
    platform::FileDialogRequest request;
    request.save = m_mode == kExportMode;
    request.filters = SplitFilterText(filterText);
    request.filterIndex = gLastFileType;
    // Types count from 1 and GetEntry from 0. A remembered type beyond this list falls back to the
    // first entry's extension.
    const std::string extension =
        m_table.types.empty() ? std::string("RSC") : m_table.GetEntry(size_t(gLastFileType - 1));
    request.fileName = "*." + extension;
    request.folder = StartFolder();
    // Besides judging the name, an import check leaves the recognised type in m_matchedType, which
    // is read below once the dialog has accepted.
    request.check = [this](const std::string& path, int filterIndex) {
        return CheckName(path, filterIndex);
    };
    platform::FileDialogService* dialogs = platform::GetFileDialogService();
    const platform::FileDialogResult chosen =
        dialogs ? dialogs->Run(request) : platform::FileDialogResult{};
    if (!chosen.accepted) {
        // Cancelling is not an error: the result is 0, the names stay empty and gLastFileType
        // keeps its value.
        m_chosen = false;
        return 0;
    }
    m_chosen = true;
    if (m_mode == kImportMode) {
        gLastFileType = m_matchedType;
        m_path = chosen.path;
    } else {
        // The type has to be settled first, since it decides which extension the path gets.
        gLastFileType = ExportTypeFor(chosen.path, chosen.filterIndex);
        m_path = WithTypeExtension(chosen.path, gLastFileType);
    }
    m_fileName = NameOf(m_path);
    m_extension = ExtensionOf(m_path);
    const size_t dot = m_fileName.rfind('.');
    // Only the last extension is cut off: "my.table.rsc" has the title "my.table".
    m_title = dot == std::string::npos ? m_fileName : m_fileName.substr(0, dot);
    return m_mode == kImportMode ? OpenForRead() : OpenForWrite();
}

void CImportExport::KeepFolder()
{
    if (m_chosen && !m_path.empty())
        ChosenFolders()[m_fileTypesId] = FolderOf(m_path);
}

std::string CImportExport::StartFolder() const
{
    const auto last = ChosenFolders().find(m_fileTypesId);
    // The folder may have been removed since it was remembered, so it is used only while it
    // exists.
    if (last != ChosenFolders().end() && platform::DirectoryExists(last->second))
        return last->second;
    return m_fileTypesId == kExportTypesId ? platform::UserPicturesFolder()
                                           : platform::UserDocumentsFolder();
}

int16_t CImportExport::ExportTypeFor(const std::string& path, int filterIndex) const
{
    // Filter indexes count from 1 as types do. With two types, index 3 is the "All Files" entry,
    // and the name's extension decides instead.
    if (filterIndex >= 1 && size_t(filterIndex) <= m_table.types.size())
        return int16_t(filterIndex);
    const std::string extension = ExtensionOf(path);
    for (size_t i = 0; i < m_table.types.size(); ++i)
        if (platform::EqualsNoCase(m_table.types[i].extension, extension))
            return int16_t(i + 1);
    return 1;
}

std::string CImportExport::WithTypeExtension(const std::string& path, int16_t type) const
{
    const std::string wanted = m_table.GetEntry(size_t(type - 1));
    // The extension is added, not exchanged: for type "bmp", "a.txt" becomes "a.txt.bmp", while
    // "a.BMP" stays as it is because case is ignored.
    if (wanted.empty() || platform::EqualsNoCase(ExtensionOf(path), wanted))
        return path;
    return path + "." + wanted;
}

bool CImportExport::CheckName(const std::string& path, int filterIndex)
{
    if (m_mode == kImportMode) {
        // Without types there is nothing to compare with, so any name is accepted as type 1.
        if (m_table.types.empty()) {
            m_matchedType = 1;
            return true;
        }
        switch (const int r = CheckFileType(path, m_table)) {
        case kUnsupportedFileType:
            Refuse(kUnsupportedTypeText, "That is an unsupported file type.");
            return false;
        case kNotAValidFile:
            Refuse(kNotValidText, "That is not a valid file.");
            return false;
        case kFileDoesNotExist:
            Refuse(kDoesNotExistText, "That file does not exist.");
            return false;
        default:
            // From the 0-based index to the 1-based type.
            m_matchedType = int16_t(r + 1);
            return true;
        }
    }
    // The question whether to replace a file is about the name written.
    const std::string target = WithTypeExtension(path, ExportTypeFor(path, filterIndex));
    struct stat st;
    // With nothing found under that name there is nothing to replace, so no question is asked;
    // OpenForWrite tests the folder later.
    if (::stat(target.c_str(), &st) != 0)
        return true;
    if (!S_ISREG(st.st_mode)) {
        Refuse(kNotValidText, "That is not a valid file.");
        return false;
    }
    std::string question = Text(kReplaceFileText, "%1 already exists. Do you want to replace it?");
    // Only the first "%1" is filled in; a text without one is shown unchanged.
    if (const size_t at = question.find("%1"); at != std::string::npos)
        question.replace(at, 2, NameOf(target));
    return platform::MessageBox(question, "", platform::MB_YESNO | platform::MB_ICONEXCLAMATION) ==
           platform::IDYES;
}

int16_t CImportExport::OpenForRead()
{
    // Not blocking, so that a pipe put in the file's place cannot hang us.
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return int16_t(errno);
    struct stat st;
    // Tests the opened file and not the path, which could have changed since the dialog checked
    // it.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return int16_t(EINVAL);
    }
    // Set only after the checks have passed. In an export it stays -1, so Read refuses and Close
    // does nothing.
    m_fd = fd;
    m_closed = false;
    return 0;
}

int16_t CImportExport::OpenForWrite()
{
    // Nothing is created or emptied here: the writer makes the new file.
    struct stat st;
    if (::stat(m_path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return int16_t(EISDIR);
        // A rename needs rights on the folder only, so without this test a write-protected file
        // would be replaced.
        if (::access(m_path.c_str(), W_OK) != 0)
            return int16_t(errno);
    }
    // The temporary file is created in this folder and renamed there, which takes both write and
    // search rights.
    if (::access(FolderOf(m_path).c_str(), W_OK | X_OK) != 0)
        return int16_t(errno);
    return 0;
}

uint32_t CImportExport::GetLength()
{
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        // The system's number is no cause the box knows: errno 13 would read
        // as a full disk.
        ErrorAlert(RscStatusFromErrno(m_fd < 0 ? EBADF : errno), kFileErrorWhatList, 2,
                   kFileErrorWhereList, 2);
        return 0;
    }
    // A length that does not fit is reported as the largest 32-bit value instead of wrapping to a
    // small one.
    return st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(st.st_size);
}

int32_t CImportExport::Read(void* buffer, uint32_t count)
{
    if (m_fd < 0)
        return EBADF;
    auto* p = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    // A single read may return less than asked, so the loop goes on behind the bytes it already
    // has. On an error the buffer may be partly filled.
    while (done < count) {
        const ssize_t got = ::read(m_fd, p + done, count - done);
        // Interrupted by a signal before any data came; the same read is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return EIO; // shorter than it said
        done += uint32_t(got);
    }
    return 0;
}

int32_t CImportExport::Close()
{
    if (m_closed || m_fd < 0)
        return 0;
    // The descriptor is forgotten before the close, so the destructor's call after an explicit
    // Close cannot close a number that has since been reused, even if the first close failed.
    m_closed = true;
    const int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0 ? 0 : errno;
}
