/*
 * Builds sounds from text recipes and checks ready-made wave files. A recipe is worked through
 * line by line, each segment appending its samples to one floating-point mix; generated segments
 * are shaped by their options and a fade envelope, while speech arrives finished from SpeakText.
 * Only at the end is the mix clamped and reduced to 8-bit samples, which MakeWaveImage can then
 * wrap in a wave header. LoadWaveFile is a separate route that validates a file and does no
 * conversion.
 */
#include "tools/resbuild/Sound.h"

#include "platform/audio_wave.h"
#include "platform/byteorder.h"
#include "platform/files.h"
#include "tools/resbuild/Error.h"
#include "tools/resbuild/Speech.h"
#include "tools/resbuild/Text.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace resbuild {

namespace {

// A sound item shorter than this cannot be told from a compressed one by the
// program, which reads the first 100 bytes of every sound.
constexpr size_t kMinimumItemSize = 100;
// Limits a single segment, and its attack and release; a recipe of several segments may last
// longer.
constexpr int kMaxMilliseconds = 60000;

// Options of one segment, with the values used when a line gives none. A negative toHz means no
// sweep, and a smooth of 0 leaves noise unfiltered.
struct Shape
{
    std::string wave = "sine";
    double volume = 0.5;
    double attackMs = 2;
    double releaseMs = 10;
    double toHz = -1;
    double smooth = 0;
};

// Accepts a word only if the whole of it is a number within lo to hi, both included.
double ParseReal(const std::string& word, double lo, double hi, const std::string& file, int line,
                 const char* what)
{
    size_t used = 0;
    double v = 0;
    try {
        v = std::stod(word, &used);
    } catch (...) {
        used = 0;
    }
    // std::stod stops at the first character it cannot use, so "440x" gives used 3 against a size
    // of 4. An empty word needs its own test, because there used and size are both 0.
    if (used != word.size() || word.empty())
        throw BuildError(file, line, std::string(what) + ": '" + word + "' is not a number");
    // Written as a negation so that "nan", which std::stod accepts, fails as well.
    if (!(v >= lo && v <= hi))
        throw BuildError(file, line, std::string(what) + ": " + word + " is out of range");
    return v;
}

// Reads key=value words starting at index from. When a key is repeated, the last value wins.
Shape ParseOptions(const TextLine& line, size_t from, const std::string& file)
{
    Shape s;
    for (size_t i = from; i < line.words.size(); ++i) {
        const std::string& w = line.words[i];
        size_t eq = w.find('=');
        if (eq == std::string::npos)
            throw BuildError(file, line.number, "unexpected '" + w + "'");
        std::string key = w.substr(0, eq), value = w.substr(eq + 1);
        if (key == "wave") {
            if (value != "sine" && value != "square" && value != "triangle" && value != "saw")
                throw BuildError(file, line.number, "unknown wave '" + value + "'");
            s.wave = value;
        } else if (key == "vol") {
            s.volume = ParseReal(value, 0, 1, file, line.number, "vol");
        } else if (key == "attack") {
            s.attackMs = ParseReal(value, 0, kMaxMilliseconds, file, line.number, "attack");
        } else if (key == "release") {
            s.releaseMs = ParseReal(value, 0, kMaxMilliseconds, file, line.number, "release");
        } else if (key == "to") {
            s.toHz = ParseReal(value, 1, 11000, file, line.number, "to");
        } else if (key == "smooth") {
            s.smooth = ParseReal(value, 0, 0.99, file, line.number, "smooth");
        } else {
            throw BuildError(file, line.number, "unknown option '" + key + "'");
        }
    }
    return s;
}

// Gain from 0 to 1 for sample i, which must be below count. Where attack and release overlap in a
// short segment, the smaller gain applies: with the default 2 ms and 10 ms, a point 1 ms in and 3
// ms from the end gets min(0.5, 0.3) = 0.3.
double Envelope(size_t i, size_t count, const Shape& s)
{
    double t = static_cast<double>(i) / kSampleRate * 1000.0;
    double left = static_cast<double>(count - i) / kSampleRate * 1000.0;
    double e = 1.0;
    if (s.attackMs > 0 && t < s.attackMs)
        e = t / s.attackMs;
    if (s.releaseMs > 0 && left < s.releaseMs)
        e = std::min(e, left / s.releaseMs);
    return e;
}

// Phase counts whole cycles, so only its fraction matters. The triangle runs from -1 at 0 through
// 0 at 0.25 to 1 at 0.5 and back. Names other than the three tested give a sine; ParseOptions has
// already refused unknown ones.
double Wave(const std::string& wave, double phase)
{
    double f = phase - std::floor(phase);
    if (wave == "square")
        return f < 0.5 ? 1.0 : -1.0;
    if (wave == "triangle")
        return f < 0.5 ? 4 * f - 1 : 3 - 4 * f;
    if (wave == "saw")
        return 2 * f - 1;
    return std::sin(2 * std::numbers::pi * f);
}

// The words after "say" as written, commas and all: they shape the speech.
std::string SpokenText(std::string_view text, int number)
{
    // Line numbers start at 1, so number - 1 line ends are skipped. On a last line without a line
    // end, find returns npos and substr stops at the end of the text.
    size_t pos = 0;
    for (int n = 1; n < number; ++n)
        pos = text.find('\n', pos) + 1;
    std::string_view line = StripComment(text.substr(pos, text.find('\n', pos) - pos));
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    // The caller has checked that the first word is "say", so the first match is that word and not
    // one within the spoken text.
    size_t start = line.find("say") + 3;
    while (start < line.size() && blank(line[start]))
        ++start;
    size_t end = line.size();
    while (end > start && blank(line[end - 1]))
        --end;
    return std::string(line.substr(start, end - start));
}

} // namespace

