/*
 * Plays short comic interludes of four kinds: a remark, a two-line exchange, a picture gag or an
 * acted scene. Toggle turns the player on, draws a kind with ChooseKind and runs the matching Play
 * method to its end. Those methods pass a nonzero "cut" result up from the narrator, sound and
 * animation calls, and the steps that remain are skipped once it is set. Recent choices are
 * remembered in members so that gags do not repeat at once. Scenes combine the fixed staging in
 * kSceneTypes with the spoken lines loaded by SetSceneTable.
 */
#include "labs/rovar/GagPlayer.h"

#include "engine/media/AnimOps.h"
#include "engine/media/ResTypes.h"
#include "engine/media/SoundApi.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/SpriteGlue.h"
#include "labs/rovar/LabShared.h"
#include "platform/byteorder.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int16_t kRemarkClips[CGagPlayer::kRemarks] = {441, 443, 451, 455, 457,
                                                        459, 461, 463, 466};
// Each row is two spoken clips followed by the sequence that closes the exchange. Sequences 608
// and 609 serve two rows each.
constexpr int16_t kExchangeLines[CGagPlayer::kExchanges][3] = {
    {4400, 4401, 607}, {4402, 4403, 608}, {4404, 4405, 609}, {4406, 4407, 610},
    {4408, 4409, 611}, {4410, 4411, 608}, {4412, 4413, 609}};
// Group, then sequence. Group 1 is played between kGroupOneBefore and kGroupOneAfter; group 2
// plays alone.
constexpr int16_t kPictureGagRows[CGagPlayer::kPictureGags][2] = {{1, 557}, {1, 565}, {1, 573},
                                                                  {2, 581}, {2, 588}, {2, 612}};
constexpr int16_t kGroupOneBefore = 622;
constexpr int16_t kGroupOneAfter = 628;

// Staging of one scene type: three sequences, then sprites and places for two characters at rest
// and speaking, and their mouths. The rows are filled by position, so the field order must match
// kSceneTypes.
struct SceneType
{
    int16_t opening, middle, closing;
    int16_t firstSprite;
    CPoint16 firstPlace;
    int16_t secondSprite;
    CPoint16 secondPlace;
    int16_t firstSpeaking;
    CPoint16 firstSpeakingPlace;
    int16_t secondSpeaking;
    CPoint16 secondSpeakingPlace;
    CPoint16 firstMouthPlace;
    int16_t firstMouth;
    CPoint16 secondMouthPlace;
    int16_t secondMouth;
    // Loaded after the opening sequence and before the spoken lines.
    int16_t preload[2];
};

// Indexed by scene type less one: type 1 is row 0.
constexpr SceneType kSceneTypes[7] = {
    {467,
     479,
     471,
     8100,
     {194, 261},
     8118,
     {315, 292},
     8304,
     {194, 294},
     8292,
     {315, 336},
     {205, 255},
     8293,
     {328, 292},
     8281,
     {120, 123}},
    {481,
     485,
     487,
     8131,
     {194, 253},
     8149,
     {315, 301},
     8334,
     {194, 253},
     8322,
     {315, 336},
     {209, 260},
     8323,
     {328, 301},
     8311,
     {121, 124}},
    {489,
     494,
     496,
     4682,
     {194, 261},
     4681,
     {266, 292},
     8342,
     {194, 294},
     4695,
     {266, 336},
     {205, 255},
     4708,
     {279, 292},
     4684,
     {122, 125}},
    {506,
     511,
     513,
     8336,
     {235, 298},
     8281,
     {324, 298},
     8614,
     {235, 315},
     2,
     {327, 298},
     {281, 289},
     4708,
     {324, 298},
     8281,
     {122, 123}},
    {516,
     522,
     525,
     4696,
     {194, 254},
     4592,
     {300, 328},
     8616,
     {198, 277},
     4683,
     {300, 338},
     {195, 250},
     4708,
     {320, 328},
     4684,
     {122, 125}},
    {534,
     539,
     541,
     8362,
     {201, 290},
     8311,
     {290, 305},
     8617,
     {201, 289},
     2,
     {293, 305},
     {254, 296},
     8323,
     {290, 305},
     8311,
     {121, 124}},
    {544,
     548,
     551,
     4593,
     {185, 300},
     4719,
     {342, 313},
     4720,
     {185, 333},
     8619,
     {342, 313},
     {208, 294},
     4708,
     {351, 362},
     8620,
     {122, 126}},
};

