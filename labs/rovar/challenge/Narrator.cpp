/*
 * Plays speech and picture sequences with two host anims, one that rests on screen and one hidden
 * until needed. Each performance ends the lab's busy state, queues instructions on the anims,
 * waits for the end or a click, and brings the hosts back to rest, answering 1 when a click cut it
 * short. The anims' queues run in order, so pictures, moves and signals must be added in the
 * sequence they should appear. A holder owns the narrator and publishes it through a global.
 */
#include "labs/rovar/challenge/Narrator.h"

#include "engine/media/AnimOps.h"
#include "engine/media/SoundApi.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/IntList.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/SpriteGlue.h"
#include "labs/rovar/LabConstants.h"
#include "labs/rovar/LabShared.h"

#include <algorithm>

CNarrator* g_Narrator = nullptr;

namespace {

constexpr int16_t kHiddenSprite = 2;
constexpr int16_t kRestSpriteA = 300;
constexpr int16_t kSpeakSpriteA = 4488;
constexpr int16_t kSpeakSpriteB = 4387;
constexpr int16_t kCharacterResources = 100;
// Signal numbers, not sprite ids: kSequenceCut and kRestSpriteA share the value 300 but are used
// for different things.
constexpr int32_t kSpeechDone = 555;
constexpr int32_t kSequenceCut = 300;
constexpr int32_t kSequenceDone = 301;

void LoadScript(CCorAnim* anim, int16_t script)
{
    if (script == -1)
        return;
    PreloadAnimResources(script);
    AnimLoadScript(anim, script);
}

// Leaves the anim waiting at the end of its queue until the signal comes, then changes its
// picture.
void AddExit(CCorAnim* anim, int32_t signal, int16_t sprite)
{
    AnimAddInstruction(anim, kAnimWaitSignal, uint32_t(signal));
    AnimAddSetSprite(anim, sprite);
    AnimAddWait(anim, 0);
}

} // namespace

// True only when this call ended the busy state, so that a caller can begin it again exactly when
// it was the one to end it. PlayClipSequence does so; Speak ignores the answer.
bool ReleaseLabBusyForSpeech()
{
    if (g_LabBusyReleased)
        return false;
    EndLabBusy();
    SetWatchCursor();
    return true;
}

CNarrator::CNarrator()
    : m_a(NewAnim(kHostSpritePos2.x, kHostSpritePos2.y, kRestSpriteA)),
      m_b(NewAnim(kHostSpritePos2.x, kHostSpritePos2.y, kHiddenSprite))
{
}

CNarrator::~CNarrator()
{
    // Clears the global only if it names this narrator, so another one's pointer survives.
    if (g_Narrator == this)
        g_Narrator = nullptr;
    DisposeAnim(m_a);
    DisposeAnim(m_b);
}

// The clips end at the first 0, and the pointer must not be null. Without characters and without
// wait, it returns 0 while the sounds may still be playing.
int16_t CNarrator::Speak(const int16_t* clips, int16_t cue, int16_t script, int16_t wait,
                         int16_t withCharacters)
{
    ReleaseLabBusyForSpeech();
    int16_t cut = 0;
    if (!withCharacters) {
        LoadScript(m_a, script);
        int16_t channel = 0;
        for (const int16_t* clip = clips; *clip; ++clip) {
            const int16_t got = PlayConsecutiveSound(*clip, channel, 0);
            // A result of 0 keeps the previous channel, so the following clips stay on the one
            // last given.
            if (got)
                channel = got;
        }
        if (wait)
            cut = WaitSoundsOrClick() ? 1 : 0;
    } else {
        PreloadAnimResources(kCharacterResources);
        AnimAddSetSprite(m_a, kSpeakSpriteA);
        AnimAddMoveTo(m_a, kHostSpritePos1.x, kHostSpritePos1.y);
        AnimAddSetSprite(m_b, kSpeakSpriteB);
        AnimAddMoveTo(m_b, kHostSpritePos2.x, kHostSpritePos2.y);
        Delay(0);
        LoadScript(m_a, script);
        std::vector<uint16_t> sounds;
        for (const int16_t* clip = clips; *clip; ++clip)
            sounds.push_back(uint16_t(*clip));
        // Only a pointer is handed over, so the list needs its closing 0.
        sounds.push_back(0);
        int16_t channel = 0;
        cut = PlaySoundsWithCues(m_b, 1, cue, &channel, sounds.data());
        if (cut) {
            // Drops whatever the scripts still had queued, so the closing steps below run straight
            // away.
            ClearAnimScript(m_a);
            ClearAnimScript(m_b);
            Delay(0);
        }
        // The second host's wait is queued before the first host's signal, which sits behind the
        // first host's script. The second host therefore hides as the first goes back to its
        // resting place.
        AnimAddInstruction(m_b, kAnimWaitSignal, uint32_t(kSpeechDone));
        AnimAddSetSprite(m_b, kHiddenSprite);
        Delay(0);
        AnimAddInstruction(m_a, kAnimSignal, uint32_t(kSpeechDone));
        AnimAddMoveTo(m_a, kHostSpritePos2.x, kHostSpritePos2.y);
        AnimAddSetSprite(m_a, kRestSpriteA);
        Delay(0);
    }
    // Discards events gathered during the speech, so a click meant to cut it is not handled again
    // as a click on the lab.
    FlushEvents(0xFFFF);
    return cut;
}

