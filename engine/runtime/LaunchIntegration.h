#pragma once

// Whether a launcher started the program, who its user is and where the
// user's files go; the child desktop's swap file; the kinds of drives. In this
// product no launcher ever starts the program, so these paths stay quiet, but
// they answer correctly when asked.

#include <cstdint>
#include <functional>
#include <string>

// Drive kinds of GetDriveKind.
enum : int {
    kDriveUnknown = 0,
    kDriveRemovable = 1,
    kDriveFixed = 2,
    kDriveRemote = 3,
    kDriveCdRom = 4,
    kDriveRamDisk = 6,
};

int16_t IsAppLaunched(int16_t mask);
int16_t NestoraAvailable();
int16_t NsNestoraActive();
int IsChildDesktopActive();
int IsAppLaunchedAny();
int IsNetworkLaunched();
int CurrentLaunchedKidAndPath(char* name, int nameSize, char* folder, int folderSize);
int NsGetCurrentKidAndPath(char* name, int nameSize, char* folder, int folderSize);
// The network launcher's user and folder; 0 when either is missing, empty, or
// the folder is not a plain absolute path.
int GetLauncherUserAndFolder(char* name, int nameSize, char* folder, int folderSize);

// A child of the child desktop's lists, as its files hold it.
struct NsKidRecord
{
    char firstName[16];
    char lastName[16];
    uint16_t number;
};
static_assert(sizeof(NsKidRecord) == 34);

// A pupil of the network launcher's list.
struct StudentRecord
{
    char name[32];
    uint16_t number;
};
static_assert(sizeof(StudentRecord) == 34);

// The child desktop's current child, "first last", and the child's folder,
// made when missing. 0 without a kept swap file or when the folder cannot be
// made.
int GetNsCurrentKid(char* name, int nameSize, char* folder, int folderSize);
// The number of children in the current group's list, -1 when unreadable.
int16_t GetNsKidCount();
// Clears `max` records and reads up to that many; 0 on a short read.
int GetNsKidNames(NsKidRecord* kids, int16_t max);
// The child's folder with a trailing "\", made when missing; 0 when it
// cannot be made or does not fit.
int GetNsKidFolder(const NsKidRecord* kid, char* folder, int folderSize);

// The network launcher's pupils; each answers 0 without that launcher.
int16_t GetStudentCount();
// Stores up to n non-empty pupil names in number order.
int GetStudentNames(StudentRecord* students, int16_t n);
int GetStudentFolder(int16_t pupil, char* folder, int folderSize);

// The kept swap-file path, null when none was found.
const char* GetNsFolder();
// The swap file "\NESTORA.SWP" in the root of a drive, when it was changed in
// the last 30 seconds.
int FindNsSwapFile(char* buffer, uint32_t size);
int SearchNsSwapFile(char* buffer, uint32_t size);

// 0 = A:. This system has no drive letters: every drive answers unknown,
// unless a test has said otherwise.
int GetDriveKind(int drive);
// The root of a drive as the start-up search writes it ("D:\").
std::string DriveRoot(int drive);

// Test seams: the kind and the root folder of each drive.
struct DriveHooks
{
    std::function<int(int)> kind;
    std::function<std::string(int)> root;
};
void SetDriveHooks(DriveHooks hooks);