// Values the characters' queued waits look for. A scene uses enter first, then hide and show
// around its middle sequence, and hide again in the closing one.
constexpr int16_t kSignalEnter = 302;
constexpr int16_t kSignalHide = 300;
constexpr int16_t kSignalShow = 301;

// Animations made for one gag and disposed when it ends, however it ends.
struct TempAnims
{
    // ShowSequence clamps its count to this array's size.
    CCorAnim* anims[CGagPlayer::kTempAnims] = {};
    explicit TempAnims(bool toBack)
    {
        for (CCorAnim*& a : anims) {
            a = NewAnim(0, 0, 2);
            if (toBack)
                AnimSendToBack(a);
        }
    }
    ~TempAnims()
    {
        for (CCorAnim* a : anims)
            DisposeAnim(a);
    }
};

void AddMoveTo(CCorAnim* anim, CPoint16 p)
{
    // x goes in the low 16 bits and y in the high 16, so (194, 261) becomes 0x010500C2. The cast
    // to uint16_t keeps the sign bits of a negative x out of y.
    AnimAddInstruction(anim, kAnimMoveTo,
                       static_cast<uint32_t>(uint16_t(p.x)) | uint32_t(uint16_t(p.y)) << 16);
}

void WaitSignal(CCorAnim* anim, int16_t value)
{
    // Queues the wait and returns at once; instructions added later to the same animation stay
    // behind it.
    AnimAddInstruction(anim, kAnimWaitSignal, static_cast<uint16_t>(value));
}

} // namespace

// Gathers ids from the tables above, so a new row is picked up without a change here. Sequences
// come back sorted and free of repeats, while clips and pictures keep table order and pictures may
// repeat, as 8281 does.
CGagPlayer::ContentNeeds CGagPlayer::Needs()
{
    ContentNeeds needs;
    needs.sequences.assign(std::begin(kRemarkClips), std::end(kRemarkClips));
    for (const auto& row : kExchangeLines) {
        needs.clips.push_back(row[0]);
        needs.clips.push_back(row[1]);
        needs.sequences.push_back(row[2]);
    }
    for (const auto& row : kPictureGagRows)
        needs.sequences.push_back(row[1]);
    needs.sequences.push_back(kGroupOneBefore);
    needs.sequences.push_back(kGroupOneAfter);
    for (const SceneType& s : kSceneTypes) {
        needs.sequences.insert(needs.sequences.end(), {s.opening, s.middle, s.closing});
        for (int16_t sprite : {s.firstSprite, s.secondSprite, s.firstSpeaking, s.secondSpeaking,
                               s.firstMouth, s.secondMouth})
            if (sprite != kNoSpriteId)
                needs.pictures.push_back(sprite);
    }
    // std::unique drops only neighbouring repeats, so the sort has to come first.
    std::sort(needs.sequences.begin(), needs.sequences.end());
    needs.sequences.erase(std::unique(needs.sequences.begin(), needs.sequences.end()),
                          needs.sequences.end());
    return needs;
}

CGagPlayer::CGagPlayer(IGagNarrator* narrator) : m_narrator(narrator)
{
    m_remarkPicker.SetRange(0, kRemarks, 4);
    m_exchangePicker.SetRange(0, kExchanges, 3);
    // Gives PlayScene entries to draw from before a scene table is set. Types run 1 to 7 and start
    // over, so entry 7 is type 1 again.
    m_scenes.resize(kSceneEntries);
    for (int i = 0; i < kSceneEntries; ++i)
        m_scenes[size_t(i)].type = static_cast<int16_t>(i % 7 + 1);
}

