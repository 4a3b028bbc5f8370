#pragma once

// The two idlers every framework animation carries: one that blinks it and
// one that opens or closes its visible rectangle from or to its centre.
// They are members of the animation, which stops them before it goes.

#include "engine/runtime/Geometry.h"
#include "framework/EIdler.h"

class EAnimation;

class MBlinker : public EIdler
{
public:
    MBlinker(EDirector* owner, EAnimation* target);
    ~MBlinker() override;

    int16_t Idle() override;
    // Unschedules and leaves the target shown.
    void Stop() override;
    // Ticks shown and hidden; Start then runs the blinking.
    void SetTimes(int16_t onTicks, int16_t offTicks);

private:
    EAnimation* m_pTarget;
    int16_t m_nOffTime = 0;
    int16_t m_nOnTime = 0;
};

class MIrisOpenClose : public EIdler
{
public:
    MIrisOpenClose(EDirector* owner, EAnimation* target);
    ~MIrisOpenClose() override;

    int16_t Idle() override;
    void Start(const CRect16& from, const CRect16& to, int16_t steps, uint32_t interval);
    void Open(int16_t steps, uint32_t interval);
    void Close(int16_t steps, uint32_t interval);

private:
    EAnimation* m_pTarget;
    CRect16 m_Target;
    CRect16 m_Step;
    CRect16 m_Final;
    int16_t m_nSteps = 0;
    int16_t m_nStepsDone = 0;
};