// Segments are appended in line order. Noise state carries on from one noise segment to the next,
// so two equal lines give different noise.
std::vector<uint8_t> SynthesiseRecipe(const std::string& text, const std::string& file)
{
    std::vector<double> mix;
    uint32_t noiseState = 0x1234567u; // fixed seed: the same recipe builds the same bytes
    for (const TextLine& line : SplitLines(text)) {
        const auto& w = line.words;
        const std::string& kind = w[0];
        std::vector<double> freqs;
        size_t optionsFrom = 0;
        double ms = 0;
        if (kind == "say") {
            // The text is taken from the raw line, since the split words have lost the original
            // spacing. Speech takes no options and is already levelled, so it skips the envelope.
            std::vector<double> speech =
                SpeakText(SpokenText(text, line.number), file, line.number);
            mix.insert(mix.end(), speech.begin(), speech.end());
            continue;
        }
        if (kind == "tone" || kind == "chord") {
            if (w.size() < 3)
                throw BuildError(file, line.number, "expected: " + kind + " <hz> <ms> [options]");
            std::string list = w[1];
            size_t start = 0;
            // Splits "440+550" at each plus sign. A trailing plus leaves an empty piece, which
            // ParseReal refuses.
            while (true) {
                size_t plus = list.find('+', start);
                freqs.push_back(ParseReal(list.substr(start, plus - start), 1, 11000, file,
                                          line.number, "frequency"));
                if (plus == std::string::npos)
                    break;
                start = plus + 1;
            }
            if (kind == "tone" && freqs.size() != 1)
                throw BuildError(file, line.number, "a tone has one frequency; use chord");
            ms = ParseReal(w[2], 1, kMaxMilliseconds, file, line.number, "duration");
            optionsFrom = 3;
        } else if (kind == "noise" || kind == "rest") {
            if (w.size() < 2)
                throw BuildError(file, line.number, "expected: " + kind + " <ms>");
            ms = ParseReal(w[1], 1, kMaxMilliseconds, file, line.number, "duration");
            optionsFrom = 2;
            if (kind == "rest" && w.size() > 2)
                throw BuildError(file, line.number, "a rest takes no options");
        } else {
            throw BuildError(file, line.number, "unknown segment '" + kind + "'");
        }
        Shape s = ParseOptions(line, optionsFrom, file);
        // The fraction is dropped: 1 ms is 22.05 samples and gives 22.
        size_t count = static_cast<size_t>(ms * kSampleRate / 1000.0);
        size_t base = mix.size();
        // The new samples start at zero, so a rest is complete here and the notes of a chord can
        // be added on top.
        mix.resize(base + count, 0.0);
        if (kind == "rest")
            continue;
        if (kind == "noise") {
            double last = 0;
            for (size_t i = 0; i < count; ++i) {
                // Unsigned arithmetic wraps at 32 bits, as this generator needs. The upper 24 bits
                // are then scaled to the range from -1 up to but not including 1.
                noiseState = noiseState * 1664525u + 1013904223u;
                double v = static_cast<double>(noiseState >> 8) / (1u << 24) * 2 - 1;
                // A simple low-pass filter: with smooth 0.9, each sample moves a tenth of the way
                // to the new random value. Volume and envelope are applied afterwards, so they do
                // not feed back into it.
                last = last * s.smooth + v * (1 - s.smooth);
                mix[base + i] = last * s.volume * Envelope(i, count, s);
            }
            continue;
        }
        for (size_t k = 0; k < freqs.size(); ++k) {
            double phase = 0;
            // A chord sweeps as a whole: every note keeps its ratio to the first.
            double to = s.toHz > 0 ? s.toHz * freqs[k] / freqs[0] : freqs[k];
            for (size_t i = 0; i < count; ++i) {
                double t = count > 1 ? static_cast<double>(i) / (count - 1) : 0;
                // The sweep is even in pitch, not in hertz: from 220 to 880 Hz the midpoint is
                // 440. Without a sweep the ratio is 1 and the frequency stays constant.
                double hz = freqs[k] * std::pow(to / freqs[k], t);
                // Adding up the phase sample by sample keeps the wave continuous while the
                // frequency changes. Dividing by the number of notes below keeps a chord within
                // the volume of a single tone.
                phase += hz / kSampleRate;
                mix[base + i] +=
                    Wave(s.wave, phase) * s.volume * Envelope(i, count, s) / freqs.size();
            }
        }
    }
    if (mix.empty())
        throw BuildError(file, 0, "the recipe makes no sound");
    std::vector<uint8_t> samples(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        double v = std::clamp(mix[i], -1.0, 1.0);
        // Silence maps to 128, 1.0 to 255 and -1.0 to 1, so the byte 0 does not occur.
        samples[i] = static_cast<uint8_t>(std::lround(128 + v * 127));
    }
    return samples;
}

