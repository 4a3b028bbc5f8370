#pragma once

// The table screen's single commands on a table: opening a saved-table file,
// the picture of the table and its export, the light probe, the example
// tables, printing, and the counts and outlines the challenge asks for. The
// screen calls them inside its busy bracket and keeps its buttons itself.

#include "engine/runtime/Geometry.h"
#include "labs/rovar/LabConstants.h"
#include "labs/rovar/files/ImportExport.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct CLayout;
class CCoreBtn;
class CCorAnim;
class CTableWizard;

inline constexpr uint16_t kLabFilesModule = 4000;
// The picture types of the export list.
inline constexpr int16_t kExportBmpType = 1;
inline constexpr int16_t kExportPcxType = 2;
inline constexpr int16_t kExportFramePicture = 26;
// Where the exported picture's frame lies in the screen's coordinates: the
// table in its cabinet with room for a lamp on any rim to show whole (a lamp
// on the top rim reaches above the screen). Nothing of the screen around the
// table is in it; the frame picture, of this place's size, draws the cabinet.
inline constexpr CPoint16 kExportFramePos(178, -18);
inline constexpr int16_t kPrintFramePicture = 43;
inline constexpr int16_t kPrintBeamsOnlyFramePicture = 44;
// What is printed of the screen: the table with room for a lamp on any rim
// (the lamps reach past the table's frame, and past spot 5) and, below the
// lowest, the frame picture's caption. The frame picture covers it all.
inline constexpr CRect16 kLabPrintArea(180, 0, 640, 474);
inline constexpr CPoint16 kPrintFramePos(180, 0);
inline constexpr int16_t kAlertTextList = 101;
inline constexpr int16_t kAlertPlaceList = 100;

// Probe pictures and where each sits on the pointer.
inline constexpr int16_t kProbeOffPicture = 926;
inline constexpr int16_t kProbeLeftPictures = 6920;
inline constexpr int16_t kProbeRightPictures = 6927;

inline constexpr int16_t kFirstExampleLayout = 400;
inline constexpr int16_t kMaxExampleLayouts = 25;

// Reads a saved-table image (either byte order) whole and checks that it
// fits on a table: no more parts and sources than kMaxTableParts, no more
// targets than kMaxTableTargets. False with the reason otherwise.
bool ReadOpenableTable(const uint8_t* image, size_t size, CLayout& out,
                       std::string* error = nullptr);

// Builds the table from a saved-table image once ReadOpenableTable has
// taken it; false, and the table as it was, for anything else.
bool RestoreTableImage(CTableWizard& table, const uint8_t* image, size_t size,
                       std::string* error = nullptr);

// Tells the user that a file or slot holds nothing the table can open.
// Nothing failed, so there is no error code to show and nothing to retry.
void TellNotATable();

// The export dialog over the table file types, then the saved-table image
// written to the chosen file whole or not at all (a temporary file beside
// it renamed over it, with the old file's permissions; one that an earlier
// save of that file left is removed). True when written; a failure is told,
// a cancelled dialog writes nothing.
bool SaveTableFile(const uint8_t* image, size_t size);

// The import dialog, then the chosen file read, checked and built. Errors
// are told to the user; the table changes only for a good file. True when a
// table was built.
bool OpenTableFile(CTableWizard& table);

// A new sprite: the frame picture, its top-left at `framePos` on the
// screen, with the table's beams and every part that shows its placed look
// drawn into it where they lie on the screen; -1 when no sprite can be made.
// The caller disposes of it.
int16_t RenderTableSnapshot(const CTableWizard& table, int16_t framePicture,
                            CPoint16 framePos = kTablePicturePos);
// The table's picture for the export and for a saved slot: its cabinet,
// every placed part whole, lamps on the rims included.
int16_t RenderTablePicture(const CTableWizard& table);

// The export dialog, then the table's picture written as BMP or PCX.
// Returns the writer's result (0 also when cancelled); errors are told.
int32_t ExportTablePicture(const CTableWizard& table);

struct ProbeReading
{
    int16_t picture = kProbeOffPicture;
    CPoint16 hotSpot = kProbeHotSpot;
};

// What the probe shows for a pointer over the table.
ProbeReading ReadProbe(int16_t surfaceSprite, CPoint16 screenPoint);
// Moves and changes the probe's animation for the reading; true when it
// changed (the screen has then been updated).
bool UpdateProbeAnim(CCorAnim* probeAnim, int16_t& probePicture, CPoint16& probeHotSpot,
                     const ProbeReading& reading, CPoint16 screenPoint);

// How many example tables there are: 'LTB' 400 and on, without gaps.
int16_t CountExampleLayouts();
// The example after (or before) `index`, wrapping round; -1 is none yet.
int16_t NextExampleIndex(int16_t index, int16_t count, bool backwards);
// Empties the table and loads example `index`, every element placed.
void ShowExampleLayout(CTableWizard& table, int16_t index);

// Prints the table in its frame (the beams-only frame when asked); a printer
// that fails is told to the user by the print layer.
void PrintTableFrame(CTableWizard& table, bool beamsOnly);

// For the challenge: movable placed parts; targets, with the colour and
// required hits of the last one (left as they were without targets).
int16_t CountPlacedParts(const CTableWizard& table);
int16_t CountTargets(const CTableWizard& table, uint8_t& colour, int16_t& requiredHits);
// Blinks an outline behind the first target (nothing without one); anim and
// picture are the caller's to dispose of.
void BlinkTargetMarker(const CTableWizard& table, CCorAnim*& anim, int16_t& picture);
// Blinks an outline of the button (its current cell stamped with the brush
// picture 829); anim and picture as for BlinkTargetMarker.
void BlinkButton(const CCoreBtn& button, CCorAnim*& anim, int16_t& picture);
