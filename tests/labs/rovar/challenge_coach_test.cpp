// The challenges in the real lab on the shipped content, through the
// engine's own loop: a whole challenge from its start through a hint and a
// solved table to the praise and the score, the position kept in the
// user's preferences, and the controller's life inside the lab's.

#include "lab_loop_fixture.h"

#include "engine/media/ResTypes.h"
#include "engine/runtime/CoreGlobals.h"
#include "engine/runtime/ModalLoop.h"
#include "engine/runtime/UserPrefs.h"
#include "framework/ModalPanels.h"
#include "framework/SpriteGlue.h"
#include "labs/rovar/ChallengeHost.h"
#include "labs/rovar/GagPlayer.h"
#include "labs/rovar/challenge/ChallengeCoach.h"
#include "labs/rovar/challenge/ChallengeContent.h"
#include "labs/rovar/challenge/ChoicePopup.h"
#include "labs/rovar/optics/TargetObstacle.h"
#include "labs/rovar/screen/LabLinks.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using labtest::LabLoopTest;

class ChallengeCoachTest : public LabLoopTest
{
protected:
    ~ChallengeCoachTest() override
    {
        SetChoicePopupOpener(nullptr);
        if (app.GetCurrentModule() == 4)
            GoToModule(1);
        delete g_ChallengeCoach;
    }

    // The user's record as a series starts from it, written to their file.
    void SavePrefs(int16_t topicWord, int16_t levelWord, int16_t score)
    {
        int16_t* prefs = Prefs();
        prefs[0] = 1;
        prefs[CChallengeSeries::kSavedTopicWord] = topicWord;
        prefs[CChallengeSeries::kSavedLevelWord] = levelWord;
        prefs[CChallengeSeries::kScoreWord] = score;
        ASSERT_TRUE(SaveUserPrefs());
    }
    // The record as the user's file holds it now.
    int16_t* ReloadedPrefs()
    {
        int16_t* prefs = Prefs();
        std::fill(prefs + 1, prefs + 17, int16_t{0});
        LoadUserPrefs();
        return prefs;
    }
    static int16_t* Prefs()
    {
        uint16_t size = 0;
        return static_cast<int16_t*>(GetAppPrefsRecord(&size));
    }
    CChallengeCoach& MakeCoach()
    {
        CoreSeedRandom(27);
        g_ChallengeCoach = new CChallengeCoach(LabChallengeHost());
        return *g_ChallengeCoach;
    }
    static bool Spoke(const CChallengeCoach& coach, int16_t clip)
    {
        const std::vector<int16_t>& s = coach.SpokenClips();
        return std::find(s.begin(), s.end(), clip) != s.end();
    }
    static int LitTargets(const CUserTableWizard& table)
    {
        int lit = 0;
        for (CObstacle* e : table.GetObjects())
            if (e->GetClassCode() == int32_t(ClassCode::Target))
                lit += static_cast<CTargetObstacle*>(e)->IsLit() ? 1 : 0;
        return lit;
    }
};

