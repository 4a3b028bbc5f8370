/*
 * Leads a child through a series of optics challenges on the table. Start finds the saved
 * position, and RunChallenge stocks the parts bin, fades the layout in, switches the beam on and
 * narrates the task. NoteTableTraced then marks the challenge solved once its targets are lit, and
 * AdvanceAfterSolve scores, praises, picks the next record and calls RunChallenge again. Hints run
 * beside this: ShowNextHint and HandlePanelClick share the hint level, the hint count and the
 * highest level reached, which RunChallenge resets and which weigh in the choice of the next
 * challenge. Lengthy steps sit inside a busy bracket that has to be closed on each way out.
 */
#include "labs/rovar/challenge/ChallengeCoach.h"
#include "labs/rovar/challenge/ChoicePopup.h"

#include "engine/media/ResTypes.h"
#include "engine/media/SoundApi.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/IntList.h"
#include "engine/runtime/LabLevels.h"
#include "engine/runtime/ScreenApi.h"
#include "engine/runtime/UserPrefs.h"
#include "framework/CCoreBtn.h"
#include "framework/CEmbedableString.h"
#include "framework/CTextBox.h"
#include "framework/CTxtFont.h"
#include "framework/DrawingHelpers.h"
#include "framework/EResources.h"
#include "framework/ModalPanels.h"
#include "framework/SpriteGlue.h"
#include "labs/rovar/ChallengeHost.h"
#include "labs/rovar/GagPlayer.h"
#include "labs/rovar/LabConstants.h"
#include "labs/rovar/LabShared.h"
#include "labs/rovar/optics/Obstacle.h"
#include "labs/rovar/optics/TargetObstacle.h"
#include "labs/rovar/table/TableFileCommands.h"
#include "labs/rovar/table/TableWizard.h"

#include <algorithm>
#include <cstdio>

CChallengeCoach* g_ChallengeCoach = nullptr;

namespace {

// Success is judged by the global popup pointer after the call, as ShowChoicePopup's own result is
// not used.
bool OpenChoicePopup(const SChoicePopupRequest& r)
{
    ShowChoicePopup(r.jumpTable, r.callback, r.listId, r.startEntry, r.frameId, r.colours.data(),
                    r.flag);
    return g_ChoicePopup != nullptr;
}

// ChooseTopic opens its popup through this pointer, so another opener can be put in its place with
// SetChoicePopupOpener.
ChoicePopupOpener s_popupOpener = OpenChoicePopup;

constexpr int16_t kIntroLayout = 450;
// How a challenge is reached, which decides how the table fades into it:
// the intro's layout, the first challenge after the intro or without it, a
// topic the child chose, the next challenge after a solve.
constexpr int16_t kIntroFade = 0;
// This one goes through the curtain in CrossFadeIn, because the intro's layout is still on the
// table; kFirstWithoutIntro starts from a still picture instead.
constexpr int16_t kFirstAfterIntro = 1;
constexpr int16_t kFirstWithoutIntro = 2;
constexpr int16_t kChosenTopic = 3;
constexpr int16_t kAfterSolve = 5;
constexpr int16_t kFadePicture = 36;
constexpr int16_t kFirstFadePicture = 25;
constexpr int16_t kSnapshotFrame = 25;
constexpr int16_t kDefaultBackdrop = 29;
constexpr int16_t kSoundDissolve = 896;

constexpr int16_t kClipIntro = 4051;
constexpr int16_t kClipBeam = 4052;
constexpr int16_t kClipTour = 4053;
constexpr int16_t kClipStop = 4055;
constexpr int16_t kClipTopicPanelHint = 4260;
constexpr int16_t kClipTargetIntro = 4264;
// A key into the phrase table, to which the number of hits is added: 2 hits look up key 4266. It
// shares its number with kClipTargetIntro, which is a clip and is spoken directly.
constexpr int16_t kKeyTargetHits = 4264;
constexpr int16_t kKeyTargetColour = 4269;
constexpr int16_t kClipOneHit = 4277;
constexpr int16_t kClipHits = 4278;
constexpr int16_t kClipOneFixed = 4321;
constexpr int16_t kClipFixed = 4322;
constexpr int16_t kClipHintButtons = 4324;
constexpr int16_t kKeyPraise = 10;
constexpr int16_t kKeyLevelsToGo = 4346;
constexpr int16_t kKeyHintOpening = 4261;

constexpr int16_t kScriptIntro = 636;
constexpr int16_t kScriptTopic = 637;
constexpr int16_t kScriptBeam = 638;

constexpr int16_t kHintResources = 108;
constexpr uint8_t kBackdropColour = 25;
constexpr int16_t kHintStrings = 300;
constexpr int16_t kTopicStrings = 200;
constexpr int16_t kTopicHeading = 90;

// The topic picker.
constexpr int16_t kTopicList = 350;
constexpr int16_t kPopupFrame = 750;
constexpr std::array<uint8_t, 5> kPopupColours = {134, 134, 132, 25, 132};

// The two panels at the bottom left, over the parts bin, and the hint
// panel's buttons: again, close, back, forward.
constexpr CPoint16 kHintPanelPos(8, 300);
constexpr CPoint16 kTopicPanelPos(8, 150);
constexpr int16_t kPanelButtonPicture = 816;
constexpr CPoint16 kPanelButtonSize(40, 26);
constexpr CPoint16 kPanelButtonOrigin(16, 396);
// Buttons are 40 wide and 44 apart, which leaves a gap of 4: their left edges fall at 16, 60, 104
// and 148.
constexpr int16_t kPanelButtonStep = 44;
constexpr CRect16 kCounterRect(16, 356, 184, 384);
constexpr CRect16 kTopicTextRect(16, 160, 184, 270);
constexpr int16_t kPanelFont = 12;
constexpr uint8_t kPanelTextColour = 24;

// These indices also fix the pictures, since the constructor gives button i the picture 816 + i:
// again 816, close 817, back 818, forward 819. Reordering them means reordering the pictures.
constexpr int kAgainButton = 0;
constexpr int kCloseButton = 1;
constexpr int kBackButton = 2;
constexpr int kForwardButton = 3;

// Phrase picker ranges: praise, task and remark openings, remark endings.
constexpr int16_t kPhraseChoices[3] = {3, 3, 3};

// A table whose item is shorter than its count says, or whose count is
// negative, is no table.
std::vector<int16_t> ReadIntList(int16_t id)
{
    // An id of -1 stands for "no such table" and gives the same empty list as a damaged one, so
    // callers need to test for emptiness alone.
    if (id == -1)
        return {};
    const IntList list = LoadIntList(id);
    if (!list.Whole())
        return {};
    const std::span<const int16_t> words = list.Counted();
    return std::vector<int16_t>(words.begin(), words.end());
}

// Turns the words back into a byte stream, low byte first whatever the machine's own order: the
// word 0x1234 becomes 34 12. An absent or damaged table gives no bytes.
std::vector<uint8_t> ReadIntListBytes(int16_t id)
{
    std::vector<uint8_t> bytes;
    const std::vector<int16_t> words = ReadIntList(id);
    for (int16_t w : words) {
        bytes.push_back(uint8_t(w));
        bytes.push_back(uint8_t(uint16_t(w) >> 8));
    }
    return bytes;
}

// Adds three on-and-off rounds to the animation's script and returns without waiting. The script
// ends on no picture, and it names the picture by id, so the picture has to stay until the script
// is cleared or done.
void BlinkAnim(CCorAnim* anim, int16_t picture)
{
    for (int i = 0; i < 3; ++i) {
        AnimAddSetSprite(anim, picture);
        AnimAddWait(anim, kBlinkTicks);
        AnimAddSetSprite(anim, kNoSprite);
        AnimAddWait(anim, kBlinkTicks);
    }
}

// Scripts and animations go first and the pictures after them, because a script still running
// could show a picture already disposed of. Pictures of -1 were not made and are skipped. Both
// lists are left empty, so a second call does nothing.
void DisposeAll(std::vector<CCorAnim*>& anims, std::vector<int16_t>& pictures)
{
    for (CCorAnim* a : anims) {
        ClearAnimScript(a);
        DisposeAnim(a);
    }
    for (int16_t p : pictures)
        if (p != -1)
            DisposeSprite(p);
    anims.clear();
    pictures.clear();
}

int16_t DissolveSteps()
{
    return g_SlowMachine ? 4 : 10;
}

} // namespace