CGagPlayer::~CGagPlayer() = default;

// Replaces the whole list, even when bytes is null, which leaves it empty. After two skipped bytes
// come 24-byte entries: a type, then five speaker and sound pairs, all little-endian 16-bit; the
// last two bytes of an entry are not read. A size of 50 holds two entries, and a partial one at
// the end is dropped.
void CGagPlayer::SetSceneTable(const uint8_t* bytes, size_t size)
{
    m_scenes.clear();
    constexpr size_t kEntry = 24;
    for (size_t at = 2; bytes && at + kEntry <= size; at += kEntry) {
        SceneEntry e;
        e.type = static_cast<int16_t>(platform::LoadU16LE(bytes + at));
        for (int k = 0; k < 5; ++k) {
            e.speaker[k] = static_cast<int16_t>(platform::LoadU16LE(bytes + at + 2 + 4 * k));
            e.sound[k] = static_cast<int16_t>(platform::LoadU16LE(bytes + at + 4 + 4 * k));
            // Any speaker but 1 or 2 becomes -1, which PlayScene skips.
            if (e.speaker[k] != 1 && e.speaker[k] != 2)
                e.speaker[k] = -1;
        }
        // Other types would index outside kSceneTypes.
        if (e.type >= 1 && e.type <= 7)
            m_scenes.push_back(e);
    }
}

// Draws by weight, 900, 700, 600 and 1000 out of 3200, and draws again while the kind is one of
// the last two. Two of the four kinds are always left, so the loop can end. After a remark and an
// exchange, the choice is picture or scene at 600 to 1000.
int16_t CGagPlayer::ChooseKind()
{
    int16_t kind = 0;
    do {
        const int16_t r = RandomRange(3200);
        kind = r < 900 ? kGagRemark : r < 1600 ? kGagExchange : r < 2200 ? kGagPicture : kGagScene;
    } while (kind == m_lastKind || kind == m_kindBefore);
    m_kindBefore = m_lastKind;
    m_lastKind = kind;
    return kind;
}

// Every other call plays a gag: one call turns the player on and plays, the next only turns it off
// and returns 0. The playing call returns the kind played, not whether it was cut.
int16_t CGagPlayer::Toggle()
{
    m_enabled = m_enabled ? 0 : 1;
    if (!m_enabled)
        return 0;
    // Read before the gag, so that the busy state is taken up again afterwards only if it was
    // ended here.
    const bool restore = !g_LabBusyReleased;
    if (restore) {
        EndLabBusy();
        SetWatchCursor();
    }
    const int16_t kind = ChooseKind();
    switch (kind) {
    case kGagRemark:
        PlayRemark(-1);
        break;
    case kGagExchange:
        PlayExchange(-1);
        break;
    case kGagPicture:
        PlayPictureGag(-1);
        break;
    default:
        PlayScene(-1);
        break;
    }
    if (restore)
        BeginLabBusy();
    // Drops events queued during the gag, so that they are not acted on afterwards.
    FlushEvents(0xFFFF);
    return kind;
}

int16_t CGagPlayer::PlayRemark(int16_t index)
{
    // An index out of range, such as the -1 from Toggle, asks for a random pick.
    if (index < 0 || index >= kRemarks)
        index = m_remarkPicker.Pick();
    return m_narrator ? m_narrator->PlayClipSequence(kRemarkClips[index], -1) : 0;
}

int16_t CGagPlayer::PlayExchange(int16_t index)
{
    if (index < 0 || index >= kExchanges)
        index = m_exchangePicker.Pick();
    if (!m_narrator)
        return 0;
    const int16_t* row = kExchangeLines[index];
    // Each step runs only if nothing before it was cut, and a cut at any point ends in DumpSounds.
    int16_t cut = m_narrator->Speak(row[0]);
    if (!cut)
        cut = WaitSoundsOrClick() ? 1 : 0;
    if (!cut) {
        Delay(60);
        cut = m_narrator->Speak(row[1]);
        if (!cut)
            cut = WaitSoundsOrClick() ? 1 : 0;
    }
    if (!cut)
        cut = m_narrator->PlayClipSequence(row[2], -1);
    if (cut)
        DumpSounds();
    return cut;
}

