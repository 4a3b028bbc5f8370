#pragma once

// The flat module API of the screen: cursors and the mouse, module switching
// and the control bar, static pictures, animation objects, sprites and
// spots. Ids are module-relative and positions in module coordinates; an id
// that names no object makes a query answer 0 and an operation do nothing.

#include "engine/runtime/CoreTypes.h"
#include "engine/runtime/Geometry.h"

#include <cstddef>
#include <cstdint>

class CCorAnim;
class CCorStatic;

// --- cursors and mouse ---------------------------------------------------------

void SetArrowCursor();
void SetWatchCursor();
void StartWatchCursor();
void StopWatchCursor();
void HideMouseCursor();
void ShowMouseCursor();
// 'CUR' items: {u16 sprite id, i16 hot spot x, i16 hot spot y}. 0 removes
// the custom cursor.
void SetMouseCursorSprite(int16_t arrowId, int16_t watchId);
// A cursor of the program's own; 0 forgets it.
void SetCustomCursor(int16_t id);
int16_t GetMouse(int16_t* h, int16_t* v);
int16_t GetMouseH();
int16_t GetMouseV();
int16_t IsMouseButtonDown();
void GetClickLocation(int16_t* h, int16_t* v);
int16_t GetMouseClick(int16_t remove);
BOOL GetObjectUnderMouse(int16_t kinds, int32_t* kind, intptr_t* object);
int16_t TrackAnimButton(CCorAnim* anim, int16_t insideId, int16_t outsideId);
int16_t TrackAnimPress(CCorAnim* anim);
void MouseApiReserved();

// --- module switching --------------------------------------------------------------

void RestartModule();
void PushModule(int16_t module);
void PopModule();
BOOL IsModulePushed();
void SetControlBarIconState(int16_t shown);
// Whether the left control-bar icon is shown.
int16_t GetControlBarIconState();
void SetControlBarIcon2State(int16_t shown);
void SetControlBarIcon3State(int16_t shown);
void ModuleApiReserved1();
void ModuleApiReserved2();

// --- static pictures (id = slot + 1) ----------------------------------------------

int16_t NewStatic(int16_t pictureId, int16_t x, int16_t y, int16_t flags);
void DeleteStatic(int16_t staticId);
void ClearStatics();
int16_t GetStaticId(const CCorStatic* item);
int16_t GetStaticH(int16_t staticId);
int16_t GetStaticV(int16_t staticId);
void GetStaticLocation(int16_t staticId, int16_t* h, int16_t* v);
int16_t FindStaticInRect(const CRect16* rect);
int16_t CountStatics();
int16_t GetNthStatic(int16_t n, int16_t* pictureId, int16_t* h, int16_t* v);
void SetStaticColorRemap(int16_t staticId, const uint8_t* pairs);

// --- animation objects ------------------------------------------------------------

// The handle -1 stands for every animation where a function says so.
inline CCorAnim* const kAllAnims = reinterpret_cast<CCorAnim*>(intptr_t(-1));

CCorAnim* NewAnim(int16_t h, int16_t v, int16_t spriteId);
void DisposeAnim(CCorAnim* anim);
void DisposeAllAnims();
void AnimAddInstruction(CCorAnim* anim, int16_t opcode, uint32_t argument);
// count records of 6 bytes, or fewer when one holds opcode 0xFFFF.
void AnimAddInstructions(CCorAnim* anim, const uint8_t* records, size_t count);
void AnimLoadScript(CCorAnim* anim, int16_t scriptId);
void AnimAddFrame(CCorAnim* anim, int16_t spriteId);
void AnimAddSetSprite(CCorAnim* anim, int16_t spriteId);
void AnimAddReplaceSprite(CCorAnim* anim, int16_t spriteId);
void AnimAddMoveBy(CCorAnim* anim, int16_t dx, int16_t dy);
void AnimAddMoveTo(CCorAnim* anim, int16_t h, int16_t v);
void AnimAddFrameMoveBy(CCorAnim* anim, int16_t spriteId, int16_t dx, int16_t dy);
void AnimAddFrameMoveTo(CCorAnim* anim, int16_t spriteId, int16_t h, int16_t v);
void AnimAddWait(CCorAnim* anim, int16_t ticks);
void AnimAddPlaySound(CCorAnim* anim, int16_t soundId);
void AnimAddQueueSound(CCorAnim* anim, int16_t soundId);
void AnimAddWaitSound(CCorAnim* anim, int16_t soundId);
void AnimAddStopSound(CCorAnim* anim, int16_t channel);
void AnimAddRestart(CCorAnim* anim);
void AnimAddCallback(CCorAnim* anim, void (*callback)());
void AnimAddModuleEvent(CCorAnim* anim, int32_t value);
void SetAnimNextInstruction(CCorAnim* anim, int16_t opcode, uint32_t argument);
void GetAnimNextInstruction(CCorAnim* anim, uint16_t* opcode, uint32_t* argument);
void ClearAnimScript(CCorAnim* anim);
void SetAnimFrameDelay(int16_t ticks);
int16_t GetAnimFrameDelay();
int16_t GetAnimStatus(CCorAnim* anim);
void WaitAnimDone(CCorAnim* anim);
void StopAnim(CCorAnim* anim);
void SignalAnims(int32_t value);
void InvalidateAnim(CCorAnim* anim);
int16_t GetAnimSprite(CCorAnim* anim);
int16_t GetAnimH(CCorAnim* anim);
int16_t GetAnimV(CCorAnim* anim);
void GetAnimLocation(CCorAnim* anim, int16_t* h, int16_t* v);
void SetAnimClickable(CCorAnim* anim, int16_t clickable);
// The tag is pointer-sized, so it can name the object that owns the animation.
void SetAnimLayer(CCorAnim* anim, intptr_t value);
intptr_t GetAnimLayer(CCorAnim* anim);
void SetAnimClipRect(CCorAnim* anim, const CRect16* rect);
void GetAnimClipRect(CCorAnim* anim, CRect16* rect);
void SetAnimColorRemap(CCorAnim* anim, const uint8_t* pairs);
const uint8_t* GetAnimColorRemap(CCorAnim* anim);
int16_t GetAnimIndex(CCorAnim* anim);
void AnimBringToFront(CCorAnim* anim);
void AnimSendToBack(CCorAnim* anim);
void AnimMoveBehind(CCorAnim* anim, CCorAnim* other);
void AnimMoveInFront(CCorAnim* anim, CCorAnim* other);
void EngineNoOp(int32_t value);
// 'AN_' item: preloads the sprites and sounds its records name.
void PreloadAnimResources(int16_t id);
// Plays the zero-terminated list of sounds one after another while the
// animation shows the pictures of each sound's 'CUE' item at their times; a
// list starting with 0xFFFF uses the first sound's cues for all. Answers 1
// when a click (with interruptible set) or a window message cut it short.
int16_t PlaySoundsWithCues(CCorAnim* anim, int16_t interruptible, int16_t removeClick,
                           int16_t* channel, const uint16_t* sounds);