// A null opener brings back the built-in one, so ChooseTopic can call the pointer without testing
// it.
void SetChoicePopupOpener(ChoicePopupOpener opener)
{
    s_popupOpener = opener ? opener : OpenChoicePopup;
}

// --- life --------------------------------------------------------------------------------

CChallengeCoach::CChallengeCoach(IChallengeHost& host, const SChallengeTables& tables)
    : m_host(host), m_narrator(tables.clipBank)
{
    // The tables are read before the panels are built, and a missing one does not stop
    // construction; the methods that need a challenge test for a current record instead.
    LoadTables(tables);
    for (int i = 0; i < 3; ++i)
        m_phrasePickers[i].SetRange(0, kPhraseChoices[i], kPhraseChoices[i]);

    // Both panels are made without a picture and so stay invisible until ShowHintPanel or
    // ShowTopicPanel gives them one.
    m_hintPanel = NewAnim(kHintPanelPos.x, kHintPanelPos.y, kNoSprite);
    m_topicPanel = NewAnim(kTopicPanelPos.x, kTopicPanelPos.y, kNoSprite);
    for (int i = 0; i < kPanelButtons; ++i) {
        auto button = std::make_unique<CCoreBtn>();
        button->Create(int16_t(kPanelButtonPicture + i),
                       int16_t(kPanelButtonOrigin.x + i * kPanelButtonStep), kPanelButtonOrigin.y,
                       kPanelButtonSize.x, kPanelButtonSize.y);
        button->Hide();
        m_panelButtons[size_t(i)] = std::move(button);
    }
    m_counterFont = std::make_unique<CTxtFont>(kPanelFont, 12, 1);
    m_counterFont->SetTextColor(kPanelTextColour);
    m_topicFont = std::make_unique<CTxtFont>(kPanelFont, 12, 1);
    m_topicFont->SetTextColor(kPanelTextColour);
    m_counterString = std::make_unique<CEmbedableString>();
    m_topicString = std::make_unique<CEmbedableString>();
    // The box receives plain pointers to its string and font, so those are made first and have to
    // outlive it; the destructor drops both boxes by hand for the same reason.
    m_counterBox = std::make_unique<CTextBox>(m_counterString.get(), m_counterFont.get(),
                                              CPoint16(kCounterRect.left, kCounterRect.top),
                                              kCounterRect, textbox::kCentre, 0);
    m_topicBox = std::make_unique<CTextBox>(m_topicString.get(), m_topicFont.get(),
                                            CPoint16(kTopicTextRect.left, kTopicTextRect.top),
                                            kTopicTextRect, textbox::kCentre, 0);
}

CChallengeCoach::~CChallengeCoach()
{
    // A coach destroyed while its hint panel is up would otherwise leave the modal area and the
    // backdrop in force with nothing left to end them.
    if (m_panelShown) {
        SetModalArea(nullptr);
        EndModalBackdrop();
    }
    // Another coach may have taken the global by now, so it is cleared only if it still names this
    // one.
    if (g_ChallengeCoach == this)
        g_ChallengeCoach = nullptr;
    m_counterBox.reset();
    m_topicBox.reset();
    for (auto& b : m_panelButtons)
        b.reset();
    DisposeAnim(m_hintPanel);
    DisposeAnim(m_topicPanel);
}

// An empty table is not handed to its loader, so the series or the topics then stay as they were
// constructed. The phrase list is kept as plain words, which PhraseClip searches as pairs of key
// and clip.
void CChallengeCoach::LoadTables(const SChallengeTables& tables)
{
    const std::vector<uint8_t> challenges = ReadIntListBytes(tables.challenges);
    if (!challenges.empty())
        m_series.Load(challenges.data(), challenges.size());
    const std::vector<uint8_t> topics = ReadIntListBytes(tables.topics);
    if (!topics.empty())
        m_topics.Load(topics.data(), topics.size());
    m_phrases = ReadIntList(tables.phrases);
}

