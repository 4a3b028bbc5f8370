#include "core/sim_text.h"

namespace nidora {

std::string SignedNumber(long value)
{
    std::string text = std::to_string(value);
    return value < 0 ? text : " " + text;
}

namespace {

// Ticks of 10 ms as seconds with up to two decimals and no trailing zeros,
// done in integers so 1.1 never turns into 1.0999.
std::string Seconds(int delay)
{
    int whole = delay / 100;
    int cents = delay % 100;
    std::string text = std::to_string(whole);
    if (cents == 0)
        return text;
    if (cents % 10 == 0)
        return text + "." + std::to_string(cents / 10);
    return text + (cents < 10 ? ".0" : ".") + std::to_string(cents);
}

} // namespace

std::string FormatCommand(int channel, int state, int delay)
{
    std::string text = "Ch." + SignedNumber(channel);
    text += state == -1 ? "   ON " : "   OFF";
    text += "  ";
    if (delay < 100)
        text += SignedNumber(static_cast<long>(delay) * 10) + " ms";
    else
        text += " " + Seconds(delay) + " s";
    return text;
}

std::string FormatListLine(int row, int channel, int state, int delay)
{
    return SignedNumber(row) + ". " + FormatCommand(channel, state, delay);
}

std::string SoundFileName(int number)
{
    return "Sound" + std::to_string(number) + ".wav";
}

} // namespace nidora
