#pragma once

// Guided challenges on the optical table: a series of prepared tables by
// topic and level, each explained by the narrator, with graded hints, praise
// and a score when one is solved, and the position kept in the user's
// preferences.

#include "engine/runtime/CoreApp.h"
#include "engine/runtime/Geometry.h"
#include "labs/rovar/challenge/ChallengeContent.h"
#include "labs/rovar/challenge/ChallengeItems.h"
#include "labs/rovar/challenge/ChallengeSeries.h"
#include "labs/rovar/challenge/Narrator.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCorAnim;
class CCoreBtn;
class CEmbedableString;
class CTextBox;
class IChallengeHost;
class CTxtFont;

inline constexpr int16_t kPhraseTableId = 4452;

// What the controller hands the paged choice popup when the child picks a
// topic. The opener shows the lab's popup; a test may put another in, and
// null puts the popup back.
struct SChoicePopupRequest
{
    ModuleJumpTable* jumpTable = nullptr;
    void (*callback)(int16_t chosen, int16_t entry) = nullptr;
    int16_t listId = 0;
    int16_t startEntry = 0;
    int16_t frameId = 0;
    std::array<uint8_t, 5> colours{};
    int16_t flag = 0;
};
using ChoicePopupOpener = bool (*)(const SChoicePopupRequest& request);
void SetChoicePopupOpener(ChoicePopupOpener opener);

// Where the controller finds its tables ('IN#' items); -1 leaves one out.
struct SChallengeTables
{
    int16_t challenges = kChallengeTableId;
    int16_t topics = kTopicTableId;
    int16_t phrases = kPhraseTableId;
    int16_t clipBank = kNarratorClipBankId;
};

class CChallengeCoach
{
public:
    static constexpr int16_t kHintPanelSprite = 815;
    static constexpr int16_t kTopicPanelSprite = 820;
    static constexpr int kPanelButtons = 4;
    static constexpr int16_t kMaxHints = 6;
    static constexpr int kMaxOutlines = 5;

    // The host is the lab's own (LabChallengeHost) or a test's, and outlives
    // the controller.
    explicit CChallengeCoach(IChallengeHost& host,
                             const SChallengeTables& tables = SChallengeTables());
    virtual ~CChallengeCoach();
    CChallengeCoach(const CChallengeCoach&) = delete;
    CChallengeCoach& operator=(const CChallengeCoach&) = delete;

    void Start(int16_t withIntro);
    void Stop();
    void ChooseTopic();
    void OnTopicChosen(int16_t chosen, int16_t entry);
    void AdvanceAfterSolve();
    // 0 is the table screen's next-hint button.
    void ShowNextHint(CCoreBtn* button);
    void ReloadLayout();
    int16_t GetTopicPanelId() const;
    void SaveProgress();
    int16_t GetFirstDrawer() const;
    int16_t GetBackdrop() const { return m_backdrop; }
    void SetBackdrop(int16_t id);
    void RunChallenge(int16_t mode);

    bool IsActive() const { return m_active != 0; }
    bool IsPanelShown() const { return m_panelShown != 0; }
    bool IsTopicPickerOpen() const { return m_topicPickerOpen != 0; }

    // The table was traced: the challenge is solved when it has targets and
    // every one of them is lit.
    void NoteTableTraced();
    // A click on one of the hint panel's buttons; true when it was one.
    bool HandlePanelClick(CCorAnim* anim);

    CNarrator* GetNarrator() const { return m_narrator.Get(); }
    CChallengeSeries& Series() { return m_series; }
    const CChallengeSeries& Series() const { return m_series; }
    const CChallengeTopics& Topics() const { return m_topics; }
    const SChallengeLabels& Labels() const { return m_labels; }
    int16_t HintCount() const { return m_hintCount; }
    int16_t HintLevel() const { return m_hintLevel; }
    int16_t HighestHint() const { return m_highestHint; }
    bool IsSolved() const { return m_solved != 0; }
    bool IsTopicPanelShown() const { return m_topicPanelShown != 0; }
    CCoreBtn* GetPanelButton(int i) const { return m_panelButtons[size_t(i)].get(); }
    const std::string& CounterText() const { return m_counterText; }
    const std::string& TopicText() const { return m_topicText; }
    // The clip of a phrase key; -1 when the table has none.
    int16_t PhraseClip(int16_t key) const;
    // The clips spoken since the controller was made, in order.
    const std::vector<int16_t>& SpokenClips() const { return m_spoken; }

private:
    int16_t Say(std::vector<int16_t> clips, int16_t cue, int16_t script, int16_t wait,
                int16_t withCharacters);
    int16_t SayPhrase(int16_t key, int16_t script, int16_t wait, int16_t withCharacters);
    int16_t PickPhrase(int which);
    void CrossFadeIn(int16_t mode, int16_t layout, int16_t transform);
    void WaitAllAnimations();
    int16_t CountHints() const;
    bool LoadHint(int16_t n);
    bool LoadHintForLevel(int16_t level);
    void ShowHintPanel();
    void HideHintPanel();
    void ShowTopicPanel();
    void HideTopicPanel();
    void UpdatePanelButtons();
    int16_t PointAtHintButtons();
    void SpeakHintRemark();
    void SpeakPraise();
    int16_t OutlineFixedElements(std::vector<CCorAnim*>& anims, std::vector<int16_t>& pictures);
    int16_t Narrate();
    void LoadTables(const SChallengeTables& tables);

    IChallengeHost& m_host;
    CNarratorHolder m_narrator;
    int16_t m_active = 0;
    int16_t m_panelShown = 0;
    int16_t m_topicPickerOpen = 0;
    CChallengeSeries m_series;
    SChallengeLabels m_labels;
    CRandomPicker m_phrasePickers[3];
    int16_t m_phraseToggle = 0;
    int16_t m_hintPhraseSaid = 0;
    int16_t m_buttonsShown = 0;
    int16_t m_wrongSolve = 0;
    int16_t m_highestHint = 0;
    int16_t m_hintLevel = 0;
    int16_t m_hintCount = 0;
    CCorAnim* m_hintPanel = nullptr;
    CCorAnim* m_topicPanel = nullptr;
    int16_t m_topicPanelShown = 0;
    std::array<std::unique_ptr<CCoreBtn>, kPanelButtons> m_panelButtons;
    std::unique_ptr<CTxtFont> m_counterFont;
    std::unique_ptr<CTxtFont> m_topicFont;
    std::unique_ptr<CEmbedableString> m_counterString;
    std::unique_ptr<CEmbedableString> m_topicString;
    std::unique_ptr<CTextBox> m_counterBox;
    std::unique_ptr<CTextBox> m_topicBox;
    std::string m_counterText;
    std::string m_topicText;
    int16_t m_solved = 0;
    int16_t m_backdrop = 0;
    CChallengeTopics m_topics;
    std::vector<int16_t> m_phrases;
    std::vector<int16_t> m_spoken;
};

// The lab's controller while one exists; nothing in the lab makes one.
extern CChallengeCoach* g_ChallengeCoach;

// The topic picker's result, handed on to the controller when there is one.
void LabChoiceCallback(int16_t chosen, int16_t entry);
