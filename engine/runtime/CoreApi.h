#pragma once

// The flat module API: free functions over the one application object. They
// take module-relative resource ids and module coordinates; misuse is traced
// and answered with a neutral value.

#include "engine/media/ResTypes.h"
#include "engine/runtime/CoreTypes.h"
#include "engine/runtime/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// --- screen, timing and events ---------------------------------------------

// The engine clock in ticks of 1/60 second, from the millisecond clock; it
// wraps with the millisecond clock.
uint32_t TickCount();
// The same conversion of a millisecond value.
uint32_t TicksFromMilliseconds(uint32_t ms);
uint32_t GetMilliseconds();
// Runs idle turns until the ticks have passed; at least one turn always runs.
void Delay(uint32_t ticks);
void SetRect16(CRect16* rect, int16_t left, int16_t top, int16_t right, int16_t bottom);
// 0: 512 x 342, 1: 512 x 384, 2: 640 x 400, 3: 640 x 480, -1 any other size. With
// a rectangle, the screen in module coordinates is stored there.
int16_t GetScreenSizeCode(CRect16* rect);
int16_t IsLargeScreen();
// Steps the animations (not inside a module's Init) and draws the dirty
// rectangles, with the transition for codes 0-5 and 7-10 and without one
// otherwise; does nothing while a module is being left.
void UpdateScreen(int16_t transition);
void InvalidateScreenRect(const CRect16* rect);
// Shakes the picture count times: down, up, back, waiting `delay` ticks after
// each move without running the engine.
void ShakeScreen(int16_t count, int16_t down, int16_t up, int16_t delay);
// Fills the background with the colour nearest white, redraws the statics
// (and visible spot highlights) into it and empties the dirty list: the
// window shows it after the next invalidation.
void ClearScreen();
// The palette the next screen update applies.
void SetScreenPalette(int16_t paletteId);
// SaveWorkPage must come before a fade transition.
void SaveWorkPage();
void FreeWorkPage();
// Event mask bits: 0xFFFF all, 0xB8 keys, 2 button presses, 4 button releases.
void FlushEvents(uint16_t mask);
// Whether a key message waits for the engine view; removes it when asked.
int16_t KeyEventPending(int16_t remove);
// Clicks outside the rectangle only beep; null lifts the restriction.
void SetClickRect(const CRect16* rect);
void SetTransitionSteps(int32_t steps);
void SetTransitionStepDelay(int32_t ms);
void* GetAppPrefsRecord(uint16_t* size);
const char* GetProgramDir();
BOOL IsNetworkInstallation();
const char* GetNetworkResourcePath();
// Where a file that comes with the program is looked for, in order: the
// program folder, then on a network installation the network folder.
std::vector<std::string> ShippedFilePlaces(const std::string& name);
// The first of those places that holds the file, else the first.
std::string ShippedFile(const std::string& name);
// Rewrites the user's preferences file with the product's current record
// behind the engine record the file holds.
void SavePrefsFile();
// Replaces every occurrence of `search` in the NUL-terminated `text`, which
// has room for `capacity` bytes. Replacement text is not searched again, and
// a result that would not fit stops the replacing there. 1 once anything was
// replaced.
int16_t ReplaceSubstrings(char* text, size_t capacity, const char* search, const char* replacement);
int16_t QueryAlwaysTrue();
int32_t QueryConstantTen();
void NoOperation();

// --- resource ids ----------------------------------------------------------

void SetSharedResourceThreshold(int16_t threshold);
void SetSharedResourceBase(int16_t base);

// --- modules -------------------------------------------------------------------

void GoToModule(int16_t module);
void RequestQuit();
void EnableAdultSectionKey(BOOL enable);
void EnableQuitKey(BOOL enable);

// --- math ----------------------------------------------------------------------

// 0 for n = 0; otherwise the random generator modulo n (0 .. |n| - 1).
int16_t RandomRange(int16_t n);
int16_t IntegerSquareRoot(int16_t n);
// The direction of (dx, dy) rounded to an eighth of a turn, in milliradians.
int32_t OctantAngle(int32_t dx, int32_t dy);

// --- string lists and whole items ------------------------------------------------

// Copies string `index` (from 1) of the 'IST' list into `out`, which holds
// `capacity` bytes; the copy is cut to fit and always NUL-terminated. A
// missing list, an index outside 1 .. count, or a list that ends before the
// string gives the empty string and false.
bool GetIndexedString(char* out, size_t capacity, int16_t listId, int16_t index);
// The list's count; 0 when the list does not exist.
int16_t CountIndexedStrings(int16_t listId);
// The whole item in a new block that FreeResourceCopy frees; null when the
// item does not exist, cannot be read or the block cannot be had.
void* LoadResourceCopy(uint32_t type, int16_t id);
void FreeResourceCopy(void* block);
uint32_t GetResourceSize(uint32_t type, int16_t id);
BOOL ResourceExists(uint32_t type, int16_t id);

// The flat API's names of the type codes.
constexpr uint32_t kResTypeIST = kResTypeStrings;
constexpr uint32_t kResTypePAL = kResTypePalette;
constexpr uint32_t kResTypeSPR = kResTypeSprite;
constexpr uint32_t kResTypeMOV = kResTypeMovie;
