/*
 * Two idlers that work on a target animation they do not own. One switches it between shown and
 * hidden, with an interval of its own for each state. The other moves the target's effect
 * rectangle by a fixed step on each Idle call and then sets the final state. The target must
 * outlive the scheduled idler, because Idle uses it unchecked.
 */
#include "framework/AnimIdlers.h"

#include "engine/runtime/CoreApi.h"
#include "framework/EAnimation.h"

MBlinker::MBlinker(EDirector* owner, EAnimation* target) : EIdler(owner, false), m_pTarget(target)
{
}

MBlinker::~MBlinker()
{
    if (IsScheduled())
        Unschedule();
}

int16_t MBlinker::Idle()
{
    if (m_pTarget->IsVisible()) {
        // The interval set here is how long the new state lasts, so hiding is followed by the off
        // time and showing by the on time.
        m_pTarget->Hide(kEffectPlain);
        SetInterval(static_cast<uint32_t>(m_nOffTime));
    } else {
        m_pTarget->Show(kEffectPlain);
        SetInterval(static_cast<uint32_t>(m_nOnTime));
    }
    return 0;
}

void MBlinker::Stop()
{
    // A blinker that is not running leaves the target alone, so an animation hidden for another
    // reason is not shown by this call.
    if (!IsScheduled())
        return;
    Unschedule();
    m_pTarget->Show(kEffectPlain);
}

void MBlinker::SetTimes(int16_t onTicks, int16_t offTicks)
{
    m_nOnTime = onTicks;
    m_nOffTime = offTicks;
}

MIrisOpenClose::MIrisOpenClose(EDirector* owner, EAnimation* target)
    : EIdler(owner, false), m_pTarget(target)
{
}

MIrisOpenClose::~MIrisOpenClose()
{
    if (IsScheduled())
        Unschedule();
}

void MIrisOpenClose::Start(const CRect16& from, const CRect16& to, int16_t steps, uint32_t interval)
{
    // A run in progress is ended before its step values are overwritten. Start does not set
    // m_Final; Open and Close store it beforehand.
    Stop();
    // Keeps the divisions below from dividing by zero.
    if (steps < 1)
        steps = 1;
    m_nSteps = steps;
    m_Target = to;
    // Whole-number division drops the remainder: an edge going from 0 to 100 in 3 steps moves 33
    // at a time and gets to 99. The last Idle call sets the exact rectangle.
    m_Step = CRect16(static_cast<int16_t>((to.left - from.left) / steps),
                     static_cast<int16_t>((to.top - from.top) / steps),
                     static_cast<int16_t>((to.right - from.right) / steps),
                     static_cast<int16_t>((to.bottom - from.bottom) / steps));
    m_nStepsDone = 0;
    EIdler::Start(interval, TickCount());
}

namespace {

CRect16 CentreOf(const CRect16& r)
{
    const int16_t x = static_cast<int16_t>(r.left + (r.right - r.left) / 2);
    const int16_t y = static_cast<int16_t>(r.top + (r.bottom - r.top) / 2);
    // The result has no width or height; edges 10 and 21 give 15 for both.
    return CRect16(x, y, x, y);
}

} // namespace

void MIrisOpenClose::Close(int16_t steps, uint32_t interval)
{
    const CRect16 from = m_pTarget->GetPictureRect();
    if (from.IsEmpty())
        return;
    // Keeps the rectangle from before the closing, so that it can be put back at the end for the
    // next showing.
    m_Final = from;
    Start(from, CentreOf(from), steps, interval);
}

void MIrisOpenClose::Open(int16_t steps, uint32_t interval)
{
    const CRect16 whole = m_pTarget->GetWholePictureRect();
    if (whole.IsEmpty())
        return;
    // Must be read before the effect rectangle shrinks to the centre. Showing comes after the
    // shrinking, so the whole picture does not appear first.
    m_Final = m_pTarget->GetPictureRect();
    const CRect16 centre = CentreOf(whole);
    m_pTarget->SetEffectRect(centre, 1);
    m_pTarget->Show(kEffectPlain);
    Start(centre, whole, steps, interval);
}

int16_t MIrisOpenClose::Idle()
{
    // Each step starts from the rectangle the target reports now. Four steps take five calls, the
    // fifth one finishing the run and returning 1.
    if (m_nStepsDone < m_nSteps) {
        const CRect16 r = m_pTarget->GetPictureRect();
        m_pTarget->SetEffectRect(CRect16(static_cast<int16_t>(r.left + m_Step.left),
                                         static_cast<int16_t>(r.top + m_Step.top),
                                         static_cast<int16_t>(r.right + m_Step.right),
                                         static_cast<int16_t>(r.bottom + m_Step.bottom)),
                                 1);
        ++m_nStepsDone;
        return 0;
    }
    const CRect16 whole = m_pTarget->GetWholePictureRect();
    // A final rectangle equal to the whole picture is replaced by the screen rectangle, so no crop
    // to the picture's present place is left behind.
    m_pTarget->SetEffectRect(m_Final == whole ? kScreenRect : m_Final, 1);
    if (m_Target.IsEmpty())
        m_pTarget->Hide(kEffectPlain);
    return 1;
}
