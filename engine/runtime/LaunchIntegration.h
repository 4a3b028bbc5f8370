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
