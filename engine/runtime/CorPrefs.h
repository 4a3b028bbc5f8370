#pragma once

// The per-user engine preferences: which control-bar icons show, whether
// sounds play, scanning and recording switches and the saved printer. The
// preferences file holds this 284-byte record (little-endian) followed by the
// product's own record.

#include <cstddef>
#include <cstdint>
#include <string>

// Room for a folder in the preferences layer's buffers.
constexpr size_t kMaxPrefsPath = 1024;

class CCorPrefs
{
public:
    static constexpr size_t kRecordSize = 284;
    static constexpr size_t kDevModeSize = 148;
    static constexpr size_t kDriverSize = 13;
    static constexpr size_t kNameSize = 32;
    // The scan speed a record made up for another user's folder gets.
    static constexpr int16_t kFolderScanSpeed = 30;

    // A record with the defaults; the product's record is left alone, so a
    // record made up for another folder changes nothing of this user's.
    CCorPrefs() = default;

    // The defaults of every field; the product's record is reset as well.
    void SetDefaults();
    // Whether a record in file form holds what this program writes: every
    // switch 0 or 1 and no negative scan speed. Anything else is corrupt and
    // read as a missing file.
    static bool IsSound(const uint8_t* file);

    // Reads the engine record. Without a folder the file lies in the
    // preferences folder and the record read becomes this one; with a folder
    // the caller's 284-byte buffer (file form) receives it. A missing file
    // gives the defaults and 1; a short file gives 0 and changes nothing.
    int Read(const char* folder, uint8_t* buffer);
    // Replaces the file by the engine record alone.
    int Write(const char* folder, const uint8_t* buffer);
    // The product's record behind the engine record: into the caller's
    // buffer, or into the product's own record when buffer is null.
    int ReadAppRecord(const char* folder, uint8_t* buffer, uint16_t size);
    // Rewrites the file as the engine record it holds now followed by the
    // product's record.
    int WriteAppRecord(const char* folder, const uint8_t* buffer, uint16_t size);
    void Load();
    // Writes both records in one go.
    int Save();

    // The file form of the record and back. CopyFromFile takes the record
    // whole; names that lack their terminating zero get one.
    void CopyFromFile(const uint8_t* file);
    void CopyToFile(uint8_t* file) const;

    void GetPrinterSetup(uint8_t* devMode, char* driver, char* device, char* port) const;
    int32_t GetRecordingAllowed() const { return m_nRecordingAllowed; }
    int16_t GetScanSpeed() const { return m_nScanSpeed; }

    // The file's path for a folder (null: the preferences folder); empty
    // when no folder can be had.
    static std::string PathFor(const char* folder);

    // Fields in record order.
    int32_t m_nReserved0 = 0;
    int32_t m_nReserved4 = 0; // 16 bits in the file
    int32_t m_bRightIcon = 1;
    int32_t m_bLeftIcon = 1;
    int32_t m_bSoundsOn = 1;
    int32_t m_bMiddleIcon = 1;
    int32_t m_bScanAllowed = 0;
    int16_t m_nScanSpeed = 4;
    int32_t m_bScanContinue = 1;
    int32_t m_nRecordingAllowed = 1;
    int32_t m_bPrinterStored = 0;
    int16_t m_nReserved44 = 1;
    int32_t m_nReserved48 = 1;
    int32_t m_bLabSwitch = 1;
    uint8_t m_DevMode[kDevModeSize] = {};
    char m_szDriver[kDriverSize] = {};
    char m_szDevice[kNameSize] = {};
    char m_szPort[kNameSize] = {};

private:
    // The defaults in file form, as a record made up for a folder carries them.
    static void FolderDefaults(uint8_t* file);
    // The product's record, or null and 0 without a product.
    static void* ProductRecord(uint16_t& size);
};

// The preferences folder with a trailing separator: under a launcher or on a
// network installation the user's folder there, else the product's folder in
// the user's data folder, never the program folder. 0 with an empty string
// when there is none (the data folder cannot be made) or it does not fit the
// buffer.
int GetPrefsPath(char* buffer, uint32_t size);
int GetPrefsFolder(char* buffer, uint32_t size);
// The short name followed by ".PRF", cut to the buffer.
void GetPrefsFileName(char* buffer, uint32_t size);
// Creates every missing folder of the path.
int CreateFolderPath(const char* path);
int FolderExists(const char* path);
int MakeFolder(const char* path);
int FileExists(const char* path);

int16_t GetPrefsField8();
int16_t GetPrefsField12();
int16_t GetPrefsField40();
int16_t GetPrefsField44();
int16_t GetPrefsField48();
int16_t GetPrefsField52();
int16_t PrefsQueryTrue();

// The product's folder for what it keeps for its user:
// $XDG_DATA_HOME/KvRovar/ (or ~/.local/share/KvRovar/), with a trailing
// slash; empty when it cannot be made.
std::string UserDataFolder();