// --- speaking -----------------------------------------------------------------------------

int16_t CChallengeCoach::Say(std::vector<int16_t> clips, int16_t cue, int16_t script, int16_t wait,
                             int16_t withCharacters)
{
    // A phrase the table lacks is left out rather than spoken as clip -1.
    clips.erase(std::remove_if(clips.begin(), clips.end(), [](int16_t c) { return c <= 0; }),
                clips.end());
    // With nothing left to say the result is 0, the same as for speech heard to its end, so
    // callers carry on as if it had been spoken.
    if (clips.empty())
        return 0;
    // Keeps a running list of the clips asked for, taken before the closing 0 is added and whether
    // or not the child cuts them short.
    m_spoken.insert(m_spoken.end(), clips.begin(), clips.end());
    clips.push_back(0);
    // Its own narrator, which g_Narrator names unless another owner replaced it.
    return m_narrator.Get()->Speak(clips.data(), cue, script, wait, withCharacters);
}

int16_t CChallengeCoach::PhraseClip(int16_t key) const
{
    return LookupShortPair(m_phrases.data(), m_phrases.size(), key);
}

// The index is not checked: 0 is for praise, 1 for task and remark openings, 2 for remark endings.
// The opening words of a first hint draw on 1 as well.
int16_t CChallengeCoach::PickPhrase(int which)
{
    return m_phrasePickers[which].Pick();
}

int16_t CChallengeCoach::SayPhrase(int16_t key, int16_t script, int16_t wait,
                                   int16_t withCharacters)
{
    return Say({PhraseClip(key)}, 1, script, wait, withCharacters);
}

// --- the series ---------------------------------------------------------------------------

void CChallengeCoach::Start(int16_t withIntro)
{
    // The bracket is closed on both ways out, the early return without an intro and the end of the
    // method.
    BeginLabBusy();
    m_active = 1;
    if (CTableWizard* table = m_host.GetTable())
        table->Reset();
    LoadUserPrefs();
    uint16_t words = 0;
    const auto* prefs = static_cast<const int16_t*>(GetAppPrefsRecord(&words));
    int16_t topic = 1, level = 1;
    // The size came back in bytes despite the variable's name, hence the halving: an 8-byte record
    // has 4 words. Topic 1, level 1 are set beforehand as the starting values.
    CChallengeSeries::ReadSavedPosition(prefs, uint16_t(words / 2), &topic, &level);
    m_series.Navigate(CChallengeSeries::kGoToTopicLevel, topic, level, -1);
    // Drops input queued before the start, so an old click cannot cut the first speech short.
    FlushEvents(0xFFFF);
    if (!withIntro) {
        RunChallenge(kFirstWithoutIntro);
        EndLabBusy();
        return;
    }

    CrossFadeIn(kIntroFade, kIntroLayout, kLayoutAsStored);
    CTableWizard* table = m_host.GetTable();
    // The beam is demonstrated only if the child let the intro finish. After a cut this part is
    // skipped, and RunChallenge switches the beam on itself.
    if (!Say({kClipIntro}, 1, kScriptIntro, 1, 1) && table) {
        m_host.SetBeamSwitch(1);
        table->TraceRays(1);
        m_host.SetBeamButtons(1);
        UpdateScreen(0);
        // A click made while the rays were being drawn skips the speech about the beam.
        if (!GetMouseClick(1))
            Say({kClipBeam}, 1, kScriptBeam, 1, 1);
    }
    RunChallenge(kFirstAfterIntro);
    EndLabBusy();
}

void CChallengeCoach::Stop()
{
    BeginLabBusy();
    // The position comes from the series' current record, which stopping leaves in place; what
    // Stop clears is the active flag, the table and the bin's stock.
    SaveProgress();
    m_active = 0;
    if (m_panelShown)
        HideHintPanel();
    if (CTableWizard* table = m_host.GetTable())
        table->Reset();
    if (m_host.HasPartsBin()) {
        // The drawer is closed and its animation waited for before the items are destroyed. The
        // bin is then filled without an allowance table, which makes the stock unlimited again for
        // free play.
        m_host.CloseDrawer();
        WaitAllAnimations();
        m_host.EmptyAll();
        m_host.FillDrawers(nullptr);
        Delay(0);
        m_host.SelectDrawer(1);
        m_host.OpenDrawer();
        m_host.ShowDrawerButtonsForChallenge();
    }
    // The tour is suggested only when the farewell was not cut short, the lab's level is below 2
    // and there is a table. Its button blinks meanwhile, and the blinking is cleared away whether
    // or not the child listens.
    if (!Say({kClipStop}, 1, kScriptBeam, 1, 1) && CLabLevels::GetLab4Level() < 2 &&
        m_host.GetTable()) {
        CCorAnim* anim = nullptr;
        int16_t picture = -1;
        if (CCoreBtn* tour = m_host.GetTourButton())
            BlinkButton(*tour, anim, picture);
        if (!Say({kClipTour}, 1, kScriptIntro, 1, 1))
            WaitAnimationsAndSoundsOrClick();
        if (anim) {
            ClearAnimScript(anim);
            DisposeAnim(anim);
        }
        if (picture != -1)
            DisposeSprite(picture);
    }
    EndLabBusy();
}

void CChallengeCoach::WaitAllAnimations()
{
    // Bounded: an animation that loops for ever must not hold the lab.
    for (int guard = 0; !GetAnimStatus(kAllAnims) && guard < 600; ++guard)
        Delay(0);
}

// An id of 0 is recorded but not sent to the screen. CrossFadeIn uses it to mark that no backdrop
// is chosen, and puts the default one in before the new table is shown.
void CChallengeCoach::SetBackdrop(int16_t id)
{
    m_backdrop = id;
    if (id)
        SetBackground(id);
}

// Drawer 1 is the answer when no challenge runs or there is no record. RunChallenge tests the
// result for 0, the all-items drawer.
int16_t CChallengeCoach::GetFirstDrawer() const
{
    const SChallengeRecord* r = m_series.Current();
    return m_active && r ? r->drawer : int16_t{1};
}

int16_t CChallengeCoach::GetTopicPanelId() const
{
    return m_topics.GetTopicPanelId(m_series.Topic());
}