// The hosts' shows on the shipped content play to their end: no wait of a
// show runs into the engine's wait limit (a script that never ends), and the
// scripts that send the hosts away also call them back, so the hosts stand at
// rest again afterwards.
TEST_F(ChallengeCoachTest, TheHostsShowsPlayThroughAndLeaveTheHostsAtRest)
{
    ASSERT_TRUE(EnterLab());
    CNarratorHolder narrator(kNarratorClipBankId);
    CGagPlayer gags(narrator.Get());
    void* copy = LoadResourceCopy(kResTypeIntList, kGagSceneTableId);
    ASSERT_NE(copy, nullptr);
    const uint8_t* body = nullptr;
    size_t size = 0;
    ASSERT_TRUE(IntListBody(static_cast<const uint8_t*>(copy),
                            GetResourceSize(kResTypeIntList, kGagSceneTableId), &body, &size));
    gags.SetSceneTable(body, size);
    const std::vector<uint8_t> scenes(body, body + size);
    FreeResourceCopy(copy);
    // How long the lines of scene entry v last: 22050 bytes a second.
    const auto linesMs = [&](int v) {
        uint32_t ms = 0;
        for (size_t k = 0; k < 5; ++k) {
            const size_t at = 2 + 24 * size_t(v) + 4 + 4 * k;
            const auto sound = static_cast<int16_t>(scenes[at] | scenes[at + 1] << 8);
            if (sound > 0)
                ms += GetResourceSize(kResTypeSound, sound) * 1000 / 22050;
        }
        return ms;
    };

    const struct
    {
        const char* what;
        int count;
        int16_t (CGagPlayer::*play)(int16_t);
        int first;
    } shows[] = {
        {"remark", CGagPlayer::kRemarks, &CGagPlayer::PlayRemark, 0},
        {"exchange", CGagPlayer::kExchanges, &CGagPlayer::PlayExchange, 0},
        {"picture gag", CGagPlayer::kPictureGags, &CGagPlayer::PlayPictureGag, 0},
        {"scene", 7, &CGagPlayer::PlayScene, 1},
        {"scene with lines", 4, &CGagPlayer::PlayScene, -1},
    };
    for (const auto& show : shows) {
        for (int i = 0; i < show.count; ++i) {
            const int16_t index = static_cast<int16_t>(show.first < 0 ? -1 : show.first + i);
            const uint32_t start = GetMilliseconds();
            EXPECT_EQ((gags.*show.play)(index), 0) << show.what << " " << i;
            // A scene's lines are waited for one by one; everything else of a
            // show is short.
            const uint32_t spoken = index < 0 ? linesMs(gags.GetRecentScenes()[0]) : 0;
            EXPECT_LT(GetMilliseconds() - start, kWaitLimitMs + spoken)
                << show.what << " " << i << " waited for something that never came";
            Turns(5);
            EXPECT_EQ(GetAnimSprite(narrator.Get()->CharacterA()), 300) << show.what << " " << i;
        }
    }
}

} // namespace

