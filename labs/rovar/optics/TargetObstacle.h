/*
 * Holds two kinds of state for a target: what it asks for (colour, number of hits, places of the
 * dots) and what a trace brought (hit records, counts, received colours). The first is set by the
 * Init methods and the setters and lasts from trace to trace; the second is filled by the add
 * methods and cleared by ResetHits. IsSatisfied compares the two, while being lit is a separate
 * flag that SetLit stores.
 */
#pragma once

// The target: wants a number of hits of one colour (8: any colour), shows a
// pattern of dots for the hits still needed and lights up when satisfied.

#include "labs/rovar/optics/Obstacle.h"

#include <list>
#include <string>

// Point and direction decide whether a later hit joins this record; the colour is a bit mask that
// then gains the new hit's bits.
struct CTargetHit
{
    uint8_t colour = 0;
    CPoint16 point = CPoint16(0, 0);
    CVector direction{0.0, 0.0};
};

// One above the full mix of three colour bits, 1 | 2 | 4 = 7.
inline constexpr uint8_t kAnyColour = 8;
inline constexpr int16_t kMaxRequiredHits = 5;
inline constexpr int16_t kTargetLitSprite = 291; // + colour
inline constexpr int16_t kDotSpritesOnTable = 6300;
inline constexpr int16_t kDotSpritesInBin = 6340;
inline constexpr uint32_t kTargetHoldTicks = 100;

// The shared table of dot patterns ('IN#' 211): mask of dot places ->
// pattern number.
bool LoadTargetDotTable(std::string* error = nullptr);
void FreeTargetDotTable();
void ClearTargetDotTable();
bool IsTargetDotTableLoaded();

class CTargetObstacle : public CObstacle
{
public:
    CTargetObstacle() = default;
    CTargetObstacle(const CTargetObstacle& other);
    ~CTargetObstacle() override;

    void InitTarget(int32_t type, CPoint16 point, float angle, float angleStep, uint8_t colour,
                    int16_t label, int16_t requiredHits);
    void InitTargetAt(int32_t type, CPoint16 screenPoint, float angleStep, uint8_t colour);

    void RebuildAfterCopy(CPoint16 screenPoint) override;
    void ShowPlaced() override;
    void ShowInBin() override;
    void MoveSpriteBy(CPoint16 delta) override;
    void MoveSpriteTo(int16_t x, int16_t y) override;
    void WaitForSignal(int16_t value) override;
    void WaitTicks(int16_t ticks) override;
    int16_t MoveAndSetAngle(CPoint16 point, float angle) override;
    void PlaceHandles() override;
    uint8_t GetColour() override { return m_colour; }
    int16_t GetRequiredHits() override { return m_required; }
    void PlaceSpriteAbove(CCorAnim* anim) override;
    void BringToFront() override;
    void PlaceAbove(CCorAnim* anim) override;
    void BuildSides() override;

    void SetColour(uint8_t colour);
    void SetRequiredHits(int16_t n);
    void AddMatchingHit(const CTargetHit& hit);
    void AddWrongHit(const CTargetHit& hit);
    void ResetHits();
    void SetLit(int16_t lit);
    void ShowTraceResult(int16_t flash);
    void RefreshDisplay();
    void ResetDisplay();
    void ShowDots();
    void HideDots();
    void DisposeExtraSprite() {}
    void SetRemainingDots(int16_t k);

    int16_t IsChanged() const { return m_changed; }
    // Both counts have to be exact: one matching hit too many or a single wrong one fails, and a
    // target that needs 0 hits passes while it has none.
    int16_t IsSatisfied() const { return m_matching == m_required && m_wrong == 0 ? 1 : 0; }
    int16_t IsLit() const { return m_lit; }
    CCorAnim* GetDotAnim() const { return m_dotAnim; }
    void StampHoldStart();
    int16_t IsHoldOver() const;

    uint8_t GetReceivedColours() const { return m_received; }
    int16_t GetMatchingHits() const { return m_matching; }
    int16_t GetWrongHits() const { return m_wrong; }
    int16_t GetFullPatternSprite() const { return m_fullPattern; }
    int16_t GetRemainingPatternSprite() const { return m_remainingPattern; }
    // An index out of range answers -1, just as an unused place does.
    int16_t GetDotSlot(int i) const { return i >= 0 && i < kMaxRequiredHits ? m_dots[i] : -1; }
    size_t GetHitRecordCount() const { return m_hits.size(); }

private:
    void ChooseDotSlots();
    int16_t PatternSprite(int mask) const;
    void RecordHit(const CTargetHit& hit, bool matching);
    int16_t RotationSprite();

    // Set when a new hit record is made and cleared by ResetHits; IsHoldOver answers 0 without it.
    int16_t m_changed = 0;
    uint8_t m_colour = 0;
    // The colours of all hits since ResetHits, combined by bitwise or.
    uint8_t m_received = 0;
    int16_t m_matching = 0;
    int16_t m_wrong = 0;
    int16_t m_required = 0;
    int16_t m_lit = 0;
    uint32_t m_holdStart = 0;
    // Owned by this target and disposed of in its destructor; null until an Init method or
    // RebuildAfterCopy makes it.
    CCorAnim* m_dotAnim = nullptr;
    int16_t m_fullPattern = kNoSprite;
    int16_t m_remainingPattern = kNoSprite;
    int16_t m_dots[kMaxRequiredHits] = {-1, -1, -1, -1, -1};
    std::list<CTargetHit> m_hits; // newest first
};
