// The narrator through the real engine, headless, with the null audio back
// end: clip lists queued on one channel, clip sequences, and the global's
// lifetime under its one owner.

#include "engine/media/CSoundMgr.h"
#include "engine/media/SoundApi.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "labs/rovar/LabModule.h"
#include "labs/rovar/challenge/Narrator.h"
#include "support/engine_app.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// An 8-bit mono wave image of `ms` milliseconds.
std::vector<uint8_t> Wave(uint32_t ms)
{
    const uint32_t frames = 22050 * ms / 1000;
    std::vector<uint8_t> w;
    w.reserve(44 + frames);
    auto put32 = [&w](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            w.push_back(uint8_t(v >> (8 * i)));
    };
    auto put16 = [&w](uint16_t v) {
        w.push_back(uint8_t(v));
        w.push_back(uint8_t(v >> 8));
    };
    auto tag = [&w](const char* s) { w.insert(w.end(), s, s + 4); };
    tag("RIFF");
    put32(36 + frames);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(22050);
    put32(22050);
    put16(1);
    put16(8);
    tag("data");
    put32(frames);
    w.insert(w.end(), frames, 140);
    return w;
}

class NarratorTest : public kvtest::EngineAppTest
{
protected:
    // Time moves at every reading, so waits for sounds and animations end. A
    // test may look in at each reading, as input arriving meanwhile would.
    platform::FakeClock ticking{1000, 5};
    platform::ScopedClock useTicking{ticking};

    void Enter()
    {
        AddItem(1, "SND", 1601, Wave(300));
        AddItem(1, "SND", 1602, Wave(300));
        AddItem(1, "SND", 1603, Wave(300));
        // The resting picture of character A (its module's 300).
        AddItem(1, "SPR", 1300, kvtest::SolidSprite(20, 30, 40));
        // The clip bank as the builder stores it: the item's word count,
        // then the bank's pair count and its (clip, pictures) pairs.
        AddItem(1, "IN#", 1700, kvtest::Words({5, 2, 1650, 3, 1651, 40}));
        Start();
        app.EnterModule(1, 1);
    }

    // The channels that play or queue each sound.
    std::vector<int16_t> ChannelsOf(int16_t sound)
    {
        std::vector<int16_t> out;
        CSoundMgr* mgr = app.GetSoundMgr();
        for (int16_t c = 0; c < 8; ++c)
            if (mgr->GetChannelSound(c) == sound)
                out.push_back(c);
        return out;
    }
};

} // namespace

TEST_F(NarratorTest, ClipsOfAListPlayOneAfterAnotherOnOneChannel)
{
    Enter();
    CNarratorHolder holder;
    CSoundMgr* mgr = app.GetSoundMgr();
    ASSERT_NE(mgr, nullptr);
    const int16_t clips[] = {1601, 1602, 1603, 0};
    EXPECT_EQ(g_Narrator->Speak(clips, 1, -1, 0, 0), 0);
    const std::vector<int16_t> first = ChannelsOf(1601);
    ASSERT_EQ(first.size(), 1u) << "the first clip plays";
    EXPECT_TRUE(ChannelsOf(1602).empty()) << "the second waits its turn";
    EXPECT_TRUE(mgr->IsSoundInQueue(first[0])) << "queued behind the first";

    // Waiting lets them all play out; nothing cut it short.
    EXPECT_EQ(g_Narrator->Speak(clips, 1, -1, 1, 0), 0);
    for (int16_t c = 0; c < 8; ++c)
        EXPECT_FALSE(mgr->IsSoundPlaying(c)) << c;
}

TEST_F(NarratorTest, ASequenceTakesItsPictureCountFromTheClipBank)
{
    Enter();
    CNarratorHolder holder(1700);
    EXPECT_EQ(g_Narrator->SequenceLength(1650), 3);
    EXPECT_EQ(g_Narrator->SequenceLength(1651), CNarrator::kSequenceAnims) << "at most 13";
    EXPECT_EQ(g_Narrator->SequenceLength(1652), 0) << "not in the bank";

    // The sequence's animations come and go; only the two characters stay.
    const size_t before = app.GetAnimList()->GetCount();
    EXPECT_EQ(g_Narrator->PlayClipSequence(1650, 1601), 0);
    EXPECT_EQ(app.GetAnimList()->GetCount(), before);
}

TEST_F(NarratorTest, TheGlobalNamesTheNarratorOnlyWhileItsOwnerLives)
{
    Enter();
    const size_t before = app.GetAnimList()->GetCount();
    {
        CNarratorHolder holder;
        EXPECT_EQ(g_Narrator, holder.Get());
        EXPECT_EQ(app.GetAnimList()->GetCount(), before + 2) << "the two characters";
    }
    EXPECT_EQ(g_Narrator, nullptr) << "cleared with its owner, never left dangling";
    EXPECT_EQ(app.GetAnimList()->GetCount(), before);

    // A second owner publishes its own; the first going does not clear it.
    auto* first = new CNarratorHolder;
    CNarratorHolder second;
    EXPECT_EQ(g_Narrator, second.Get());
    delete first;
    EXPECT_EQ(g_Narrator, second.Get());
}

TEST_F(NarratorTest, WithTheCharactersBothReturnToRestAfterSpeaking)
{
    Enter();
    CNarratorHolder holder;
    CNarrator* n = holder.Get();
    const int16_t clips[] = {1601, 0};
    EXPECT_EQ(n->Speak(clips, 1, -1, 1, 1), 0);
    for (int i = 0; i < 40; ++i)
        app.IdleTask();
    EXPECT_EQ(GetAnimSprite(n->CharacterB()), 2) << "B hides";
    EXPECT_EQ(GetAnimSprite(n->CharacterA()), 300);
    EXPECT_EQ(GetAnimH(n->CharacterA()), 517);
    EXPECT_EQ(GetAnimV(n->CharacterA()), 279);
}

// A click while a clip plays cuts the speech short, with the characters or
// without; the press has to come while the clip plays, since speaking first
// drops the input that waited before it.
TEST_F(NarratorTest, AClickWhileAClipPlaysCutsTheSpeechShort)
{
    Enter();
    CNarratorHolder holder;
    ASSERT_NE(app.GetSoundMgr(), nullptr);
    const int16_t clips[] = {1601, 1602, 0};
    for (int16_t withCharacters : {0, 1}) {
        SCOPED_TRACE(withCharacters);
        bool pressed = false;
        ticking.OnRead([&] {
            if (!pressed && !ChannelsOf(1601).empty()) {
                pressed = true;
                headless.events.InjectMouseDown(platform::NullEventQueue::Button::Left, 300, 300);
            }
        });
        EXPECT_NE(g_Narrator->Speak(clips, 1, -1, 1, withCharacters), 0);
        ticking.OnRead(nullptr);
        EXPECT_TRUE(pressed);
        platform::Message m;
        EXPECT_FALSE(headless.events.Peek(m, platform::kAnyWindow, platform::WM_LBUTTONDOWN,
                                          platform::WM_LBUTTONDOWN, platform::PM_NOREMOVE))
            << "the click is used up";
        DumpSounds();
    }
}