TEST_F(ChallengeCoachTest, AWholeChallengeFromItsStartToThePraiseAndTheScore)
{
    ASSERT_TRUE(EnterLab());
    SavePrefs(0, 0, 0);
    CChallengeCoach& coach = MakeCoach();
    CUserTableWizard& table = *g_LabTableScreen;
    ASSERT_EQ(coach.Series().Records().size(), 5u) << "the shipped challenge table";
    EXPECT_EQ(g_Narrator, coach.GetNarrator());

    // Start: the first challenge of topic 1, a source and a target locked on
    // the table, one mirror in the bin, the light on and the task told.
    coach.Start(0);
    Turns(10);
    ASSERT_TRUE(coach.IsActive());
    const SChallengeRecord* first = coach.Series().Current();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->topic, 1);
    EXPECT_EQ(first->level, 1);
    EXPECT_EQ(table.GetSources().size(), 1u);
    ASSERT_EQ(table.GetObjects().size(), 1u);
    EXPECT_EQ(g_PartsBin->CountItems(), 1) << "the one mirror the challenge allows";
    EXPECT_TRUE(table.IsBeamSwitchDown());
    EXPECT_EQ(LitTargets(table), 0) << "not solved before the child acts";
    EXPECT_FALSE(coach.IsSolved());
    EXPECT_TRUE(Spoke(coach, 4056)) << "the topic is introduced at its first level";
    EXPECT_TRUE(Spoke(coach, 4060)) << "one part, one target";
    EXPECT_TRUE(Spoke(coach, 4264)) << "the target is described";
    EXPECT_EQ(coach.HintCount(), 2);

    // A hint: the panel opens at hint 1 with the mirror shown near its place.
    coach.ShowNextHint(nullptr);
    ASSERT_TRUE(coach.IsPanelShown());
    EXPECT_EQ(coach.HintLevel(), 1);
    EXPECT_EQ(coach.CounterText(), "1 of 2");
    EXPECT_EQ(table.GetObjects().size(), 2u) << "the answer's mirror is on the table";
    EXPECT_TRUE(Spoke(coach, 4064)) << "the hint's opening";
    EXPECT_TRUE(Spoke(coach, 4324)) << "the panel's buttons pointed out";
    EXPECT_TRUE(Spoke(coach, 4068)) << "a remark on the flagged mirror";
    EXPECT_FALSE(coach.GetPanelButton(2)->IsEnabled()) << "no going back from hint 1";

    // Forward to hint 2 on the panel: the mirror exactly in its place.
    Click(coach.GetPanelButton(3)->GetCentre());
    EXPECT_EQ(coach.HintLevel(), 2);
    EXPECT_EQ(coach.HighestHint(), 2);
    EXPECT_EQ(coach.CounterText(), "2 of 2");
    EXPECT_FALSE(coach.GetPanelButton(3)->IsEnabled());
    EXPECT_TRUE(coach.GetPanelButton(2)->IsEnabled());
    Click(coach.GetPanelButton(1)->GetCentre());
    ASSERT_FALSE(coach.IsPanelShown()) << "closed";

    // The light off and on again: the beam reaches the target, the table is
    // solved, and that very click praises and moves on.
    Click(table.GetButton(TableButton::Beam)->GetCentre());
    ASSERT_FALSE(table.IsBeamSwitchDown());
    Click(table.GetButton(TableButton::Beam)->GetCentre());
    Turns(10);
    EXPECT_TRUE(Spoke(coach, 4058) || Spoke(coach, 4059)) << "praise";
    EXPECT_EQ(ReloadedPrefs()[CChallengeSeries::kScoreWord], 1) << "the score is saved";
    EXPECT_EQ(coach.Series().Done(), 1);
    EXPECT_EQ(coach.Series().Good(), 0) << "hint 2 is above the allowance of 1";
    EXPECT_FALSE(coach.IsSolved());
    EXPECT_EQ(coach.HintLevel(), 0) << "the next challenge starts without hints";
    EXPECT_EQ(table.GetTraceCount() <= 1, true) << "the trace counter starts again";
    const SChallengeRecord* next = coach.Series().Current();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->topic, 1) << "one good solve is not enough to move on";
    EXPECT_EQ(next->level, 1);
    EXPECT_EQ(g_PartsBin->CountItems(), 1);
    EXPECT_EQ(LitTargets(table), 0);

    // Everything said and shown is in the lab's content.
    for (int16_t clip : coach.SpokenClips())
        EXPECT_TRUE(ResourceExists(kResTypeSound, clip)) << clip;
    for (int16_t picture : {25, 29, 36, 300, 815, 816, 817, 818, 819, 820, 829, 4387, 4488})
        EXPECT_TRUE(ResourceExists(kResTypeSprite, picture)) << picture;
    // So is what the series' screens show and play around it: the drawer
    // hints (395 + drawer) and slides (199 and 209 + drawer), the hosts'
    // gestures, the panel over the table, the preload lists and the
    // challenge buttons' sounds.
    const struct
    {
        uint32_t type;
        std::vector<int16_t> ids;
    } around[] = {
        {kResTypeSprite, {236, 396, 397, 398, 399, 400, 401}},
        {kResTypeAnimScript,
         {200, 201, 202, 203, 204, 205, 210, 211, 212, 213, 214, 215, 636, 637, 638}},
        {kResTypeAnimSounds, {100, 101, 102, 105, 106, 108, 109, 110, 111}},
        {kResTypeSound, {893, 8981, 8983}},
        {kResTypeCursor, {926}},
    };
    for (const auto& kind : around)
        for (int16_t id : kind.ids)
            EXPECT_TRUE(ResourceExists(kind.type, id)) << id;
}