// Shows one sequence on the caller's animations and returns 1 if it was cut. The array must hold
// kTempAnims entries. With waitAll the sounds are waited for as well as the animations.
int16_t CGagPlayer::ShowSequence(int16_t id, CCorAnim** anims, bool waitAll)
{
    PreloadAnimResources(id);
    // A longer sequence is limited to the animations there are; without a narrator the count is 0.
    const int16_t count =
        std::clamp<int16_t>(m_narrator ? m_narrator->SequenceLength(id) : 0, 0, kTempAnims);
    int16_t cut = ShowPictureSequence(id, count, false, true, anims) ? 1 : 0;
    if (!cut)
        cut = (waitAll ? WaitAnimationsAndSoundsOrClick() : WaitAnimationsOrClick()) ? 1 : 0;
    return cut;
}

int16_t CGagPlayer::PlayPictureGag(int16_t index)
{
    if (index < 0 || index >= kPictureGags) {
        const int16_t lastGroup = m_lastPicture >= 0 ? kPictureGagRows[m_lastPicture][0] : 0;
        do {
            index = RandomRange(kPictureGags);
        } while (index == m_lastPicture || kPictureGagRows[index][0] == lastGroup);
    }
    m_lastPicture = index;
    int16_t cut = 0;
    {
        // The inner block disposes these animations before the final Delay. One set serves all the
        // sequences of the gag.
        TempAnims temp(true);
        const int16_t own = kPictureGagRows[index][1];
        std::vector<int16_t> sequences;
        if (kPictureGagRows[index][0] == 1)
            sequences = {kGroupOneBefore, own, kGroupOneAfter};
        else
            sequences = {own};
        for (int16_t id : sequences) {
            if (cut)
                break;
            cut = ShowSequence(id, temp.anims, true);
        }
        if (cut)
            DumpSounds();
    }
    Delay(0);
    return cut;
}

// Speaker 1 uses animations 0 and 1 of chars as body and mouth; any other value uses 2 and 3. t is
// the type less one.
int16_t CGagPlayer::SpeakLine(int16_t speaker, int16_t sound, int t, CCorAnim** chars)
{
    const SceneType& s = kSceneTypes[t];
    const bool first = speaker == 1;
    CCorAnim* body = chars[first ? 0 : 2];
    CCorAnim* mouth = chars[first ? 1 : 3];
    AnimAddSetSprite(body, first ? s.firstSpeaking : s.secondSpeaking);
    AddMoveTo(body, first ? s.firstSpeakingPlace : s.secondSpeakingPlace);
    AnimAddSetSprite(mouth, first ? s.firstMouth : s.secondMouth);
    AddMoveTo(mouth, first ? s.firstMouthPlace : s.secondMouthPlace);
    const uint16_t sounds[2] = {static_cast<uint16_t>(sound), 0};
    int16_t channel = 0;
    const int16_t cut = PlaySoundsWithCues(mouth, 1, 1, &channel, sounds);
    // Queued even when the line was cut, so the body goes back to its resting sprite and place
    // either way.
    AnimAddSetSprite(body, first ? s.firstSprite : s.secondSprite);
    AddMoveTo(body, first ? s.firstPlace : s.secondPlace);
    AnimAddSetSprite(mouth, 2);
    return cut;
}

