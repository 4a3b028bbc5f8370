#pragma once

// The child's optical table: the table model plus the screen's buttons, the
// routing of every click and key that reaches the table, the placing and
// dragging of parts, and the virtual mouse that the demonstration tour's
// ghost cursor drives.

#include "engine/runtime/Geometry.h"
#include "framework/CEmbedableString.h"
#include "framework/LabTableHook.h"
#include "labs/rovar/BeamSegment.h"
#include "labs/rovar/PartsBinHost.h"
#include "labs/rovar/optics/ObstacleHost.h"
#include "labs/rovar/table/TableWizard.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CCorAnim;
class CCoreBtn;
class CTextBox;
class CTxtFont;
class CObstacle;
class COpenScroll;
class CSaveScroll;
struct TourPlace;
struct TourStep;

// Button places, the index SetButtonPressed takes.
enum class TableButton : int16_t {
    Beam = 0,
    Grid = 1,
    BeamsOnly = 2,
    Clear = 3,
    ChallengeStart = 4,
    ChallengeHint = 5,
    ChallengeChoice = 6,
    Help = 7,
    Book = 8,
    Open = 9,
    Save = 10,
    NextExample = 11,
    Print = 12,
    Probe = 13,
    ChallengeSpare = 14,
    Tour = 15,
    SampleTables = 16,
    Export = 17,
};
inline constexpr int kTableButtonPlaces = 18;

// The tour's targets on the table screen (GetTourPoint, GetTourSprite): its
// buttons, and the first placed mirror and cyan filter.
inline constexpr int16_t kTourBeamsOnly = 1;
inline constexpr int16_t kTourGrid = 2;
inline constexpr int16_t kTourHelp = 3;
inline constexpr int16_t kTourBeam = 4;
inline constexpr int16_t kTourClear = 5;
inline constexpr int16_t kTourChallengeSpare = 6;
inline constexpr int16_t kTourProbe = 7;
inline constexpr int16_t kTourPlacedMirror = 13;
inline constexpr int16_t kTourPlacedCyanFilter = 14;
inline constexpr int16_t kTourOpen = 15;
inline constexpr int16_t kTourSave = 16;
inline constexpr int16_t kTourNextExample = 17;
inline constexpr int16_t kTourPrint = 18;

inline constexpr int16_t kGridCell = 20;
inline constexpr int16_t kGridCells = 18;
inline constexpr CRect16 kGridPlacementRect(237, 42, 597, 402);
inline constexpr CRect16 kRimRects[4] = {
    CRect16(214, 19, 217, 425),  // left
    CRect16(214, 422, 620, 425), // bottom
    CRect16(617, 19, 620, 425),  // right
    CRect16(214, 19, 620, 22),   // top
};

// Ghost glide speeds, pixels per step.
inline constexpr double kGlideFast = 30.0;
inline constexpr double kGlideNormal = 17.0;
inline constexpr double kGlideSlow = 8.0;

class CUserTableWizard;

// What the elements' drag loops read: the table screen's virtual mouse.
class CTablePointer final : public IObstaclePointer
{
public:
    explicit CTablePointer(CUserTableWizard& table) : m_table(table) {}
    CPoint16 GetClickPoint() override;
    int16_t GetMouseButton() override;
    CPoint16 GetMousePos() override;
    bool IsGhostActive() override;
    void RaiseCursorLayer(int16_t layer) override;
    int16_t TrackRimSide(CObstacle* source, CPoint16 pointer, int16_t* side) override;

private:
    CUserTableWizard& m_table;
};

// What the parts bin reads of the table screen.
class CTableBinHost final : public IPartsBinHost
{
public:
    explicit CTableBinHost(CUserTableWizard& table) : m_table(table) {}
    IRayQueue& GetRayQueue() override;
    void RaiseTableOverBin() override;
    int32_t GetTableToolMode() override;
    void ClearRaysIfBeamOn() override;
    void RequestTourStop() override;
    void BeginBusy() override;
    void EndBusy() override;
    int16_t GetPointerShape() override;
    void SetPointerShape(int16_t shape) override;
    void AddBubbleHelp(CCoreBtn& button) override;

private:
    CUserTableWizard& m_table;
};