void CChallengeCoach::SaveProgress()
{
    uint16_t bytes = 0;
    // This points into the preferences record itself: SavePosition changes it in place and
    // SaveUserPrefs then stores it.
    auto* prefs = static_cast<int16_t*>(GetAppPrefsRecord(&bytes));
    const uint16_t words = uint16_t(bytes / 2);
    // The word count is tested before the first word is read. A record whose first word is 0 is
    // left alone, and so is one when the series has no current challenge to save.
    if (!prefs || words == 0 || prefs[0] == 0 || !m_series.Current())
        return;
    m_series.SavePosition(prefs, words);
    SaveUserPrefs();
}

// Puts the challenge's own layout back, not the one for hints, under the same transform. The hint
// level and the solved mark are not touched.
void CChallengeCoach::ReloadLayout()
{
    const SChallengeRecord* r = m_series.Current();
    CTableWizard* table = m_host.GetTable();
    if (!r || !table)
        return;
    table->LoadLayoutResource(r->id, int16_t(m_series.Transform()), nullptr, 0);
    table->ShowAllPlaced();
    UpdateScreen(0);
}

// --- one challenge ------------------------------------------------------------------------

int16_t CChallengeCoach::CountHints() const
{
    const SChallengeRecord* r = m_series.Current();
    if (!r)
        return 0;
    // The topic panel counts as a hint of its own: with the panel and three hint resources the
    // count is 4. LoadHint asks for resources by number, so they have to run from 1 without gaps
    // for level and resource to agree.
    int16_t n = r->topicPanelHint != -1 ? 1 : 0;
    for (int16_t h = 1; h <= kMaxHints; ++h)
        if (ResourceExists(kResTypeHint, HintItemId(r->id, h)))
            ++n;
    return n;
}

// The table picture goes over into a new layout: from a still picture (the
// intro and the first challenge) or through the curtain, then the new table
// dissolves in from its snapshot.
void CChallengeCoach::CrossFadeIn(int16_t mode, int16_t layout, int16_t transform)
{
    CTableWizard* table = m_host.GetTable();
    if (!table)
        return;
    int16_t w = 0, h = 0;
    GetSpriteSize(kFadePicture, &w, &h);
    // At least 1 by 1, so that a fade picture of unknown size still yields a sprite to work with.
    const int16_t sprite = NewSprite(std::max<int16_t>(w, 1), std::max<int16_t>(h, 1), 1);
    CCorAnim* anim = NewAnim(kTablePicturePos.x, kTablePicturePos.y, kNoSprite);
    if (mode == kIntroFade || mode == kFirstWithoutIntro) {
        AddToSprite(sprite, mode == kFirstWithoutIntro ? kFirstFadePicture : kFadePicture, 0, 0);
    } else {
        // The curtain: the fade picture dissolves in over the old table, and only when it covers
        // the table are the parts removed beneath it, so the child does not see them vanish one by
        // one.
        AnimAddSetSprite(anim, sprite);
        PlaySound(kSoundDissolve, 0, 0);
        DissolveCopy(kFadePicture, sprite, kTablePicturePos, DissolveSteps(), 5);
        table->Reset();
        SetBackdrop(0);
        AnimAddSetSprite(anim, kNoSprite);
        UpdateScreen(0);
        // After a solve the gag player is toggled here, between the old table and the new.
        if (mode == kAfterSolve && g_GagPlayer)
            g_GagPlayer->Toggle();
    }
    table->LoadLayoutResource(layout, transform, nullptr, 0);
    // The new parts were just loaded, so the cover is raised over them first; they are then shown
    // beneath it and do not appear before the dissolve.
    AnimBringToFront(anim);
    AnimAddSetSprite(anim, sprite);
    table->ShowAllPlaced();
    if (GetBackdrop() == 0)
        SetBackdrop(kDefaultBackdrop);
    UpdateScreen(0);
    // The finished table is drawn into a picture, and the cover dissolves into that picture. When
    // it then goes, the real table below looks the same. A result of -1 means no picture, and the
    // cover is taken away without a dissolve.
    const int16_t snapshot = RenderTableSnapshot(*table, kSnapshotFrame);
    PlaySound(kSoundDissolve, 0, 0);
    if (snapshot != -1)
        DissolveCopy(snapshot, sprite, kTablePicturePos, DissolveSteps(), 5);
    // The animation goes before the sprite it shows.
    DisposeAnim(anim);
    if (snapshot != -1)
        DisposeSprite(snapshot);
    DisposeSprite(sprite);
}

void CChallengeCoach::RunChallenge(int16_t mode)
{
    CTableWizard* table = m_host.GetTable();
    const SChallengeRecord* r = m_series.Current();
    // Leaves before the busy bracket is opened, so nothing needs closing here.
    if (!table || !m_host.HasPartsBin() || !r)
        return;
    BeginLabBusy();
    DisableLabBubbleHelp();
    table->BringAllToFront();
    m_host.CloseDrawer();
    WaitAllAnimations();
    m_host.EmptyAll();
    // Filling with the record's allowances makes parts count as they are taken. It has to come
    // before FirstStockedDrawer and CountItems below, which look at what the bin now holds.
    m_host.FillDrawers(r->allowances.data());

    CrossFadeIn(mode, r->id, int16_t(m_series.Transform()));
    m_host.SetGridSwitch(r->grid);

    // A record drawer of 0 opens the all-items drawer and shows no drawer buttons. For another
    // number the first drawer with stock is used, not the number itself: a record saying 4 opens
    // drawer 2 if that is the first one stocked.
    const int16_t d = GetFirstDrawer() == 0 ? int16_t{0} : m_host.FirstStockedDrawer();
    m_host.ReleaseDrawerButtons();
    m_host.SelectDrawer(d);
    if (d != 0)
        m_host.ShowDrawerButtonsForChallenge();
    if (m_host.CountItems()) {
        Delay(15);
        m_host.OpenDrawer();
        Delay(30);
    }
    Delay(20);
    // Cleared before the beam is traced below; clearing it later could wipe out a mark that
    // NoteTableTraced had just set for this layout.
    m_solved = 0;
    m_hintLevel = 0;
    m_highestHint = 0;
    m_wrongSolve = 0;
    m_hintPhraseSaid = 0;
    m_buttonsShown = 0;
    m_hintCount = CountHints();

    m_host.SetBeamSwitch(1);
    table->TraceRays(1);
    m_host.SetBeamButtons(1);
    UpdateScreen(0);
    Delay(30);

    // The busy state is lifted while the task is spoken, and taken up again only if it really was
    // lifted, so that the closing EndLabBusy matches its opening.
    const bool released = ReleaseLabBusyForSpeech();
    if (Narrate())
        DumpSounds();
    if (released)
        BeginLabBusy();
    EnableLabBubbleHelp();
    EndLabBusy();
}