TEST_F(ChallengeCoachTest, TheSeriesStartsWhereTheUserLeftItAndKeepsItsPlace)
{
    ASSERT_TRUE(EnterLab());
    // Saved topic word 1 and level 0: topic 2 at level 1.
    SavePrefs(1, 0, 3);
    CChallengeCoach& coach = MakeCoach();
    coach.Start(0);
    ASSERT_NE(coach.Series().Current(), nullptr);
    EXPECT_EQ(coach.Series().Current()->topic, 2);
    EXPECT_EQ(coach.Series().Current()->level, 1);
    EXPECT_EQ(coach.GetTopicPanelId(), 1) << "topic 2 has no panel of its own";
    EXPECT_NE(g_PartsBin->GetCurrentDrawer(), 0) << "drawer word 3: the first stocked drawer";
    // Only the drawers that hold the challenge's parts show their buttons.
    for (int d = 1; d <= 6; ++d)
        EXPECT_EQ(g_PartsBin->GetDrawerButton(d)->IsShown() != 0, g_PartsBin->GetItemCount(d) > 0)
            << "drawer " << d;

    // The book pushed over the lab keeps the position too.
    SavePrefs(0, 0, 3);
    LabModuleNotify(kNotifySuspended);
    int16_t* prefs = ReloadedPrefs();
    EXPECT_EQ(prefs[CChallengeSeries::kSavedTopicWord], 1);
    EXPECT_EQ(prefs[CChallengeSeries::kSavedLevelWord], 1);
    EXPECT_EQ(prefs[CChallengeSeries::kScoreWord], 3) << "the score is left alone";

    // Back to free play: saved, and the bin offers everything again.
    SavePrefs(0, 0, 3);
    coach.Stop();
    EXPECT_FALSE(coach.IsActive());
    prefs = ReloadedPrefs();
    EXPECT_EQ(prefs[CChallengeSeries::kSavedTopicWord], 1);
    EXPECT_EQ(prefs[CChallengeSeries::kSavedLevelWord], 1);
    EXPECT_GT(g_PartsBin->CountItems(), 10);
    EXPECT_EQ(g_PartsBin->GetCurrentDrawer(), 1);
}

TEST_F(ChallengeCoachTest, AChallengeWithATopicPanelHintShowsThePanelFirst)
{
    ASSERT_TRUE(EnterLab());
    SavePrefs(1, 0, 0);
    CChallengeCoach& coach = MakeCoach();
    coach.Start(0);
    // Topic 2's first challenge holds a topic-panel hint: hint 1 is the
    // topic card, hint 2 the layout of 'HNF' 4131.
    ASSERT_NE(coach.Series().Current(), nullptr);
    if (coach.Series().Current()->id != 13)
        coach.Series().Navigate(4, -1, -1, 13);
    coach.RunChallenge(3);
    ASSERT_EQ(coach.Series().Current()->id, 13);
    EXPECT_EQ(coach.HintCount(), 3);
    coach.ShowNextHint(nullptr);
    EXPECT_TRUE(coach.IsTopicPanelShown());
    EXPECT_EQ(coach.TopicText(), "Today's topic:\nColour filters");
    EXPECT_FALSE(coach.GetPanelButton(0)->IsEnabled());
    EXPECT_TRUE(Spoke(coach, 4260));
    const size_t before = g_LabTableScreen->GetObjects().size();
    Click(coach.GetPanelButton(3)->GetCentre());
    EXPECT_EQ(coach.HintLevel(), 2);
    EXPECT_FALSE(coach.IsTopicPanelShown());
    EXPECT_EQ(g_LabTableScreen->GetObjects().size(), before + 1) << "the filter of hint 2";
    EXPECT_EQ(coach.Labels().entries[0][2], 2) << "HNF 4131: moved up two steps";
}

// The controller owns its narrator; leaving the lab deletes the controller
// only, which takes the narrator and its global with it.
TEST_F(ChallengeCoachTest, LeavingTheLabDeletesTheControllerAndItsNarratorOnce)
{
    ASSERT_TRUE(EnterLab());
    SavePrefs(0, 0, 0);
    CChallengeCoach& coach = MakeCoach();
    coach.Start(0);
    ASSERT_NE(g_Narrator, nullptr);
    SavePrefs(5, 5, 0);
    GoToModule(1);
    Turns(5);
    EXPECT_EQ(g_ChallengeCoach, nullptr);
    EXPECT_EQ(g_Narrator, nullptr);
    EXPECT_EQ(ReloadedPrefs()[CChallengeSeries::kSavedTopicWord], 0) << "saved on the way out";
}