// Samples below the minimum item size are filled up with silence, and the header counts the filled
// length.
std::vector<uint8_t> MakeWaveImage(const std::vector<uint8_t>& samples)
{
    platform::ByteWriter w;
    size_t padded = std::max(samples.size(), kMinimumItemSize);
    w.PutBytes("RIFF", 4);
    // 36 is the header length after this field: 4 for the form type, 24 for the format chunk and 8
    // for the data chunk's header. With 101 samples the value is 36 + 101 + 1 = 138.
    w.PutU32LE(static_cast<uint32_t>(36 + padded + (padded & 1)));
    w.PutBytes("WAVE", 4);
    w.PutBytes("fmt ", 4);
    w.PutU32LE(16);
    w.PutU16LE(platform::kWaveFormatPcm);
    w.PutU16LE(1);
    w.PutU32LE(kSampleRate);
    // Bytes per second equal the sample rate, because one mono 8-bit sample is one byte.
    w.PutU32LE(kSampleRate);
    w.PutU16LE(1);
    w.PutU16LE(8);
    w.PutBytes("data", 4);
    w.PutU32LE(static_cast<uint32_t>(padded));
    w.PutBytes(samples.data(), samples.size());
    for (size_t i = samples.size(); i < padded; ++i)
        w.PutU8(128); // silence
    // RIFF chunks are padded to an even length. The extra byte counts in the RIFF size but not in
    // the data size.
    if (padded & 1)
        w.PutU8(128);
    return w.Take();
}

std::vector<uint8_t> LoadWaveFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(path, bytes))
        throw BuildError(path, 0, "cannot read the file");
    platform::WaveInfo info;
    if (!platform::ParseWaveImage(bytes.data(), bytes.size(), info))
        throw BuildError(path, 0, "not a wave file");
    if (!platform::IsPlayableWave(info))
        throw BuildError(path, 0,
                         "the program plays only PCM (8 or 16 bits) and IMA ADPCM wave files");
    // The file is returned as it stands, so a short one is refused here, not padded as in
    // MakeWaveImage.
    if (bytes.size() < kMinimumItemSize)
        throw BuildError(path, 0, "wave file too short to be told apart from other sounds");
    return bytes;
}

} // namespace resbuild
