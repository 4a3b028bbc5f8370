#pragma once

// The narrator: the lab's two host characters, who speak lists of voice
// clips and play short illustrated clip sequences.

#include "engine/runtime/Geometry.h"
#include "labs/rovar/GagPlayer.h"

#include <cstdint>
#include <vector>

class CCorAnim;

class CNarrator final : public IGagNarrator
{
public:
    static constexpr int kSequenceAnims = 13;

    CNarrator();
    ~CNarrator() override;
    CNarrator(const CNarrator&) = delete;
    CNarrator& operator=(const CNarrator&) = delete;

    // `clips` is zero-terminated and holds at least one clip. Nonzero when a
    // click or key cut the speech short.
    int16_t Speak(const int16_t* clips, int16_t cue, int16_t script, int16_t wait,
                  int16_t withCharacters);
    int16_t PlayClipSequence(int16_t clipId, int16_t startSound) override;
    // Clears both scripts; B hides, A stands at its resting place.
    void Reset();

    // The clip bank: a count, then (clip id, picture count) pairs.
    void SetClipBank(std::vector<int16_t> words) { m_clips = std::move(words); }
    int16_t SequenceLength(int16_t clipId) override;

    // One line of a gag, spoken with the characters.
    int16_t Speak(int16_t clip) override;

    CCorAnim* CharacterA() const { return m_a; }
    CCorAnim* CharacterB() const { return m_b; }

private:
    CCorAnim* m_a = nullptr;
    CCorAnim* m_b = nullptr;
    CRandomPicker m_pickers[2];
    std::vector<int16_t> m_clips;
};

// Speaking closes an open busy bracket of the lab so that a click can cut it
// short; true when it was open (the caller reopens it).
bool ReleaseLabBusyForSpeech();

// The lab's narrator, while one exists. It does not own it: the owner sets
// it and clears it when the narrator goes.
extern CNarrator* g_Narrator;

// Owns the narrator for as long as it lives and publishes it as g_Narrator,
// loading its clip bank from the 'IN#' item `clipBankId` when there is one.
class CNarratorHolder
{
public:
    explicit CNarratorHolder(int16_t clipBankId = -1);
    ~CNarratorHolder();
    CNarratorHolder(const CNarratorHolder&) = delete;
    CNarratorHolder& operator=(const CNarratorHolder&) = delete;

    CNarrator* Get() const { return m_narrator; }

private:
    CNarrator* m_narrator = nullptr;
};