// What others left to the lab goes with it, and the controller goes last,
// when nothing of the lab is named any more.
TEST_F(ChallengeCoachTest, LeavingTheLabLetsTheControllerGoLast)
{
    class WatchedCoach : public CChallengeCoach
    {
    public:
        explicit WatchedCoach(std::vector<std::string>* left)
            : CChallengeCoach(LabChallengeHost()), m_left(left)
        {
        }
        ~WatchedCoach() override
        {
            m_left->push_back("gone");
            const std::pair<const char*, const void*> named[] = {
                {"gag player", g_GagPlayer},     {"bubble help", g_LabBubbleHelp},
                {"clips", g_NarratorClips},      {"bin", g_PartsBin},
                {"table hook", g_LabTable},      {"table screen", g_LabTableScreen},
                {"exit button", g_LabExitButton}};
            for (const auto& [name, object] : named)
                if (object)
                    m_left->push_back(name);
        }

    private:
        std::vector<std::string>* m_left;
    };
    ASSERT_TRUE(EnterLab());
    SavePrefs(0, 0, 0);
    std::vector<std::string> left;
    g_ChallengeCoach = new WatchedCoach(&left);
    g_GagPlayer = new CGagPlayer(g_ChallengeCoach->GetNarrator());
    g_NarratorClips = LoadResourceCopy(kResTypeIntList, kGagSceneTableId);
    ASSERT_NE(g_NarratorClips, nullptr);
    GoToModule(1);
    Turns(5);
    EXPECT_EQ(left, std::vector<std::string>{"gone"});
    EXPECT_EQ(g_GagPlayer, nullptr);
    EXPECT_EQ(g_NarratorClips, nullptr);
}

TEST_F(ChallengeCoachTest, LeavingTheLabWithTheTopicPopupUpGivesTheLabItsEntriesBack)
{
    ASSERT_TRUE(EnterLab());
    ModuleJumpTable* live = app.GetModuleJumpTable();
    const ModuleJumpTable before = *live;
    const uint8_t colours[5] = {134, 134, 132, 25, 132};
    ShowChoicePopup(live, &LabChoiceCallback, 350, 0, 750, colours, 1);
    ASSERT_NE(g_ChoicePopup, nullptr);
    GoToModule(1);
    Turns(5);
    EXPECT_EQ(g_ChoicePopup, nullptr);
    EXPECT_EQ(std::memcmp(live, &before, sizeof before), 0) << "the lab's entries are back";
}

// The topic picker is the lab's paged popup: the child picks the second
// topic with a click and OK, and its first challenge comes up.
TEST_F(ChallengeCoachTest, TheTopicPickerOpensThePopupAndRunsTheTopicChosen)
{
    ASSERT_TRUE(EnterLab());
    SavePrefs(0, 0, 0);
    CChallengeCoach& coach = MakeCoach();
    coach.Start(0);
    ModuleJumpTable* live = app.GetModuleJumpTable();
    const ModuleJumpTable before = *live;

    coach.ChooseTopic();
    CChoicePopup* popup = g_ChoicePopup;
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(coach.IsTopicPickerOpen());
    EXPECT_EQ(popup->SelectedGroup(), 0) << "opened on the current topic";
    Click(Centre(popup->GroupRect(1)));
    Click(AnimCentre(popup->OkAnim()));
    EXPECT_EQ(g_ChoicePopup, nullptr);
    EXPECT_EQ(std::memcmp(live, &before, sizeof before), 0) << "the lab's entries are back";
    EXPECT_FALSE(coach.IsTopicPickerOpen());
    ASSERT_NE(coach.Series().Current(), nullptr);
    EXPECT_EQ(coach.Series().Current()->topic, 2);
    EXPECT_EQ(coach.Series().Current()->level, 1);
    EXPECT_TRUE(g_LabTableScreen->IsBeamSwitchDown()) << "the new challenge is traced";
    EXPECT_TRUE(Spoke(coach, 4057)) << "the new topic is introduced";
}