// Adds an animation and a picture to the lists for each outlined element; the caller frees them
// with DisposeAll. The table is used without a test, so it has to exist. The count returned is the
// one after the limit of kMaxOutlines.
int16_t CChallengeCoach::OutlineFixedElements(std::vector<CCorAnim*>& anims,
                                              std::vector<int16_t>& pictures)
{
    std::vector<CObstacle*> fixed;
    m_host.GetTable()->CollectMode2Objects(fixed);
    if (fixed.size() > size_t(kMaxOutlines))
        fixed.resize(size_t(kMaxOutlines));
    for (CObstacle* e : fixed) {
        int16_t picture = -1;
        CPoint16 at = e->GetTopLeft();
        // The outline picture is larger than the element, so it is shifted up and left: for an
        // element at (100, 50) a mirror's outline goes to (98, 48) and another's to (96, 46).
        if (e->GetType() == optics::kMirrorType) {
            picture = CompositeMask(e->GetMainSpriteId(), kOutlineBrush);
            at = at - CPoint16(2, 2);
        } else {
            picture = GrowMask(e->GetMainSpriteId(), kOutlineColour);
            at = at - CPoint16(4, 4);
        }
        CCorAnim* anim = NewAnim(at.x, at.y, kNoSprite);
        e->PlaceSpriteAbove(anim);
        BlinkAnim(anim, picture);
        anims.push_back(anim);
        pictures.push_back(picture);
    }
    return int16_t(fixed.size());
}

// The spoken part of a challenge; nonzero when the child cut it short.
int16_t CChallengeCoach::Narrate()
{
    CTableWizard* table = m_host.GetTable();
    const SChallengeRecord* r = m_series.Current();
    // The topic is introduced, and a single target explained, only at level 1 before a challenge
    // has been done there. Later challenges go straight to the task.
    const bool firstOfLevel = r->level == 1 && m_series.Done() == 0;
    int16_t cut = 0;

    if (firstOfLevel && m_topics.Has(r->topic)) {
        const int16_t clip = m_topics.Clip(r->topic);
        const int16_t panel = m_topics.PanelId(r->topic);
        // The clip goes along with the timed panel. It is spoken directly when the topic has no
        // panel or the panel could not be shown.
        if (panel == -1 || !LabShowQuickPanelTimed(panel, 60, clip))
            cut = Say({clip}, 1, kScriptTopic, 1, 1);
        if (!cut && WaitAnimationsAndSoundsOrClick()) {
            DumpSounds();
            cut = 1;
        }
        FlushEvents(0xFFFF);
        if (!cut)
            Delay(15);
    }

    uint8_t colour = 0;
    int16_t hits = 0;
    // Parts in the bin and parts already on the table both count, and this number and the number
    // of targets together choose the task phrase.
    const int16_t n = int16_t(m_host.CountItems() + CountPlacedParts(*table));
    const int16_t t = CountTargets(*table, colour, hits);
    if (!cut) {
        std::vector<CCorAnim*> anims;
        std::vector<int16_t> pictures;
        OutlineFixedElements(anims, pictures);
        if (m_host.CountItems())
            m_host.BlinkWheelHint();
        m_host.BlinkDrawerHints();
        cut = SayPhrase(int16_t(TaskPhraseBase(n, t) + PickPhrase(1)), -1, 1, 1);
        if (!cut && WaitAnimationsOrClick())
            cut = 1;
        // The outlines are disposed of even after a cut, or they would stay on the table.
        DisposeAll(anims, pictures);
        if (!cut)
            Delay(20);
    }

    if (!cut && t == 1 && firstOfLevel) {
        CCorAnim* marker = nullptr;
        int16_t picture = -1;
        BlinkTargetMarker(*table, marker, picture);
        // With 2 hits the second clip is looked up under 4266. The colour clip is added only if
        // the target wants a certain colour, and the last clip is chosen for one hit or several.
        std::vector<int16_t> clips = {kClipTargetIntro, PhraseClip(int16_t(kKeyTargetHits + hits))};
        if (colour != kAnyColour)
            clips.push_back(PhraseClip(int16_t(kKeyTargetColour + colour)));
        clips.push_back(hits == 1 ? kClipOneHit : kClipHits);
        // Started without waiting, because the marker blinks meanwhile; the wait below covers
        // sound and blinking together and notices the click.
        Say(clips, 1, -1, 0, 0);
        if (WaitAnimationsAndSoundsOrClick())
            cut = 1;
        if (marker) {
            ClearAnimScript(marker);
            DisposeAnim(marker);
        }
        if (picture != -1)
            DisposeSprite(picture);
    }

    if (!cut) {
        std::vector<CCorAnim*> anims;
        std::vector<int16_t> pictures;
        // The elements are outlined a second time, now for the remark that they are fixed; with
        // none on the table nothing is said.
        const int16_t fixed = OutlineFixedElements(anims, pictures);
        if (fixed > 0) {
            cut = Say({fixed == 1 ? kClipOneFixed : kClipFixed}, 1, -1, 0, 1);
            if (!cut && WaitAnimationsAndSoundsOrClick())
                cut = 1;
        }
        DisposeAll(anims, pictures);
        Delay(0);
        // Throws away left-over input, so that a click meant to end the speech does not act on the
        // table.
        FlushEvents(0xFFFF);
    }
    return cut;
}

// --- solving --------------------------------------------------------------------------------

