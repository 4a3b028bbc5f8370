#pragma once

// The flat module API's sound functions: sounds by resource id (module-relative
// ids are mapped; a negative id is the reversed sound), channels numbered 1 to
// 8 (0 and -1: any or all), volume levels 0 to 7. Misuse and missing sounds
// give the neutral answer.

#include <cstdint>

struct CSoundRec;

int16_t MapSoundId(int16_t id);
int16_t ToSoundChannel(int16_t channel);
int16_t FromSoundChannel(int16_t channel);

// The channel the sound plays on (1-8), 0 when it could not be played, 9 for
// any channel while the device is given to the system.
int16_t PlaySound(int16_t id, int16_t channel, int16_t loop);
int16_t PlayConsecutiveSound(int16_t id, int16_t channel, int16_t loop);
void PreLoadSound(int16_t id);
CSoundRec* LoadSoundFromMemory(int16_t id, const void* data, uint32_t size);
void HoldSoundInMemory(int16_t id);
void DumpSounds();
void PurgeAllSounds();
int16_t IsSoundActive(int16_t channel);
void StopSound(int16_t channel);
void PauseSound(int16_t channel);
void ResumeSound(int16_t channel);
uint32_t GetSoundPosition(int16_t channel);
void SetSoundPosition(int16_t channel, uint32_t ms);
uint32_t GetSoundDuration(int16_t id);
uint8_t* GetSoundData(int16_t id);
uint32_t GetSoundSize(int16_t id);
int16_t IsSoundStereo();
uint16_t GetSoundBitsPerSample();
uint32_t GetSoundSampleRate();
int16_t GetMasterVolume();
// 1 when set, 0 without a device.
int16_t SetMasterVolume(int16_t level);
void PlaySoundAndWait(int16_t id, int16_t level);
int16_t VolumeSupported();
int16_t GetSoundsOn();

int16_t CanRecordSound();
int16_t RecordSound(int16_t id, uint32_t maxMs, const char* title);
int16_t RecordedSoundExists(int16_t id);
int16_t BackupRecordedSound(int16_t id);
int16_t RestoreRecordedSound(int16_t id);
void RestoreRecordedSounds();
void DeleteRecordedSoundBackups();

void ReservedSoundCall();
int16_t ReservedSoundQuery1();
int16_t ReservedSoundQuery2();