class CUserTableWizard : public CTableWizard, public LabTableHook
{
public:
    CUserTableWizard();
    ~CUserTableWizard() override;

    void CreateControls();
    void Init(const CRect16& area) override;
    void TraceRays(int16_t playSound) override;
    void ClearRays() override;
    void UpdateTargets() override;

    // --- commands ---------------------------------------------------------------------
    int16_t HandleCommand(CCorAnim* anim, int16_t spriteId);
    void HandleKey(int16_t key);
    bool IsBeamSwitchDown() const;
    bool IsBusy() const;
    int32_t GetToolMode() const { return m_toolMode; }
    int16_t IsPanelShown() const { return m_panelShown; }
    // Whether the point lies on the opaque pixels of the panel's picture
    // where the first cursor layer shows it; false without that layer.
    bool HitsOverlayMask(CPoint16 point) const;
    bool HasPendingObject() const { return m_heldObject != nullptr; }
    bool IsRotating() const { return m_rotating != 0; }
    void RequestGhostStop() { m_ghostStopRequest = 1; }
    void SetBeamButtons(int16_t on);
    void SetButtonPressed(int16_t place, int16_t pressed);
    void SetGridSwitch(int16_t on);
    void SetOverlaySwitch(int16_t on);
    bool IsOverlayOn() const;
    void ShowOverlay();
    void HideOverlay();
    void SetToolMode(int32_t mode);
    // The probe's reading at a point of the table, and its picture beside
    // the pointer off the table.
    void UpdateProbe(CPoint16 point);
    void ShowProbeOffTable(CPoint16 point);

    // --- tables, files and pictures ------------------------------------------------
    void StepExampleLayout(int16_t backwards);
    void PrintTable();
    // Gives the bin one of each placed, movable part labelled at least
    // `fromLabel` back (or takes one more when `giveBack` is 0); sources
    // always take one away.
    void AdjustBinCounts(int16_t fromLabel, int16_t giveBack);
    void ExportPicture();
    void OpenTable();
    // Each opens its dialog; false when none stays open (then the command
    // is over and the table as it was).
    bool ShowSavedWork();
    bool ShowSaveDialog();
    bool ShowLabFiles();
    void FreeHeldTable() { m_heldTable.clear(); }
    // The open dialog's file button: the import file dialog instead.
    int16_t OpenFromSavedWork();
    // The save dialog's file button: the table into a file of its own; 1
    // when it was written (the dialog then closes).
    int16_t SaveToFile(const uint8_t* table, size_t size);
    bool HasSlotDialog() const { return m_openDialog || m_sampleDialog || m_saveDialog; }
    COpenScroll* GetOpenDialog() const { return m_openDialog.get(); }
    COpenScroll* GetSampleDialog() const { return m_sampleDialog.get(); }
    CSaveScroll* GetSaveDialog() const { return m_saveDialog.get(); }
    // A scan point was chosen: the save dialog's destination of a move.
    bool HandleScanPoint();
    const CEmbedableString& GetSampleName() const { return m_sampleName; }
    const CTextBox* GetSampleNameBox() const { return m_sampleNameBox.get(); }
    const std::vector<uint8_t>& GetHeldTable() const { return m_heldTable; }
    CCoreBtn* GetButton(TableButton place) const { return m_buttons[size_t(place)]; }
    // What the parts bin beside the table is made with.
    IPartsBinHost& GetBinHost() { return m_binHost; }
    bool IsEmpty() const { return mObjects.empty() && mSources.empty(); }

    // --- target hooks -----------------------------------------------------------------
    void ResetTargets(int16_t keepLit);
    void CheckTargetHolds();
    void NoteTargetAnimEvent(CCorAnim* anim);
    void NoteDotAnimEvent(CCorAnim* anim);

