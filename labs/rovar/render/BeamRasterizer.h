#pragma once

// Thick, shaded, additive beam lines drawn straight into an 8-bit surface:
// the symmetric double-step line walk, a shade profile across the beam and
// colour masks that add where beams cross.

#include "engine/runtime/Geometry.h"

#include <cstdint>

// Palette indexes of the beams: 26 + 6 * (mask - 1) + shade, shades 0 to 5.
inline constexpr int kBeamFirstIndex = 26;
inline constexpr int kBeamShades = 6;
inline constexpr int kBeamLastIndex = kBeamFirstIndex + 7 * kBeamShades - 1; // 67
inline constexpr int kMaxSpan = 15;

// An 8-bit surface in memory: rows top to bottom, `pitch` bytes apart.
// Pixels outside width x height are never written.
struct BeamSurface
{
    uint8_t* bits = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
};

using BeamShadeFn = void (*)(int16_t major, int16_t minor, int16_t ax, int16_t ay, int16_t A,
                             int16_t B, int32_t C, int32_t D, int16_t count, int16_t out[],
                             int16_t steep);
using BeamWidthFn = int16_t (*)(int16_t lineType, float m);
// minorStep, majorStep, the span's first pixel (x, y), count, colour table,
// major, minor, L2, L, rectangle, steep.
using SideSpanFn = void (*)(const BeamSurface& surface, int minorStep, int majorStep, int x, int y,
                            int16_t count, const int16_t table[], int16_t major, int16_t minor,
                            int16_t l2, int16_t l, const CRect16* rect, int16_t steep);

int16_t BeamWidthForSlope(int16_t lineType, float m);
void BeamShadeProfile(int16_t major, int16_t minor, int16_t ax, int16_t ay, int16_t A, int16_t B,
                      int32_t C, int32_t D, int16_t count, int16_t out[], int16_t steep);
// Writes one span across the beam: empty pixels take the colour at its
// shade, beam pixels add the colour's mask and go to shade 0.
void MixBeamSpan(const BeamSurface& surface, int x, int y, int dx, int dy, int16_t count,
                 const int16_t shades[], int16_t colourBase);
void FillSquareSpan(const BeamSurface& surface, int minorStep, int majorStep, int x, int y,
                    int16_t count, const int16_t table[], int16_t major, int16_t minor, int16_t l2,
                    int16_t l, const CRect16* rect, int16_t steep);
void FillEdgeTable(int16_t w, int16_t table[], int16_t colour);
void FillBandTable(int16_t w, int16_t table[]);
int16_t AbsDiffSign(int16_t a, int16_t b, int16_t* sign);
void SwapShorts(int16_t* a, int16_t* b);

// One beam from `from` to `to` (screen points) on a surface whose top-left
// pixel lies at `surfaceOrigin` on the screen; colourIndex is the mask - 1.
void DrawBeam(BeamShadeFn profile, BeamWidthFn width, CPoint16 surfaceOrigin, CPoint16 from,
              CPoint16 to, const BeamSurface& surface, int colourIndex, int16_t* usedWidth);
// The same on an engine sprite, whose bits are held for the call.
void DrawBeam(BeamShadeFn profile, BeamWidthFn width, CPoint16 surfaceOrigin, CPoint16 from,
              CPoint16 to, int16_t sprite, int colourIndex, int16_t* usedWidth);

void DrawSideBeam(SideSpanFn span, CPoint16 from, CPoint16 to, CPoint16 surfaceOrigin,
                  const BeamSurface& surface, int16_t colour, int16_t width, int16_t lineType,
                  const CRect16* rect);

// The sprite's pixels as a surface; bits null when the sprite does not exist.
BeamSurface LockBeamSurface(int16_t sprite);
void ReleaseBeamSurface(int16_t sprite);
