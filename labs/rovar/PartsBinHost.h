#pragma once

// What the parts bin needs of the table screen beside it, given to the bin
// when it is made, so that the bin includes neither the screen nor the lab
// module: the queue its lamps and mixers send their rays to, the few table
// controls that concern the bin, and the lab's busy bracket, pointer shape
// and bubble help as the table screen reaches them.

#include <cstdint>

class CCoreBtn;
class IRayQueue;

class IPartsBinHost
{
public:
    virtual ~IPartsBinHost() = default;

    virtual IRayQueue& GetRayQueue() = 0;
    // Brings the table's buttons that overlap the bin, and the pointer's
    // layer, back above it.
    virtual void RaiseTableOverBin() = 0;
    virtual int32_t GetTableToolMode() = 0;
    // A part taken out while the beam is on takes the table's rays away.
    virtual void ClearRaysIfBeamOn() = 0;
    // The demonstration stops at its next step.
    virtual void RequestTourStop() = 0;

    virtual void BeginBusy() = 0;
    virtual void EndBusy() = 0;
    // The shape the lab holds the pointer to have; setting it also shows it.
    virtual int16_t GetPointerShape() = 0;
    virtual void SetPointerShape(int16_t shape) = 0;
    // Nothing while bubble help is not available.
    virtual void AddBubbleHelp(CCoreBtn& button) = 0;
};