    // --- placing and dragging ---------------------------------------------------------
    void DropFromBin(std::unique_ptr<CObstacle> part);
    void DropHeld();
    // Takes the part over; null places the held part.
    void PlaceObject(CObstacle* part);
    int16_t DropObject(CObstacle* part, CPoint16* point);
    int16_t OverlapsOthers(CObstacle* part, CRect16 at, CRect16* hitRect, CPoint16* hitPos);
    CPoint16 SnapOrClamp(CRect16 bounds, CPoint16 point) const;
    CPoint16 PlaceOnRim(CObstacle* part, CPoint16 point) const;
    int16_t TrackRimSide(CObstacle* part, CPoint16 point, int16_t* side);
    int StartDirection(int classCode, CPoint16 partPos, CPoint16 hitPos) const;
    int16_t IsRimDirection(int direction) const;
    int16_t FitsRim(CPoint16 point, CRect16 rect) const;
    int16_t FitsGrid(CPoint16 point) const;
    static CPoint16 DirectionOffset(int k, int direction, int16_t w, int16_t h);
    int16_t HoverQuery(int16_t tolerant, int16_t* cursorShape, int16_t* hoverId);
    int16_t GetRimSide() const { return m_rimSide; }
    CObstacle* GetHeldObject() const { return m_heldObject.get(); }

    // --- the virtual mouse and the ghost cursor ----------------------------------------
    int16_t IsGhostActive() override { return m_ghostOn; }
    int16_t GetMouseButton() override;
    CPoint16 GetMousePos();
    void GetMousePos(int16_t* x, int16_t* y) override;
    CPoint16 GetClickPoint();
    void RaiseCursorLayer(int16_t layer);
    void SetCursorShape(int16_t picture, int16_t arg);
    void StartGhostMove(CPoint16 from, CPoint16 to, double speed, int16_t animate);
    void MoveGhostAnim();
    void AdvanceGlide();
    CPoint16 GetTourPoint(int16_t target) const;
    CCorAnim* GetTourSprite(int16_t target) const;
    void RunDemoTour();
    CPoint16 GetGhostPos() const { return m_ghostPos; }
    CCorAnim* GetGhostAnim() const { return m_ghostAnim; }
    int16_t GetGlideLeft() const { return m_glideLeft; }
    int16_t GetGhostButton() const { return m_ghostButton; }

private:
    CCoreBtn* Button(TableButton place) const { return m_buttons[size_t(place)]; }
    bool Hit(TableButton place, CCorAnim* anim) const;
    bool IsEnabled(TableButton place) const;
    bool IsPressed(TableButton place) const;
    void Release(TableButton place);
    void Press(TableButton place);
    bool Track(TableButton place);
    void EnableButton(TableButton place, bool enabled);
    void DeleteButtons();
    int16_t ClickSound(int16_t id, int16_t channel);
    void Speak(int16_t clip);
    void GrabPart(CObstacle* part);
    void TurnPart(CObstacle* part);
    void Place(std::unique_ptr<CObstacle> part);
    void SendBack(std::unique_ptr<CObstacle> part, int16_t sound);
    void EndRimTracking();
    void OverlayOffIfOn();
    bool RouteDialogs(CCorAnim* anim, int16_t spriteId, int16_t* taken);
    void CloseOpenDialog();
    void CloseSampleDialog();
    void CloseSaveDialog();
    // Build the table the open-slot or the sample-tables dialog delivered;
    // a bad image is told and leaves the table, its beam and its switches
    // as they were.
    bool RestoreTable();
    bool RestoreSampleTable();
    bool RestoreOpened(bool sample);
    // HandleCommand's families, asked in this order; each gives 1 when the
    // click was one of its own.
    int16_t HandlePartClick(CCorAnim* anim, int16_t spriteId, bool ctrl);
    int16_t HandleSwitchCommand(CCorAnim* anim);
    int16_t HandleChallengeCommand(CCorAnim* anim);
    // Sets *leftForBook when the click was the book's: the lab is left at once.
    int16_t HandleExampleCommand(CCorAnim* anim, bool ctrl, bool* leftForBook);
    int16_t HandleFileCommand(CCorAnim* anim);
    // Asked whatever the others did with the click.
    int16_t HandleToolCommand(CCorAnim* anim);
    // The tour's steps; false when it was cut short.
    bool TourSteps();
    bool RunTourStep(const TourStep& step);
    CPoint16 TourPoint(const TourPlace& place) const;
    CCorAnim* TourPart(const TourPlace& place) const;
    bool ScrollBinTo(const TourPlace& part);
    void EndTour(bool hadCopy);
    bool Glide(CPoint16 to, double speed);
    bool Drag(CPoint16 to, double speed, CCorAnim* anim, bool setShape);
    bool ClickTarget(CCorAnim* anim, bool fromBin);
    bool StopWanted();
    void HideRealCursor();
    void ShowRealCursor();

protected:
    CCorAnim* m_rimMarker = nullptr;
    int16_t m_rimSide = kNoRimSide;
    CCorAnim* m_overlayAnim = nullptr;
    std::unique_ptr<CObstacle> m_heldObject;
    std::array<CCoreBtn*, kTableButtonPlaces> m_buttons{};
    int16_t m_rotating = 0;
    int16_t m_challengeOption = 1;
    int16_t m_exampleIndex = -1;
    int16_t m_exampleCount = 0;
    int32_t m_toolMode = kToolModeNormal;
    CCorAnim* m_probeAnim = nullptr;
    int16_t m_probePicture = 2;
    CPoint16 m_probeHotSpot = CPoint16(0, 0);
    int16_t m_panelShown = 0;
    std::vector<uint8_t> m_heldTable;
    uint16_t m_openMode = 0;
    std::unique_ptr<COpenScroll> m_openDialog;
    std::unique_ptr<COpenScroll> m_sampleDialog;
    std::unique_ptr<CSaveScroll> m_saveDialog;
    uint16_t m_saveResult = 0;
    std::vector<uint8_t> m_openedTable;
    // The name of the sample table last opened and its box, which lies off
    // the screen; the box is declared last so that it goes first.
    std::unique_ptr<CTxtFont> m_sampleNameFont;
    CEmbedableString m_sampleName;
    std::unique_ptr<CTextBox> m_sampleNameBox;
    int16_t m_fileDialogOpen = 0;
    int16_t m_ghostStopRequest = 0;

