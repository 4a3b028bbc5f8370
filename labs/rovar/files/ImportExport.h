#pragma once

// One import or export through the system's file dialog: the constructor
// shows the dialog with the types of a 'FIL' item, refuses an import whose
// contents match none of them, and opens the chosen file; the type chosen
// last is kept per operation in the module's saved-work file as a 'pup '
// record (id module number + mode). An export never creates or empties the
// chosen file: the picture writer replaces it once the new picture is whole.

#include "labs/rovar/files/FileTypes.h"

#include <cstdint>
#include <memory>
#include <string>

class CResFile;

inline constexpr uint32_t kRscTypeLastFileType = 0x70757020; // 'pup '
inline constexpr uint8_t kFileDialogBackdropColour = 25;
inline constexpr int16_t kFileErrorWhatList = 984;
inline constexpr int16_t kFileErrorWhereList = 985;
// The lab's two lists of types: saved tables, opened and saved, and the
// pictures a table is exported as.
inline constexpr uint16_t kImportTypesId = 953;
inline constexpr uint16_t kExportTypesId = 955;

enum ImportExportMode : uint16_t {
    kExportMode = 0,
    kImportMode = 1,
};

// The chosen type when no file was chosen.
inline constexpr int16_t kNoChosenType = -1;

// The type of the operation under way.
extern int16_t gLastFileType;

class CImportExport
{
public:
    CImportExport(uint16_t moduleNumber, uint16_t fileTypesId, CResFile* savedWork, uint16_t mode,
                  bool withAllFiles);
    virtual ~CImportExport();
    CImportExport(const CImportExport&) = delete;
    CImportExport& operator=(const CImportExport&) = delete;

    virtual int16_t NoData() { return 0; }
    // 0 when a file was chosen and opened; otherwise the open error.
    virtual int16_t GetResult() const { return m_result; }
    // The 1-based type of the chosen file; kNoChosenType when none.
    int16_t GetChosenType() const { return m_chosenType; }
    const std::string& GetPath() const { return m_path; }
    const std::string& GetFileName() const { return m_fileName; }
    const std::string& GetExtension() const { return m_extension; }
    const std::string& GetTitle() const { return m_title; }

    // The open file's length; on failure an alert and 0.
    uint32_t GetLength();
    // Exactly count bytes from the start of what is left; 0, or the cause
    // (errno, or EIO for a file shorter than asked).
    int32_t Read(void* buffer, uint32_t count);
    // 0 or the cause; only the first call closes.
    int32_t Close();
    // Once the chosen file was written or read as asked: the choosers of
    // these types start in its folder from now on. A failed save or open
    // leaves them where they were.
    void KeepFolder();

    int16_t ReadLastType();
    int16_t RunDialog(bool withAllFiles);
    int16_t OpenForRead();
    int16_t OpenForWrite();

private:
    // Whether the dialog may take the name; export names get their type's
    // extension here, before the question whether to replace a file.
    bool CheckName(const std::string& path, int filterIndex);
    // The export type for a filter index past the types: the name's own
    // extension when it is a type's, else the first type.
    int16_t ExportTypeFor(const std::string& path, int filterIndex) const;
    std::string WithTypeExtension(const std::string& path, int16_t type) const;
    // Where the chooser opens: the folder a file of these types was last
    // chosen in while it is still there, else the user's pictures folder for
    // pictures and documents folder for tables.
    std::string StartFolder() const;

    int16_t m_result = 0;
    uint16_t m_fileTypesId;
    uint16_t m_moduleNumber;
    uint16_t m_mode;
    int16_t m_chosenType = kNoChosenType;
    bool m_ownsFile = false;
    bool m_closed = false;
    CResFile* m_savedWork = nullptr;
    bool m_chosen = false;
    std::string m_extension, m_fileName, m_path, m_title;
    int m_fd = -1;
    CFileTypeTable m_table;
    int16_t m_matchedType = 0;
};