int16_t CNarrator::Speak(int16_t clip)
{
    const int16_t clips[] = {clip, 0};
    return Speak(clips, 1, -1, 1, 1);
}

int16_t CNarrator::SequenceLength(int16_t clipId)
{
    const int16_t n = LookupShortPair(m_clips.data(), m_clips.size(), clipId);
    // The upper bound is the size of the anims array in PlayClipSequence, which is indexed up to
    // this length.
    return std::clamp<int16_t>(n, 0, kSequenceAnims);
}

void CNarrator::Reset()
{
    // The queues are emptied first; instructions added behind an unfinished wait would not run
    // until its signal came.
    ClearAnimScript(m_a);
    ClearAnimScript(m_b);
    AnimAddSetSprite(m_b, kHiddenSprite);
    AnimAddSetSprite(m_a, kRestSpriteA);
    AnimAddMoveTo(m_a, kHostSpritePos2.x, kHostSpritePos2.y);
}

int16_t CNarrator::PlayClipSequence(int16_t clipId, int16_t startSound)
{
    const bool released = ReleaseLabBusyForSpeech();
    AddExit(m_b, kSequenceCut, kHiddenSprite);
    AddExit(m_a, kSequenceCut, kHiddenSprite);
    // Queued behind the exits for kSequenceCut, so each host hides at that signal first and only
    // then waits for kSequenceDone, at which the first host reappears at rest.
    AddExit(m_b, kSequenceDone, kHiddenSprite);
    AddExit(m_a, kSequenceDone, kRestSpriteA);
    Delay(0);
    Delay(0);

    const int16_t n = SequenceLength(clipId);
    CCorAnim* anims[kSequenceAnims];
    for (CCorAnim*& anim : anims)
        anim = NewAnim(0, 0, kHiddenSprite);
    // The sequence's anims were made after the hosts, which are raised again to stay in front of
    // them.
    AnimBringToFront(m_a);
    AnimBringToFront(m_b);
    if (startSound != -1)
        AnimAddPlaySound(anims[kSequenceAnims - 1], startSound);

    PreloadAnimResources(clipId);
    ShowPictureSequence(clipId, n, false, true, anims);
    const int16_t cut = WaitAnimationsAndSoundsOrClick() ? 1 : 0;
    if (cut) {
        DumpSounds();
        for (int i = 0; i < n; ++i) {
            ClearAnimScript(anims[i]);
            AnimAddSetSprite(anims[i], kHiddenSprite);
        }
        // After a cut the hosts may still be waiting for their signals, so their queues are
        // cleared instead of being left to finish.
        Reset();
        Delay(0);
    }
    // All the anims are disposed of, not just the first n, since all were created.
    for (CCorAnim* anim : anims)
        DisposeAnim(anim);
    if (released)
        BeginLabBusy();
    return cut;
}

CNarratorHolder::CNarratorHolder(int16_t clipBankId) : m_narrator(new CNarrator)
{
    if (clipBankId != -1) {
        // After the item's own word count, whatever it says: the bank's pair
        // count and its pairs.
        IntList list = LoadIntList(clipBankId);
        if (list.found)
            m_narrator->SetClipBank(std::move(list.held));
    }
    g_Narrator = m_narrator;
}

CNarratorHolder::~CNarratorHolder()
{
    // An older holder that goes after a newer one was made leaves the newer narrator in the
    // global.
    if (g_Narrator == m_narrator)
        g_Narrator = nullptr;
    delete m_narrator;
}
