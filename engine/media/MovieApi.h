#pragma once

// The flat movie functions modules call: a movie by its 'MOV' id at a screen
// position, driven through the handle NewMovie gives. A null handle makes a
// function do nothing or answer its neutral value.

#include "engine/media/CResMgr.h"

#include <cstdint>
#include <string>

class CMciAvi;

// The longest movie file name a 'MOV' item may hold.
constexpr size_t kMaxMovieName = 259;

// The movie file of a 'MOV' id: the movie folder, a backslash, the item's
// name. Empty when the item is missing or holds no name.
std::string MovieFilePath(int16_t id);

CMciAvi* NewMovie(int16_t x, int16_t y, int16_t id);
void KillMovie(CMciAvi* movie);
void MovieStart(CMciAvi* movie);
void MovieReverse(CMciAvi* movie);
void MovieStop(CMciAvi* movie);
void MovieShow(CMciAvi* movie, int16_t show);
int32_t MovieGetVelocity(CMciAvi* movie);
void MovieSetVelocity(CMciAvi* movie, int32_t velocity);
int32_t MovieDuration(CMciAvi* movie);
int32_t MovieGetTime(CMciAvi* movie);
void MovieSetTime(CMciAvi* movie, int32_t time);
int16_t NewSpriteFromMovie(CMciAvi* movie, int32_t time);
int32_t MovieIsPlaying(CMciAvi* movie);
int32_t MovieFileExists(int16_t id);
