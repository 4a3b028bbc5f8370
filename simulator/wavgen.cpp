// Writes the simulator's two sounds as 16-bit mono PCM WAV files:
// Sound10.wav, a two-tone door bell, and Sound7.wav, a short crash.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// Writes the low byte first, as WAV requires: 22050 (0x5622) in four bytes becomes 22 56 00 00.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

bool WriteWav(const std::string& path, const std::vector<double>& samples)
{
    std::vector<uint8_t> data;
    uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    data.insert(data.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: of the 44 header bytes, 36 are counted.
    PutLe(data, 36 + dataSize, 4);
    data.insert(data.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(data, 16, 4);
    PutLe(data, 1, 2); // PCM
    PutLe(data, 1, 2); // mono
    PutLe(data, kRate, 4);
    PutLe(data, kRate * 2, 4);
    PutLe(data, 2, 2);
    PutLe(data, 16, 2);
    data.insert(data.end(), {'d', 'a', 't', 'a'});
    PutLe(data, dataSize, 4);
    for (double s : samples) {
        double clamped = s > 1.0 ? 1.0 : (s < -1.0 ? -1.0 : s);
        // Full scale is 30000, a little below the 16-bit limit. Going through int16_t keeps the
        // two's complement bits: -1.0 becomes -30000, stored as D0 8A.
        PutLe(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clamped * 30000))), 2);
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    // fclose comes first so the file is closed even after a short write; it can also fail itself
    // while flushing.
    return std::fclose(file) == 0 && ok;
}

// A struck bell: a few inharmonic partials dying away.
void Bell(std::vector<double>& out, double start, double freq, double length)
{
    size_t from = static_cast<size_t>(start * kRate);
    size_t count = static_cast<size_t>(length * kRate);
    // Grows the buffer but doesn't shrink it, and samples are added below, so overlapping notes
    // mix.
    if (out.size() < from + count)
        out.resize(from + count, 0.0);
    for (size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / kRate;
        // Ramps of 5 ms in and 50 ms out keep the note from clicking at its ends.
        double attack = t < 0.005 ? t / 0.005 : 1.0;
        double release = t > length - 0.05 ? (length - t) / 0.05 : 1.0;
        double v = std::sin(2 * kPi * freq * t) * std::exp(-3.0 * t) +
                   0.4 * std::sin(2 * kPi * freq * 2.76 * t) * std::exp(-6.0 * t) +
                   0.2 * std::sin(2 * kPi * freq * 5.4 * t) * std::exp(-10.0 * t);
        out[from + i] += 0.45 * attack * release * v;
    }
}

std::vector<double> DoorBell()
{
    std::vector<double> out;
    Bell(out, 0.0, 659.25, 0.6);  // ding
    // Starts while the first note still has 0.25 s to ring.
    Bell(out, 0.35, 523.25, 0.7); // dong
    return out;
}

// A thump and a burst of noise falling in pitch and fading.
std::vector<double> Crash()
{
    // The fixed seed gives the same noise on every run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    size_t count = static_cast<size_t>(0.6 * kRate);
    std::vector<double> out(count);
    double low = 0.0;
    for (size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / kRate;
        // The share of the way low moves towards each new noise value. It falls from 0.55 towards
        // 0.05, so the noise grows duller.
        double cutoff = 0.05 + 0.5 * std::exp(-4.0 * t);
        low += cutoff * (noise(random) - low);
        // Because t is also in the factor, the heard pitch is 90 - 80t: from 90 Hz down to 42 Hz
        // at 0.6 s.
        double thump = std::sin(2 * kPi * (90.0 - 40.0 * t) * t) * std::exp(-8.0 * t);
        double release = t > 0.55 ? (0.6 - t) / 0.05 : 1.0;
        out[i] = (0.8 * low + 0.7 * thump) * std::exp(-4.5 * t) * release;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    // The folder must already exist, as fopen doesn't create it. If the first file fails, the
    // second isn't tried.
    if (!WriteWav(folder + "/Sound10.wav", DoorBell()) ||
        !WriteWav(folder + "/Sound7.wav", Crash())) {
        std::fprintf(stderr, "could not write the sounds into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
