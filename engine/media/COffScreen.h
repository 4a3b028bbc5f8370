#pragma once

#include "engine/media/CDibG.h"

class CSprite;

// The engine's page: a surface with the copies that put sprites on it. Every
// form clips the sprite to the page, and the clip forms to the clip
// rectangle (page coordinates, right and bottom exclusive) as well. With
// the hot-spot flag the sprite's hot spot lands on the point, else its top
// left pixel. A remap table (256 bytes) replaces every written pixel; index 0
// of a transparent sprite stays unwritten whatever the table says.
class COffScreen : public CDibG
{
public:
    COffScreen() = default;
    ~COffScreen() override = default;

    void BltSprite(CSprite& sprite, DibPoint dest, bool useHotSpot);
    void BltSprite(CSprite& sprite, DibPoint dest, const DibRect& clip, bool useHotSpot);
    void BltSprite(CSprite& sprite, DibPoint dest, const uint8_t* remap, bool useHotSpot);
    void BltSprite(CSprite& sprite, DibPoint dest, const DibRect& clip, const uint8_t* remap,
                   bool useHotSpot);

private:
    void Blt(CSprite& sprite, DibPoint dest, const DibRect* clip, const uint8_t* remap,
             bool useHotSpot);
};