void CChallengeCoach::NoteTableTraced()
{
    const CTableWizard* table = m_host.GetTable();
    // Tracing also happens in free play, where there is nothing to solve.
    if (!m_active || !table)
        return;
    int16_t targets = 0;
    for (CObstacle* e : table->GetObjects()) {
        if (e->GetClassCode() != int32_t(ClassCode::Target))
            continue;
        ++targets;
        // One dark target is enough to stop: with two targets and one lit, the method leaves here
        // and the solved mark stays as it was. The cast relies on the class code tested above.
        if (!static_cast<CTargetObstacle*>(e)->IsLit())
            return;
    }
    // A table without targets passes the loop with none unlit, and the count keeps it from being
    // taken as solved.
    if (targets > 0)
        m_solved = 1;
}

void CChallengeCoach::SpeakPraise()
{
    if (SayPhrase(int16_t(kKeyPraise + PickPhrase(0)), -1, 1, 1))
        DumpSounds();
}

void CChallengeCoach::AdvanceAfterSolve()
{
    if (!m_solved)
        return;
    // The mark is used up first, so a further call before the next solve changes neither the score
    // nor the position.
    m_solved = 0;
    LoadUserPrefs();
    uint16_t bytes = 0;
    auto* prefs = static_cast<int16_t*>(GetAppPrefsRecord(&bytes));
    int16_t score = 0;
    // The score's index has to lie inside the record: 10 bytes hold words 0 to 4. With a shorter
    // record nothing is counted and the score stays 0.
    if (prefs && bytes / 2 > CChallengeSeries::kScoreWord) {
        score = ++prefs[CChallengeSeries::kScoreWord];
        SaveUserPrefs();
    }
    if (CTableWizard* table = m_host.GetTable())
        table->ResetTraceCount();
    if (m_panelShown)
        HideHintPanel();
    SpeakPraise();
    if (CLabLevels::IsLevelScore(score))
        SayPhrase(int16_t(kKeyLevelsToGo + CLabLevels::GetLevelsToGo(score)), -1, 1, 1);
    // The solve is entered before the next mode is chosen, since the choice is the series' own. It
    // also has to precede RunChallenge, which clears the highest hint and the wrong-solve mark
    // passed here.
    m_series.CountSolve(m_highestHint, m_wrongSolve != 0);
    m_series.Navigate(m_series.ChooseNextMode(), -1, -1, -1);
    RunChallenge(kAfterSolve);
}

// --- the topic picker -----------------------------------------------------------------------

void LabChoiceCallback(int16_t chosen, int16_t entry)
{
    // The popup calls a plain function, so the coach is found through its global, which is null
    // once the coach has gone.
    if (g_ChallengeCoach)
        g_ChallengeCoach->OnTopicChosen(chosen, entry);
}

void CChallengeCoach::ChooseTopic()
{
    // Set before the popup opens and taken back below if there is no jump table or the opener
    // fails; otherwise OnTopicChosen clears it.
    m_topicPickerOpen = 1;
    SChoicePopupRequest request;
    // The table the engine calls through, which the popup takes over.
    request.jumpTable = g_CoreApp ? g_CoreApp->GetModuleJumpTable() : nullptr;
    request.callback = LabChoiceCallback;
    request.listId = kTopicList;
    // Topics count from 1 and list entries from 0: topic 3 starts at entry 2, and a topic below 1
    // at entry 0. OnTopicChosen adds the 1 back.
    request.startEntry = int16_t(std::max<int16_t>(m_series.Topic(), 1) - 1);
    request.frameId = kPopupFrame;
    request.colours = kPopupColours;
    request.flag = 1;
    if (!request.jumpTable || !s_popupOpener(request))
        m_topicPickerOpen = 0;
}

void CChallengeCoach::OnTopicChosen(int16_t chosen, int16_t entry)
{
    m_topicPickerOpen = 0;
    // Leaving the picker without a choice keeps the current challenge as it stands.
    if (!chosen) {
        Delay(10);
        return;
    }
    CTableWizard* table = m_host.GetTable();
    // The beam goes off and its rays are removed before the table changes; RunChallenge switches
    // it on again for the new layout.
    if (table && m_host.IsBeamSwitchDown()) {
        table->ClearRays();
        m_host.SetBeamSwitch(0);
        m_host.SetBeamButtons(0);
    }
    m_series.Navigate(CChallengeSeries::kGoToTopic, int16_t(entry + 1), -1, -1);
    RunChallenge(kChosenTopic);
}

// --- hints ------------------------------------------------------------------------------------

bool CChallengeCoach::LoadHint(int16_t n)
{
    const SChallengeRecord* r = m_series.Current();
    // Emptied first, so that a failed load leaves no labels of an earlier hint for the remark or
    // the flashing to use.
    m_labels = SChallengeLabels();
    if (!r || n < 1)
        return false;
    const CResourceCopy copy(kResTypeHint, HintItemId(r->id, n));
    if (!copy.Data())
        return false;
    return m_labels.Load(static_cast<const uint8_t*>(copy.Data()), copy.Size());
}

bool CChallengeCoach::LoadHintForLevel(int16_t level)
{
    const SChallengeRecord* r = m_series.Current();
    // When the topic panel is level 1, the resources lag one behind: level 2 loads hint 1. Level 1
    // itself would ask for hint 0, which LoadHint refuses. Without the panel, level and hint
    // number are the same.
    return LoadHint(r && r->topicPanelHint != -1 ? int16_t(level - 1) : level);
}

void CChallengeCoach::UpdatePanelButtons()
{
    for (auto& b : m_panelButtons)
        b->BringToFront();
    CCoreBtn& back = *m_panelButtons[kBackButton];
    CCoreBtn& forward = *m_panelButtons[kForwardButton];
    // Back needs a level above 1 and forward a level below the count. At 1 of 4 only forward
    // works, at 4 of 4 only back, and with a single hint neither does.
    if (m_hintLevel > 1)
        back.Enable();
    else
        back.Disable();
    if (m_hintLevel < m_hintCount)
        forward.Enable();
    else
        forward.Disable();
    for (auto& b : m_panelButtons)
        b->Draw();
    char of[32] = "of";
    GetIndexedString(of, sizeof of, kHintStrings, 1);
    char text[64];
    // Gives a text such as "2 of 4", with the middle word taken from the string list.
    std::snprintf(text, sizeof text, "%d %s %d", m_hintLevel, of, m_hintCount);
    m_counterText = text;
    *m_counterString = text;
    m_counterBox->Refresh(0);
}