// A negative scene picks an entry of the list and speaks its lines. Otherwise the number is a
// scene type, clamped to 1 to 7, and the sequences play without spoken lines because entry stays
// null.
int16_t CGagPlayer::PlayScene(int16_t scene)
{
    int t = 0;
    const SceneEntry* entry = nullptr;
    if (scene < 0) {
        if (m_scenes.empty())
            return 0;
        const int n = static_cast<int>(m_scenes.size());
        // SetSceneTable may have shortened the list since this index was stored, hence the range
        // check.
        const int newestType = m_recentScenes[0] >= 0 && m_recentScenes[0] < n
                                   ? m_scenes[size_t(m_recentScenes[0])].type
                                   : 0;
        // Too few entries to keep five out: take what differs from the newest.
        const int keepOut = std::min(5, n - 1);
        int16_t v = 0;
        // The tries are capped because the conditions may be impossible to meet, for instance when
        // all entries share one type. The last draw is then used as it is.
        for (int tries = 0; tries < 1000; ++tries) {
            v = RandomRange(static_cast<int16_t>(n));
            bool recent = false;
            for (int i = 0; i < keepOut; ++i)
                recent = recent || m_recentScenes[i] == v;
            if (!recent && (m_scenes[size_t(v)].type != newestType || n == 1))
                break;
        }
        // Shifts from the old end, so no index is overwritten before it is copied.
        for (int i = 4; i > 0; --i)
            m_recentScenes[i] = m_recentScenes[i - 1];
        m_recentScenes[0] = v;
        // Points into m_scenes, so the list must not change while the scene plays.
        entry = &m_scenes[size_t(v)];
        t = entry->type - 1;
    } else {
        t = std::clamp<int>(scene, 1, 7) - 1;
    }
    const SceneType& s = kSceneTypes[t];

    int16_t cut = 0;
    {
        // The sequence's animations are sent to the back and the characters' are not.
        TempAnims temp(true);
        TempAnims chars(false);
        CCorAnim* body1 = chars.anims[0];
        CCorAnim* body2 = chars.anims[2];
        PreloadAnimResources(s.opening);
        // Both bodies get their waits before the opening sequence is shown, so that they are ready
        // when its enter signal comes.
        WaitSignal(body1, kSignalEnter);
        AnimAddSetSprite(body1, s.firstSprite);
        AddMoveTo(body1, s.firstPlace);
        WaitSignal(body2, kSignalEnter);
        AnimAddSetSprite(body2, s.secondSprite);
        AddMoveTo(body2, s.secondPlace);
        Delay(0);
        Delay(0);
        cut = ShowSequence(s.opening, temp.anims, false);
        if (cut)
            DumpSounds();

        if (entry && !cut) {
            PreloadAnimResources(s.preload[0]);
            PreloadAnimResources(s.preload[1]);
            for (int k = 0; k < 5 && !cut; ++k) {
                if (entry->speaker[k] < 0)
                    continue;
                cut = SpeakLine(entry->speaker[k], entry->sound[k], t, chars.anims);
                // Pauses only when another line follows directly; the k < 4 test comes first and
                // keeps the read inside the array.
                if (!cut && k < 4 && entry->speaker[k + 1] >= 0)
                    Delay(45);
            }
        }
        if (!cut) {
            for (CCorAnim* body : {body1, body2}) {
                WaitSignal(body, kSignalHide);
                AnimAddSetSprite(body, 2);
                WaitSignal(body, kSignalShow);
            }
            // These land behind the wait for kSignalShow queued in the loop, so the resting
            // sprites return only after that signal.
            AnimAddSetSprite(body1, s.firstSprite);
            AnimAddSetSprite(body2, s.secondSprite);
            cut = ShowSequence(s.middle, temp.anims, false);
        }
        if (!cut) {
            // This time no show signal follows, so the bodies keep sprite 2 until they are
            // disposed.
            for (CCorAnim* body : {body1, body2}) {
                WaitSignal(body, kSignalHide);
                AnimAddSetSprite(body, 2);
            }
            cut = ShowSequence(s.closing, temp.anims, true);
            if (cut)
                DumpSounds();
        }
        // Characters still waiting for a signal would keep the animations
        // from finishing; they go with the scene.
    }
    Delay(0);
    return cut;
}