int g_popupRequests = 0;

TEST_F(ChallengeCoachTest, ACancelledOrUnopenedPickerLeavesTheChallengeAsItWas)
{
    ASSERT_TRUE(EnterLab());
    SavePrefs(0, 0, 0);
    CChallengeCoach& coach = MakeCoach();
    coach.Start(0);
    const SChallengeRecord* current = coach.Series().Current();

    // A popup that cannot open: the picker is not left open.
    g_popupRequests = 0;
    SetChoicePopupOpener([](const SChoicePopupRequest& r) {
        ++g_popupRequests;
        EXPECT_EQ(r.listId, 350);
        EXPECT_EQ(r.frameId, 750);
        EXPECT_EQ(r.callback, &LabChoiceCallback);
        return false;
    });
    coach.ChooseTopic();
    EXPECT_EQ(g_popupRequests, 1);
    EXPECT_FALSE(coach.IsTopicPickerOpen());

    // Cancelled: nothing changes.
    SetChoicePopupOpener(nullptr);
    coach.ChooseTopic();
    ASSERT_NE(g_ChoicePopup, nullptr);
    Click(AnimCentre(g_ChoicePopup->CancelAnim()));
    EXPECT_EQ(g_ChoicePopup, nullptr);
    EXPECT_FALSE(coach.IsTopicPickerOpen());
    EXPECT_EQ(coach.Series().Current(), current);
}

TEST_F(ChallengeCoachTest, WithTheIntroTheHostsShowTheLightBeforeTheFirstChallenge)
{
    ASSERT_TRUE(EnterLab());
    SavePrefs(0, 0, 0);
    CChallengeCoach& coach = MakeCoach();
    coach.Start(1);
    EXPECT_TRUE(Spoke(coach, 4051)) << "the greeting";
    EXPECT_TRUE(Spoke(coach, 4052)) << "about the light switch";
    EXPECT_EQ(coach.GetBackdrop(), 29);
    ASSERT_NE(coach.Series().Current(), nullptr);
    EXPECT_EQ(coach.Series().Current()->topic, 1);
    EXPECT_EQ(g_LabTableScreen->GetObjects().size(), 1u) << "the intro table made way";
}