void CChallengeCoach::ShowHintPanel()
{
    PreloadAnimResources(kHintResources);
    // The backdrop goes up before the panel, its buttons and the counter are brought to the front,
    // so they end up above it. HideHintPanel ends it again, so the two calls have to stay paired.
    BeginModalBackdrop(kBackdropColour);
    AnimBringToFront(m_hintPanel);
    AnimAddSetSprite(m_hintPanel, kHintPanelSprite);
    m_panelButtons[kAgainButton]->BringToFront();
    m_panelButtons[kCloseButton]->BringToFront();
    AnimBringToFront(m_counterBox->GetAnim());
    UpdatePanelButtons();
    m_panelShown = 1;
}

void CChallengeCoach::HideHintPanel()
{
    // The topic panel lies with the hint panel and is taken down with it; the call does nothing if
    // it is not shown.
    HideTopicPanel();
    AnimAddSetSprite(m_hintPanel, kNoSprite);
    for (auto& b : m_panelButtons)
        b->Hide();
    m_counterText.clear();
    *m_counterString = "";
    m_counterBox->Refresh(0);
    SetModalArea(nullptr);
    EndModalBackdrop();
    // From here on HandlePanelClick refuses clicks, and the destructor has no backdrop left to
    // end. The hint level is not reset here; the close button and RunChallenge do that.
    m_panelShown = 0;
    UpdateScreen(0);
}

void CChallengeCoach::ShowTopicPanel()
{
    AnimBringToFront(m_topicPanel);
    AnimAddSetSprite(m_topicPanel, kTopicPanelSprite);
    char heading[128] = "";
    char name[128] = "";
    GetIndexedString(heading, sizeof heading, kTopicStrings, kTopicHeading);
    const int16_t index = m_topics.NameIndex(m_series.Topic());
    // The index counts from 0 and the strings from 1, so index 0 reads string 1. A negative index
    // leaves the name empty and the heading stands alone.
    if (index >= 0)
        GetIndexedString(name, sizeof name, kTopicStrings, int16_t(index + 1));
    m_topicText = std::string(heading) + "\n" + name;
    *m_topicString = m_topicText.c_str();
    AnimBringToFront(m_topicBox->GetAnim());
    m_topicBox->Refresh(0);
    m_topicPanelShown = 1;
}

void CChallengeCoach::HideTopicPanel()
{
    if (!m_topicPanelShown)
        return;
    AnimAddSetSprite(m_topicPanel, kNoSprite);
    m_topicText.clear();
    *m_topicString = "";
    m_topicBox->Refresh(0);
    m_topicPanelShown = 0;
    // Undoes the disabling in ShowNextHint: a topic panel has no flashing to repeat, but the hints
    // after it do.
    m_panelButtons[kAgainButton]->Enable();
}

int16_t CChallengeCoach::PointAtHintButtons()
{
    // The back and forward buttons are pointed out once in a challenge; RunChallenge clears the
    // mark. The result is 0 on both ways out, even if the speech is cut, so a caller goes on with
    // what follows.
    if (m_buttonsShown)
        return 0;
    m_buttonsShown = 1;
    std::vector<CCorAnim*> anims;
    std::vector<int16_t> pictures;
    for (int which : {kBackButton, kForwardButton}) {
        CPoint16 at;
        const int16_t picture =
            m_panelButtons[size_t(which)]->CreateImageSprite(kOutlineBrush, &at);
        const CPoint16 pos = m_panelButtons[size_t(which)]->GetPosition() - CPoint16(2, 2);
        CCorAnim* anim = NewAnim(pos.x, pos.y, kNoSprite);
        BlinkAnim(anim, picture);
        anims.push_back(anim);
        pictures.push_back(picture);
    }
    if (Say({kClipHintButtons}, 1, -1, 1, 0))
        DumpSounds();
    DisposeAll(anims, pictures);
    return 0;
}

void CChallengeCoach::SpeakHintRemark()
{
    bool turns = false, moves = false;
    int16_t flagged = 0, last = 0;
    // Labels count from 1 and the entries from 0. Only entries whose fourth value is 1 are part of
    // the hint; the first value tells of a turn and the next two of a move.
    for (int16_t label = 1; label <= SChallengeLabels::kEntries; ++label) {
        const auto& e = m_labels.entries[size_t(label - 1)];
        if (e[3] != 1)
            continue;
        ++flagged;
        last = label;
        turns = turns || e[0] != kLabelUnturned;
        moves = moves || e[1] != 0 || e[2] != 0;
    }
    if (!flagged)
        return;
    const CTableWizard* table = m_host.GetTable();
    // The last flagged label is the element spoken of, which matters only when it is the sole one.
    // If it is not on the table its type counts as 0.
    CObstacle* element = table ? table->FindObjectByLabel(last) : nullptr;
    const int16_t type = element ? int16_t(element->GetType()) : 0;
    const bool modeZero = element && element->GetMode() == kPartFree;
    int16_t first = -1, second = -1;
    if (flagged == 1) {
        // Alternates between two sets of openings, so that repeated remarks differ. For an element
        // of type 3 that has to turn, the key is 4922 one time and 4992 the next.
        m_phraseToggle = m_phraseToggle ? 0 : 1;
        const bool on = m_phraseToggle == 1;
        // A turn takes precedence: an element that both turns and moves gets the remark about
        // turning.
        if (turns) {
            first = int16_t((on ? 4919 : 4989) + type);
            second = int16_t(4231 + PickPhrase(2));
        } else if (moves) {
            first = int16_t((on ? 4959 : 4939) + type);
            second = int16_t(4253 + PickPhrase(2));
        } else if (modeZero) {
            first = int16_t((on ? 4919 : 4989) + type);
            second = int16_t(4228 + PickPhrase(2));
        } else {
            first = int16_t(4292 + PickPhrase(2));
        }
    } else {
        // With several elements the remark names no type. Moves without turns use 4256 and 4295; a
        // turn among them uses 4200 and 4206; neither uses 4200 and 4203, each with a random
        // offset added.
        first = int16_t((moves && !turns ? 4256 : 4200) + PickPhrase(1));
        second = int16_t((turns ? 4206 : moves ? 4295 : 4203) + PickPhrase(2));
    }
    std::vector<int16_t> clips = {PhraseClip(first)};
    if (second != -1)
        clips.push_back(PhraseClip(second));
    Say(clips, 1, -1, 0, 0);
}