    // Cursor layers 2 and 3, of the panel; nothing makes them here.
    CCorAnim* m_extraAnim1 = nullptr;
    CCorAnim* m_extraAnim2 = nullptr;
    CCorAnim* m_ghostAnim = nullptr;
    int16_t m_ghostOn = 0;
    int16_t m_ghostButton = 0;
    CPoint16 m_ghostPos = CPoint16(0, 0);
    CPoint16 m_ghostClick = CPoint16(0, 0);
    CPoint16 m_glideTarget = CPoint16(0, 0);
    CPoint16 m_glideStart = CPoint16(0, 0);
    CVector m_glideStep{0.0, 0.0};
    int16_t m_glideLeft = 0;
    int16_t m_glideSteps = 0;
    CPoint16 m_ghostHotSpot = CPoint16(0, 0);
    uint32_t m_lastGlideTick = 0;
    // The real cursor is hidden by the tour or the probe; one flag, so that
    // the engine's show count stays balanced however the two end.
    bool m_realCursorHidden = false;
    // The table from before the tour.
    std::optional<CLayout> m_tourCopy;
    CTablePointer m_pointer{*this};
    CTableBinHost m_binHost{*this};
};

// Sound played when a click on the table retraces after a turn or drop.
inline constexpr int16_t kSoundPlaced = 883;

// Whether the point lies in the rectangle with all four edges inside.
bool IsPointInRectInclusive(CPoint16 point, const CRect16* rect);