// --- sprites -----------------------------------------------------------------------

BOOL PreLoadSprite(int16_t id);
void LockSprite(int16_t id);
void UnlockSprite(int16_t id);
uint8_t* GetSpriteBits(int16_t id);
void ReleaseSpriteBits(int16_t id);
int16_t GetSpriteRowBytes(int16_t id);
void GetSpriteSize(int16_t id, int16_t* width, int16_t* height);
void GetSpriteHotSpot(int16_t id, int16_t* h, int16_t* v);
void OffsetSpriteHotSpot(int16_t id, int16_t dx, int16_t dy);
int16_t HalfWidth(int16_t id);
int16_t HalfHeight(int16_t id);
BOOL IsMemorySprite(int16_t id);
int16_t NewSprite(int16_t width, int16_t height, int16_t transparent);
int16_t NewBlankSprite(int16_t transparent);
void AddToSprite(int16_t destId, int16_t sourceId, int16_t h, int16_t v);
int16_t CreateClippedSprite(int16_t sourceId, const CRect16* rect);
// An 8-bit PCX file of the program folder as a new sprite, its colours
// brightened like the current palette and matched to it; -1 on failure.
int16_t CreateSpriteFromPCX(const char* name);
void StampSprite(int16_t id, int16_t h, int16_t v);
void SetBackground(int16_t pictureId);
int16_t GetSpotSprite(int16_t spotId);
void DisposeSprite(int16_t id);
int16_t PurgeMemory();
void PurgeSpriteRange(int32_t first, int32_t last);

// --- spots --------------------------------------------------------------------------

int16_t LoadSpots(int16_t listId);
int16_t UnloadSpots(int16_t listId);
int16_t RemoveSpotListStatics(int16_t listId);
void NewSpot(int16_t spotId, const CRect16* rect);
void DeleteSpot(int16_t spotId);
BOOL SpotExists(int16_t spotId);
void EnableSpot(int16_t spotId, int16_t enabled);
void SetClickAction(int16_t spotId, void (*action)(int16_t));
using SpotAction = void (*)(int16_t);
SpotAction GetSpotClickAction(int16_t spotId);
void SetSpotModule(int16_t spotId, int16_t module);
void SetSpotId(int16_t spotId, int16_t newId);
int16_t FindSpot(int32_t point);
void ShowSpot(int16_t spotId);
void HideSpot(int16_t spotId);
BOOL IsSpotShown(int16_t spotId);
void SetSpotSprite(int16_t spriteId, int16_t spotId);
void RemoveSpotStatic(int16_t spotId);
void SetSpotAlignment(int16_t spotId, int16_t flags);
void SetSpotSound(int16_t soundId, int16_t spotId);
int16_t GetSpotSound(int16_t spotId);
void PlaySpotSound(int16_t spotId);
void GetSpotRect(int16_t spotId, CRect16* rect);
int16_t GetSpotH(int16_t spotId);
int16_t GetSpotV(int16_t spotId);
void GetSpotLocation(int16_t spotId, int16_t* h, int16_t* v);
