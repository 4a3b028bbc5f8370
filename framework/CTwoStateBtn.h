#pragma once

// A sprite button that stays down when clicked and comes up at the next
// click; `pressed` means down.

#include "framework/CCoreBtn.h"

class CTwoStateBtn : public CCoreBtn
{
public:
    CTwoStateBtn() = default;
    ~CTwoStateBtn() override = default;

    // 1 when the click changed the button (down from up, or up from down).
    int16_t Track() override;
};