// What the controller guards against: another owner's narrator gone, no
// phrase table, and going while its hint panel holds the input.
// The controller drives the bin it is given, not the lab's: a host that
// keeps the lab's table but writes down what is asked of the bin.
TEST_F(ChallengeCoachTest, TheControllerStocksAndGivesBackTheBinItIsGiven)
{
    class RecordingHost final : public IChallengeHost
    {
    public:
        std::vector<std::string> calls;
        std::vector<int16_t> stocked;

        CTableWizard* GetTable() override { return Lab().GetTable(); }
        bool IsBeamSwitchDown() override { return Lab().IsBeamSwitchDown(); }
        void SetBeamSwitch(int16_t pressed) override { Lab().SetBeamSwitch(pressed); }
        void SetBeamButtons(int16_t on) override { Lab().SetBeamButtons(on); }
        void SetGridSwitch(int16_t on) override { Lab().SetGridSwitch(on); }
        CCoreBtn* GetTourButton() override { return Lab().GetTourButton(); }
        CCoreBtn* GetNextHintButton() override { return Lab().GetNextHintButton(); }

        bool HasPartsBin() override { return true; }
        void CloseDrawer() override { calls.push_back("close"); }
        void OpenDrawer() override { calls.push_back("open"); }
        void SelectDrawer(int16_t drawer) override
        {
            calls.push_back("select " + std::to_string(drawer));
        }
        int16_t CountItems() override
        {
            int16_t n = 0;
            for (int16_t a : stocked)
                n = int16_t(n + a);
            return n;
        }
        void EmptyAll() override
        {
            calls.push_back("empty");
            stocked.clear();
        }
        void FillDrawers(const int16_t* allowances) override
        {
            calls.push_back(allowances ? "fill challenge" : "fill all");
            if (allowances)
                stocked.assign(allowances, allowances + SChallengeRecord().allowances.size());
        }
        int16_t FirstStockedDrawer() override { return 3; }
        void ReleaseDrawerButtons() override { calls.push_back("release buttons"); }
        void ShowDrawerButtonsForChallenge() override { calls.push_back("show buttons"); }
        void BlinkWheelHint() override { calls.push_back("blink wheel"); }
        void BlinkDrawerHints() override { calls.push_back("blink drawers"); }

    private:
        static IChallengeHost& Lab() { return LabChallengeHost(); }
    };

    ASSERT_TRUE(EnterLab());
    SavePrefs(0, 0, 0);
    RecordingHost host;
    CoreSeedRandom(27);
    g_ChallengeCoach = new CChallengeCoach(host);
    CChallengeCoach& coach = *g_ChallengeCoach;
    const int binItems = LabBinCountItems();

    coach.Start(0);
    ASSERT_TRUE(coach.IsActive());
    const SChallengeRecord* r = coach.Series().Current();
    ASSERT_NE(r, nullptr);
    const std::vector<int16_t> allowed(r->allowances.begin(), r->allowances.end());
    EXPECT_EQ(host.stocked, allowed) << "the bin holds what the challenge allows";
    const std::vector<std::string> stocking = {"close", "empty", "fill challenge",
                                               "release buttons"};
    ASSERT_GE(host.calls.size(), stocking.size());
    EXPECT_TRUE(std::equal(stocking.begin(), stocking.end(), host.calls.begin()));
    const std::string drawer = r->drawer == 0 ? "select 0" : "select 3";
    EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), drawer), host.calls.end());
    EXPECT_EQ(LabBinCountItems(), binItems) << "the lab's own bin was not asked";

    host.calls.clear();
    coach.Stop();
    const std::vector<std::string> freePlay = {"close",    "empty", "fill all",
                                               "select 1", "open",  "show buttons"};
    EXPECT_EQ(host.calls, freePlay);
    delete g_ChallengeCoach;
}

TEST_F(ChallengeCoachTest, TheControllerStandsFirmWhenItsSurroundingsFail)
{
    ASSERT_TRUE(EnterLab());
    SavePrefs(0, 0, 0);
    SChallengeTables tables;
    tables.phrases = -1;
    CoreSeedRandom(27);
    g_ChallengeCoach = new CChallengeCoach(LabChallengeHost(), tables);
    CChallengeCoach& coach = *g_ChallengeCoach;
    EXPECT_EQ(coach.PhraseClip(4280), -1);
    coach.Start(0);
    ASSERT_TRUE(coach.IsActive());
    EXPECT_TRUE(Spoke(coach, 4264)) << "clips of their own are still spoken";
    for (int16_t clip : coach.SpokenClips())
        EXPECT_GT(clip, 0) << "a missing phrase is left out, not spoken as -1";

    // A second narrator came and went: the global is empty, the controller
    // speaks through its own.
    {
        CNarratorHolder other;
    }
    EXPECT_EQ(g_Narrator, nullptr);

    coach.Stop();
    EXPECT_FALSE(coach.IsActive());
    EXPECT_TRUE(Spoke(coach, 4055)) << "back to free play, through its own narrator";

    // Deleted while its hint panel is up: the input is free again.
    coach.Start(0);
    coach.ShowNextHint(nullptr);
    ASSERT_TRUE(coach.IsPanelShown());
    EXPECT_GT(GetModalBackdropLevel(), 0);
    delete g_ChallengeCoach;
    EXPECT_EQ(g_ChallengeCoach, nullptr);
    EXPECT_EQ(GetModalBackdropLevel(), 0);
}