void CChallengeCoach::ShowNextHint(CCoreBtn* button)
{
    CTableWizard* table = m_host.GetTable();
    const SChallengeRecord* r = m_series.Current();
    if (!table || !r)
        return;
    CCoreBtn* nextHint = m_host.GetNextHintButton();
    // Null counts as the next-hint button, and the panel's forward button passes null too. The
    // back button passes itself and so gets the layout without remark or flashing.
    const bool byNext = button == nullptr || button == nextHint;
    const bool topicHint = r->topicPanelHint != -1;
    if (m_hintCount <= 0)
        return;

    if (m_hintLevel < 2) {
        const bool justShown = m_hintLevel < 1;
        if (justShown) {
            // Level 0 means the panel is closed. It opens again at the highest level reached:
            // after 3 of 4 and a close, the next hint shows 3 again. The first time it opens at 1.
            m_hintLevel = m_highestHint > 0 ? m_highestHint : int16_t{1};
            m_hintLevel = std::min(m_hintLevel, m_hintCount);
            m_highestHint = std::max(m_highestHint, m_hintLevel);
            // Comes after the level is set, because the panel's counter and buttons are drawn from
            // it.
            ShowHintPanel();
        }
        // Level 1 of a challenge with a topic panel shows that panel and leaves the table alone.
        // The Again button is disabled, as there is no remark to repeat.
        if (m_hintLevel == 1 && topicHint) {
            m_panelButtons[kAgainButton]->Disable();
            m_panelButtons[kAgainButton]->Draw();
            ShowTopicPanel();
            UpdateScreen(0);
            if (justShown)
                SetModalArea(m_hintPanel);
            if (!PointAtHintButtons() && Say({kClipTopicPanelHint}, 1, -1, 1, 0))
                DumpSounds();
            return;
        }
        HideTopicPanel();
        const bool have = LoadHintForLevel(m_hintLevel);
        if (have) {
            // The labels just loaded go with the hint layout, under the same transform as the
            // challenge, so the hint matches the table the child sees.
            table->LoadLayoutResource(r->hintLayout, int16_t(m_series.Transform()),
                                      m_labels.Table(), SChallengeLabels::TableEntries());
            table->ShowAllPlaced();
        }
        if (byNext && nextHint)
            nextHint->Release();
        UpdateScreen(0);
        if (justShown)
            SetModalArea(m_hintPanel);
        // The spoken part is for challenges without a topic panel. The opening phrase is said once
        // in a challenge, and a cut there also skips the buttons, the remark and the flashing.
        if (!topicHint && byNext && have) {
            int16_t cut = 0;
            if (!m_hintPhraseSaid) {
                cut = SayPhrase(int16_t(kKeyHintOpening + PickPhrase(1)), -1, 1, 0);
                m_hintPhraseSaid = 1;
            }
            if (!cut)
                cut = PointAtHintButtons();
            if (!cut) {
                SpeakHintRemark();
                table->FlashObjects(m_labels.Table(), SChallengeLabels::TableEntries(), 3, 25);
            }
        }
        return;
    }

    // Reached from level 2 on with the panel already open, so neither the panel nor the modal area
    // is set up again.
    if (byNext)
        m_panelButtons[kAgainButton]->Enable();
    HideTopicPanel();
    const bool have = LoadHintForLevel(m_hintLevel);
    if (have) {
        table->LoadLayoutResource(r->hintLayout, int16_t(m_series.Transform()), m_labels.Table(),
                                  SChallengeLabels::TableEntries());
        table->ShowAllPlaced();
    }
    if (byNext && nextHint)
        nextHint->Release();
    Delay(0);
    Delay(0);
    UpdateScreen(0);
    // Without loaded labels there is nothing to describe or flash, and going back shows the
    // earlier hint silently.
    if (byNext && have) {
        SpeakHintRemark();
        table->FlashObjects(m_labels.Table(), SChallengeLabels::TableEntries(), 3, 25);
    }
}

bool CChallengeCoach::HandlePanelClick(CCorAnim* anim)
{
    if (!m_panelShown)
        return false;
    int which = -1;
    for (int i = 0; i < kPanelButtons; ++i)
        if (m_panelButtons[size_t(i)]->OwnsSprite(anim))
            which = i;
    // The click hit none of the panel's buttons, and false leaves it to the caller.
    if (which < 0)
        return false;
    CCoreBtn& b = *m_panelButtons[size_t(which)];
    // A press on a disabled button, or one that Track does not confirm, has no effect but still
    // counts as handled, so it does not go on to what lies behind.
    if (!b.IsEnabled() || !b.Track()) {
        b.Release();
        return true;
    }
    b.Release();
    switch (which) {
    case kCloseButton:
        // The next hint opens the panel again at the highest level reached.
        HideHintPanel();
        // Only the current level is cleared; the highest one is kept for reopening and for the
        // count of the solve.
        m_hintLevel = 0;
        break;
    case kBackButton:
        if (m_hintLevel > 1) {
            --m_hintLevel;
            UpdatePanelButtons();
            ShowNextHint(&b);
        }
        break;
    case kForwardButton:
        if (m_hintLevel < m_hintCount) {
            ++m_hintLevel;
            // Raised on the way forward and not lowered on the way back, so going from 3 back to 1
            // still counts as three hints used.
            m_highestHint = std::max(m_highestHint, m_hintLevel);
            UpdatePanelButtons();
            ShowNextHint(nullptr);
        }
        break;
    default:
        // Again: the remark and the flashing of the hint on the table.
        SpeakHintRemark();
        // Uses the labels still loaded from the hint last shown; the layout itself is not loaded
        // again.
        if (CTableWizard* table = m_host.GetTable())
            table->FlashObjects(m_labels.Table(), SChallengeLabels::TableEntries(), 3, 25);
        break;
    }
    return true;
}
