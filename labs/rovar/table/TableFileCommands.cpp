/*
 * Carries out the light table's commands: opening and saving tables, exporting and printing its
 * picture, reading the beam colour under the probe, stepping through example layouts and blinking
 * hints. An opened file goes from CImportExport into memory, through ReadOpenableTable for
 * checking, and only then into the table, so a refused file leaves the current table alone. Saving
 * and exporting take the path from CImportExport, close it, write by path and report a failure in
 * an alert. The picture export draws into a sprite of its own, while printing restacks the live
 * screen. The functions keep no state between calls; what must last, such as the blink animation,
 * is held by the caller.
 */
#include "labs/rovar/table/TableFileCommands.h"

#include "engine/media/ResTypes.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/CCoreBtn.h"
#include "framework/DrawingHelpers.h"
#include "framework/ESoundPlayer.h"
#include "framework/SpriteGlue.h"
#include "framework/SpritePixels.h"
#include "framework/ToolboxText.h"
#include "labs/rovar/LabConstants.h"
#include "labs/rovar/export/PictureExport.h"
#include "labs/rovar/files/ImportExport.h"
#include "labs/rovar/optics/Obstacle.h"
#include "labs/rovar/table/LayoutRecords.h"
#include "labs/rovar/table/TableWizard.h"

#include "engine/runtime/CResFile.h"
#include "engine/runtime/CoreApp.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

constexpr uint32_t kResTypeLayout = MakeResType("LTB");
constexpr uint16_t kAllEvents = 0xFFFF;

// Shows the picture, then nothing, `times` times over, at the animation's
// pace; the call returns at once.
void Blink(CCorAnim* anim, int16_t picture, int times)
{
    // Each round queues four steps and ends on the empty picture, so the animation finishes hidden
    // but still exists, and PlaceBlinker can use it again.
    for (int i = 0; i < times; ++i) {
        AnimAddSetSprite(anim, picture);
        AnimAddWait(anim, kBlinkTicks);
        AnimAddSetSprite(anim, kNoSpriteId);
        AnimAddWait(anim, kBlinkTicks);
    }
}

// Creates the animation at first use, still without a picture, and moves the same one later. The
// caller's pointer is filled in, so it must start out null.
void PlaceBlinker(CCorAnim*& anim, CPoint16 at)
{
    if (!anim)
        anim = NewAnim(at.x, at.y, kNoSpriteId);
    else
        AnimAddMoveTo(anim, at.x, at.y);
}
// The table area of the surface, without its margin, and where it lands in
// the frame picture.
constexpr CRect16 kSurfaceTableArea(10, 10, 408, 406);
// Surface pixel (10, 10) lands here, a shift of 12 across and 11 down: surface pixel (110, 60) is
// drawn at (122, 71).
constexpr CPoint16 kSurfaceInFrame(22, 21);
// The beam colours: 26 + 6 (mask - 1) + shade, masks 1 to 7.
constexpr int kFirstBeamIndex = 26;
// Mask 7 starts at 26 + 6 * 6 = 62 and has six shades, so the last beam index is 67.
constexpr int kLastBeamIndex = 67;

// Two separate numberings: the Text values index kAlertTextList and the Place values index
// kAlertPlaceList, so equal numbers in the two groups don't clash.
enum : int16_t {
    kExportFailedText = 1,
    kTableWriteFailedText = 2,
    kReadFailedText = 8,
    kNotATableText = 10,
    kExportPlace = 1,
    kOpenPlace = 2,
    kTableSavePlace = 3,
};

// A file being saved is not there yet, so a name that leads nowhere is a
// folder on its way that is missing, not a file that went.
int32_t SaveStatus(int32_t status)
{
    return status == kRscFileNotFound ? int32_t(kRscPathNotFound) : status;
}

bool IsTarget(const CObstacle* e)
{
    return e->GetClassCode() == static_cast<int32_t>(ClassCode::Target);
}

// The picture a part shows on the screen now: a lit target shows its lit
// look, not the picture it was made with.
int16_t ShownPicture(CObstacle* e)
{
    const int16_t shown = GetAnimSprite(e->GetMainAnim());
    return shown == kNoSpriteId ? e->GetMainSpriteId() : shown;
}

// Draws one part into the snapshot. Its colour table comes from its animation, and is used when
// the part has a colour map of its own or the caller insists, as for sources; otherwise the
// picture is copied with its own colours.
void CopyElement(int16_t snapshot, CObstacle* e, bool alwaysRemap)
{
    CColourMap map;
    const bool remap = alwaysRemap || e->GetColourMap(map).count != 0;
    const uint8_t* table = remap ? GetAnimColorRemap(e->GetMainAnim()) : nullptr;
    // Parts are placed in screen coordinates, the snapshot starts at the table picture's corner.
    const CPoint16 at = e->GetTopLeft() - kTablePicturePos;
    const int16_t picture = ShownPicture(e);
    CopySpriteRect(picture, GetSpriteRect(picture), snapshot, at, 1, table);
}

} // namespace

// Parses a saved table and then applies the limits on parts and targets. Exactly the maximum still
// passes. `error` may be null; when a limit is broken it gets the reason.
bool ReadOpenableTable(const uint8_t* image, size_t size, CLayout& out, std::string* error)
{
    if (!ParseSavedTable(image, size, out, error))
        return false;
    // Both record lists count towards the limits. No objects exist yet, so targets are told by the
    // record's type and not by class code as in IsTarget.
    size_t targets = 0;
    for (const auto* list : {&out.first, &out.second})
        targets += size_t(std::count_if(list->begin(), list->end(), [](const CLayoutRecord& r) {
            return r.type == optics::kTargetType;
        }));
    const char* why = out.first.size() + out.second.size() > size_t(kMaxTableParts)
                          ? "more parts than a table holds"
                      : targets > size_t(kMaxTableTargets) ? "more targets than a table holds"
                                                           : nullptr;
    if (why) {
        if (error)
            *error = why;
        // A layout over the limits is emptied, so a caller that ignores the result has nothing too
        // large to build.
        out = CLayout();
        return false;
    }
    return true;
}

// Replaces the table's contents with a saved image. Parsing goes into a local layout before Reset,
// so on failure the table on screen is untouched and false is returned.
bool RestoreTableImage(CTableWizard& table, const uint8_t* image, size_t size, std::string* error)
{
    CLayout layout;
    if (!ReadOpenableTable(image, size, layout, error))
        return false;
    table.Reset();
    table.BuildFromLayout(layout, 0, nullptr, 0);
    table.OnLayoutLoaded();
    table.ShowAllPlaced();
    return true;
}

// Returns true only when a new table was built. Choosing no file returns false without a message;
// a read error and a file that holds no table each get their own alert.
bool OpenTableFile(CTableWizard& table)
{
    CImportExport io(kLabFilesModule, kImportTypesId, nullptr, kImportMode, true);
    bool built = false;
    if (io.GetResult() != 0) {
        ErrorAlert(RscStatusFromErrno(io.GetResult()), kAlertTextList, kReadFailedText,
                   kAlertPlaceList, kOpenPlace);
    } else if (io.GetChosenType() != kNoChosenType) {
        const uint32_t length = io.GetLength();
        std::vector<uint8_t> image;
        // Bigger than any table: refused unread, like any other file that
        // holds none.
        int32_t err = 0;
        // An oversized file leaves `image` empty and `err` at 0, so it skips the read alert and
        // ends at TellNotATable, as a file of length 0 does.
        if (length <= kMaxSavedTableSize) {
            image.resize(length);
            err = io.Read(image.data(), length);
        }
        if (err != 0) {
            ErrorAlert(RscStatusFromErrno(err), kAlertTextList, kReadFailedText, kAlertPlaceList,
                       kOpenPlace);
        } else {
            FlushEvents(kAllEvents);
            built = !image.empty() && RestoreTableImage(table, image.data(), image.size());
            if (built) {
                // The folder is kept only after a table was really built from it.
                io.KeepFolder();
                UpdateScreen(0);
            } else {
                TellNotATable();
            }
        }
    }
    FlushEvents(kAllEvents);
    return built;
}

void TellNotATable()
{
    char text[260] = {};
    // If the string list, the entry or its text is missing, a built-in sentence stands in, so the
    // box is never blank. The full stop is added below for both.
    if (!ResourceExists(kResTypeIST, kAlertTextList) ||
        !GetIndexedString(text, sizeof text, kAlertTextList, kNotATableText) || !text[0])
        std::snprintf(text, sizeof text, "%s", "That file does not hold a light table");
    const std::string message = std::string(text) + ".";
    const char* title = g_CoreApp ? g_CoreApp->GetTitle() : "";
    platform::MessageBox(message, title ? title : "",
                         platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

// Writes the image to a chosen file. False means either that nothing was chosen or that the save
// failed; only the failure shows an alert.
bool SaveTableFile(const uint8_t* image, size_t size)
{
    bool written = false;
    {
        CImportExport io(kLabFilesModule, kImportTypesId, nullptr, kExportMode, true);
        int32_t result = io.GetResult() ? RscStatusFromErrno(io.GetResult()) : 0;
        const std::string path = io.GetPath();
        if (result == 0 && io.GetChosenType() != kNoChosenType) {
            // The write below opens the file by path, so the chooser lets go of it first; `path`
            // is already a copy of its own.
            io.Close();
            // What an interrupted save of this file left goes first.
            RemoveStaleSaveTemps(path);
            result = WriteWholeFile(path, image, size);
            written = result == kRscOk;
            if (written)
                io.KeepFolder();
        }
        if (result != 0)
            ErrorAlert(SaveStatus(result), kAlertTextList, kTableWriteFailedText, kAlertPlaceList,
                       kTableSavePlace, path);
    }
    // The inner block has ended, so `io` is destroyed before the waiting events are dropped.
    FlushEvents(kAllEvents);
    return written;
}

// Builds the picture from back to front: frame, surface, placed parts, sources. Parts still in
// their bin look are left out. Returns -1 if the frame has no size or no sprite can be made;
// otherwise the caller owns the sprite and must dispose of it.
int16_t RenderTableSnapshot(const CTableWizard& table, int16_t framePicture)
{
    int16_t w = 0, h = 0;
    GetSpriteSize(framePicture, &w, &h);
    if (w <= 0 || h <= 0)
        return -1;
    const int16_t snapshot = NewSprite(w, h, 0);
    if (snapshot < 0)
        return -1;
    CopySpriteRect(framePicture, CRect16(0, 0, w, h), snapshot, CPoint16(0, 0), 0, nullptr);
    if (table.GetSurfaceSprite() >= 0)
        CopySpriteRect(table.GetSurfaceSprite(), kSurfaceTableArea, snapshot, kSurfaceInFrame, 1,
                       nullptr);
    // Every copy is cut to the snapshot, so a part at the frame's edge is cut
    // there too.
    for (CObstacle* e : table.GetObjects())
        if (!e->IsInBinLook())
            CopyElement(snapshot, e, false);
    for (CObstacle* e : table.GetSources())
        if (!e->IsInBinLook())
            CopyElement(snapshot, e, true);
    return snapshot;
}

// Returns 0 both after a successful export and when no picture type was chosen, so 0 alone doesn't
// prove that a file was written.
int32_t ExportTablePicture(const CTableWizard& table)
{
    int32_t result = 0;
    {
        CImportExport io(kLabFilesModule, kExportTypesId, nullptr, kExportMode, true);
        const int16_t type = io.GetChosenType();
        const std::string path = io.GetPath();
        if (io.GetResult() != 0) {
            result = RscStatusFromErrno(io.GetResult());
        } else if (type == kExportBmpType || type == kExportPcxType) {
            io.Close();
            const int16_t snapshot = RenderTableSnapshot(table, kExportFramePicture);
            if (snapshot < 0) {
                result = kPictureWriteFailed;
            } else {
                result = type == kExportBmpType ? WriteBmpFile(snapshot, path)
                                                : WritePcxFile(snapshot, path);
                // Disposed of whether or not the writing succeeded, as the result is already in
                // hand.
                DisposeSprite(snapshot);
            }
            if (result == 0)
                io.KeepFolder();
        }
        if (result != 0)
            ErrorAlert(SaveStatus(result), kAlertTextList, kExportFailedText, kAlertPlaceList,
                       kExportPlace, path);
    }
    Delay(10);
    FlushEvents(kAllEvents);
    return result;
}

// Turns a screen point into a surface pixel and its colour into a probe picture. Off the surface,
// or on a pixel that is no beam colour, the default reading is returned.
ProbeReading ReadProbe(int16_t surfaceSprite, CPoint16 screenPoint)
{
    ProbeReading reading;
    SpritePixels surface(surfaceSprite);
    const CPoint16 at = screenPoint - kTableTopLeft + kTableToSurface;
    if (!surface.IsValid() || at.x < 0 || at.y < 0 || at.x >= surface.Width() ||
        at.y >= surface.Height())
        return reading;
    const int index = surface.At(at.x, at.y);
    // Only the beam colours read as light; anything else drawn there does not.
    if (index < kFirstBeamIndex || index > kLastBeamIndex)
        return reading;
    // Drops the shade and gives mask - 1: index 40 is (40 - 26) / 6 = 2, so mask 3, and the third
    // picture of the set.
    const int16_t colour = int16_t((index - kFirstBeamIndex) / 6);
    if (kLabProbeRect.Contains(screenPoint)) {
        reading.picture = int16_t(kProbeRightPictures + colour);
        reading.hotSpot = kProbeHotSpotRightHalf;
    } else {
        reading.picture = int16_t(kProbeLeftPictures + colour);
        reading.hotSpot = kProbeHotSpotLeftHalf;
    }
    return reading;
}

// Brings the probe in line with a reading and redraws only if its picture or place changed;
// returns whether it did. `probePicture` must hold the picture last set, since the comparison is
// made against it and not against the animation.
bool UpdateProbeAnim(CCorAnim* probeAnim, int16_t& probePicture, CPoint16& probeHotSpot,
                     const ProbeReading& reading, CPoint16 screenPoint)
{
    probeHotSpot = reading.hotSpot;
    // The hot spot stays on the point: at (200, 150) with a hot spot of (12, 30) the picture's
    // corner goes to (188, 120).
    const CPoint16 topLeft = screenPoint - reading.hotSpot;
    int16_t h = 0, v = 0;
    GetAnimLocation(probeAnim, &h, &v);
    bool changed = false;
    if (reading.picture != probePicture) {
        probePicture = reading.picture;
        AnimAddSetSprite(probeAnim, reading.picture);
        changed = true;
    }
    if (topLeft != CPoint16(h, v)) {
        AnimAddMoveTo(probeAnim, topLeft.x, topLeft.y);
        changed = true;
    }
    if (changed) {
        AnimBringToFront(probeAnim);
        UpdateScreen(0);
    }
    return changed;
}

// Example layouts must have consecutive ids, as the first gap ends the count: with the first,
// second and fourth present the result is 2.
int16_t CountExampleLayouts()
{
    int16_t n = 0;
    while (n < kMaxExampleLayouts &&
           ResourceExists(kResTypeLayout, int16_t(kFirstExampleLayout + n)))
        ++n;
    return n;
}

// Steps round the examples, with -1 meaning that none is shown yet. With a count of 3, forwards
// from 2 gives 0 and backwards from 0 gives 2. The count must be above zero, or the index returned
// names no example.
int16_t NextExampleIndex(int16_t index, int16_t count, bool backwards)
{
    if (index == -1)
        return backwards ? int16_t(count - 1) : int16_t(0);
    if (backwards)
        return index == 0 ? int16_t(count - 1) : int16_t(index - 1);
    return index == count - 1 ? int16_t(0) : int16_t(index + 1);
}

void ShowExampleLayout(CTableWizard& table, int16_t index)
{
    table.Reset();
    table.LoadLayoutResource(int16_t(kFirstExampleLayout + index), 0, nullptr, 0);
    table.ShowAllPlaced();
}

void PrintTableFrame(CTableWizard& table, bool beamsOnly)
{
    CCorAnim* frame = NewAnim(kPrintFramePos.x, kPrintFramePos.y,
                              beamsOnly ? kPrintBeamsOnlyFramePicture : kPrintFramePicture);
    // The order makes the stack: frame at the back, then the surface, then the parts. Raising the
    // frame last would cover the table.
    AnimBringToFront(frame);
    if (table.GetSurfaceAnim())
        AnimBringToFront(table.GetSurfaceAnim());
    table.BringAllToFront();
    UpdateScreen(5); // composed, not shown
    PrintScreenArea(kLabTableSpot, kLabPrintArea);
    // The frame exists only for the print, so it goes once the area has been printed.
    DisposeAnim(frame);
}

// Counts the parts that are neither targets, nor fixed, nor one of the four types listed. Sources
// are held in a separate list and don't count.
int16_t CountPlacedParts(const CTableWizard& table)
{
    int16_t n = 0;
    for (const CObstacle* e : table.GetObjects()) {
        const int32_t t = e->GetType();
        const bool uncounted = t == optics::kBlackBlockType || t == optics::kBlackCardType ||
                               t == optics::kGlassBlockType || t == optics::kLongMirrorType;
        if (!IsTarget(e) && !uncounted && e->GetMode() != kPartFixed)
            ++n;
    }
    return n;
}

// With several targets, the colour and the hits are those of the last one. With none, both keep
// the caller's values, so check the count before using them.
int16_t CountTargets(const CTableWizard& table, uint8_t& colour, int16_t& requiredHits)
{
    int16_t n = 0;
    for (CObstacle* e : table.GetObjects())
        if (IsTarget(e)) {
            ++n;
            colour = e->GetColour();
            requiredHits = e->GetRequiredHits();
        }
    return n;
}

// Blinks an outline round the first target only; without a target, `anim` and `picture` stay as
// they were.
void BlinkTargetMarker(const CTableWizard& table, CCorAnim*& anim, int16_t& picture)
{
    for (CObstacle* e : table.GetObjects()) {
        if (!IsTarget(e))
            continue;
        // The outline starts 4 pixels left of and above the target: one at (100, 80) gets its
        // marker at (96, 76).
        const CPoint16 at = e->GetTopLeft() - CPoint16(4, 4);
        picture = GrowMask(e->GetMainSpriteId(), kOutlineColour);
        PlaceBlinker(anim, at);
        e->PlaceSpriteAbove(anim);
        Blink(anim, picture, 3);
        return;
    }
}

// The blinking goes on after the return, so the new picture is handed back through `picture` and
// must outlast it.
void BlinkButton(const CCoreBtn& button, CCorAnim*& anim, int16_t& picture)
{
    CPoint16 at;
    picture = button.CreateImageSprite(kOutlineBrush, &at);
    PlaceBlinker(anim, at);
    Blink(anim, picture, 4);
}
