/*
 * Turns a line of text into speech samples by running an external speech program. SpeakText writes
 * the text into a private temporary folder, RunSpeechProgram starts the program there and waits
 * for it, and ReadSpeechWave checks the resulting wave and converts it to the output rate.
 * SpeakText then trims the silence at both ends and evens out the loudness. Failures along the way
 * become a BuildError carrying the recipe's file and line.
 */
#include "tools/resbuild/Speech.h"

#include "platform/audio_wave.h"
#include "platform/byteorder.h"
#include "platform/files.h"
#include "tools/resbuild/Error.h"
#include "tools/resbuild/Sound.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program. It is passed on so that the child gets the same
// environment.
extern char** environ;

namespace resbuild {

namespace {

// A voice and pace that children of eight to twelve follow easily: about 140
// words a minute as the words of our lines are spoken. The program's own
// speed counts differently (its 140 speaks our lines at 165 to 210), so the
// pace asked for is lower. Pitch and loudness are the program's defaults,
// written out so that no configuration changes them.
const char* const kVoiceArguments[] = {"-v", "en-us", "-s", "110", "-p", "50", "-a", "100"};

// Checked against the wave's own sample rate, before the sample buffers are allocated.
constexpr int kMaxSpeechSeconds = 60;
// Below this level the program's output is silence before and after the words.
constexpr double kSilenceLevel = 0.005;
// Every clip is brought to the same peak, loud enough for 8-bit samples.
constexpr double kPeakLevel = 0.9;

// A folder of our own for the text and the wave, removed with the object.
class PrivateTempDir
{
public:
    // The file and line serve only to place an error in the recipe.
    PrivateTempDir(const std::string& file, int line)
    {
        std::error_code ec;
        std::string pattern =
            (std::filesystem::temp_directory_path(ec) / "resbuild-say-XXXXXX").string();
        // Without a usable temporary directory setting, the folder goes under /tmp.
        if (ec)
            pattern = "/tmp/resbuild-say-XXXXXX";
        // mkdtemp replaces the six X characters in place, so it needs a writable copy with a
        // terminating null.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data()))
            throw BuildError(
                file, line, std::string("cannot make a temporary folder: ") + std::strerror(errno));
        m_path = name.data();
    }
    ~PrivateTempDir()
    {
        // The error_code form is used because remove_all would otherwise throw on failure, and a
        // destructor must not.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;

    std::string operator/(const char* name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Returns an empty string when the file is missing or empty, which RunSpeechProgram takes as no
// reason given.
std::string FirstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Runs the speech program on a text file, writing a wave file; no shell is
// involved, and its output goes to a file we read back for the error message.
void RunSpeechProgram(const PrivateTempDir& dir, const std::string& file, int line)
{
    const std::string textPath = dir / "text.txt";
    const std::string wavePath = dir / "speech.wav";
    const std::string errorPath = dir / "errors.txt";
    std::vector<std::string> argv = {kSpeechProgram};
    argv.insert(argv.end(), std::begin(kVoiceArguments), std::end(kVoiceArguments));
    argv.insert(argv.end(), {"-b", "1", "-f", textPath, "-w", wavePath});
    // These pointers refer into the strings of argv, so argv must not be changed or destroyed
    // before the spawn. The list has to end with a null pointer.
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);

    // The child reads nothing, its normal output is discarded and its error output goes to
    // errors.txt.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns the error code directly, so rc is tested here and not
    // errno.
    int rc = ::posix_spawnp(&pid, kSpeechProgram, &actions, nullptr, args.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (rc == ENOENT)
        throw BuildError(file, line,
                         std::string(kSpeechProgram) + " is not installed: spoken clips need " +
                             "the Debian package " + kSpeechPackage +
                             " (scripts/packages.txt lists it)");
    if (rc != 0)
        throw BuildError(file, line,
                         std::string("cannot run ") + kSpeechProgram + ": " + std::strerror(rc));
    int status = 0;
    pid_t r;
    // A signal can interrupt the wait, which is then repeated; giving up would leave the child
    // unreaped and its wave perhaps unfinished.
    do
        r = ::waitpid(pid, &status, 0);
    while (r < 0 && errno == EINTR);
    // A child ended by a signal also counts as failed. The exit status has a meaning only once
    // WIFEXITED holds, so the order of the tests matters.
    if (r != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string why = FirstLine(errorPath);
        throw BuildError(file, line,
                         std::string(kSpeechProgram) + " failed" +
                             (why.empty() ? std::string() : ": " + why));
    }
}

} // namespace

// Returns levels from -1 to just under 1 at kSampleRate. The format is checked in full before a
// sample is read, as the decoding below handles only mono PCM of 8 or 16 bits.
std::vector<double> ReadSpeechWave(const std::vector<uint8_t>& image, const std::string& file,
                                   int line)
{
    // Only builds the exception; the throw stays at the call, where the reader sees that control
    // leaves.
    auto refuse = [&](const std::string& why) {
        return BuildError(file, line, std::string(kSpeechProgram) + " wrote " + why);
    };
    platform::WaveInfo info;
    if (!platform::ParseWaveImage(image.data(), image.size(), info))
        throw refuse("no wave file");
    if (info.formatTag != platform::kWaveFormatPcm)
        throw refuse("a wave file that is not PCM");
    if (info.channels != 1)
        throw refuse("a wave file that is not mono");
    if (info.bits != 8 && info.bits != 16)
        throw refuse("a wave file of " + std::to_string(info.bits) + "-bit samples");
    if (info.rate < 8000 || info.rate > 96000)
        throw refuse("a wave file at " + std::to_string(info.rate) + " Hz");
    const size_t bytesPerSample = info.bits / 8;
    if (info.blockAlign != bytesPerSample)
        throw refuse("a wave file with an odd block size");
    // In a wave file the four bytes before the data hold the chunk's stated size. A value above
    // info.dataSize means the data ends early, as after an interrupted write.
    uint32_t claimed = platform::LoadU32LE(&image[info.dataOffset - 4]);
    if (claimed > info.dataSize)
        throw refuse("a wave file that is cut short");
    const size_t count = info.dataSize / bytesPerSample;
    if (count == 0)
        throw refuse("a wave file without samples");
    if (count > static_cast<size_t>(kMaxSpeechSeconds) * info.rate)
        throw refuse("more than " + std::to_string(kMaxSpeechSeconds) + " seconds of speech");

    std::vector<double> in(count);
    const uint8_t* data = image.data() + info.dataOffset;
    for (size_t i = 0; i < count; ++i) {
        // 8-bit samples are unsigned around 128, 16-bit ones signed and little-endian, so both 0
        // and -32768 become -1.0.
        if (info.bits == 8)
            in[i] = (data[i] - 128) / 128.0;
        else
            in[i] = static_cast<int16_t>(platform::LoadU16LE(data + 2 * i)) / 32768.0;
    }
    if (info.rate == kSampleRate)
        return in;
    // Linear interpolation: the program's own rate is close to ours.
    const double step = static_cast<double>(info.rate) / kSampleRate;
    // A tiny clip could round to no samples: one sample at 96000 Hz gives 0.23. The lower limit
    // keeps one.
    const size_t outCount = std::max<size_t>(1, std::lround(count / step));
    std::vector<double> out(outCount);
    for (size_t i = 0; i < outCount; ++i) {
        double at = i * step;
        // Position 2.5 gives the mean of samples 2 and 3. The index is held to the last sample,
        // which has no successor and so is blended with itself.
        size_t j = std::min(static_cast<size_t>(at), count - 1);
        double frac = at - j;
        double next = j + 1 < count ? in[j + 1] : in[j];
        out[i] = in[j] + (next - in[j]) * frac;
    }
    return out;
}

// Takes text already trimmed by the caller. Bytes from 0x80 up pass, so UTF-8 text is possible,
// but a tab between words is refused as a control character.
std::vector<double> SpeakText(const std::string& text, const std::string& file, int line)
{
    if (text.empty())
        throw BuildError(file, line, "expected: say <text>");
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f)
            throw BuildError(file, line, "the text to say holds a control character");
    }
    // Must live until the wave has been read, since its destructor deletes the files.
    PrivateTempDir dir(file, line);
    {
        // The enclosing block closes the stream, so the text is on disk before the program opens
        // it.
        std::ofstream out(dir / "text.txt", std::ios::binary);
        out << text << '\n';
        if (!out)
            throw BuildError(file, line, "cannot write the text to say");
    }
    RunSpeechProgram(dir, file, line);
    std::vector<uint8_t> image;
    if (!platform::ReadWholeFile(dir / "speech.wav", image))
        throw BuildError(file, line, std::string(kSpeechProgram) + " wrote no wave file");
    std::vector<double> levels = ReadSpeechWave(image, file, line);

    auto loud = [](double v) { return std::abs(v) > kSilenceLevel; };
    auto first = std::find_if(levels.begin(), levels.end(), loud);
    if (first == levels.end())
        throw BuildError(file, line, std::string(kSpeechProgram) + " spoke nothing");
    // base() of a reverse iterator points one past the element found, which makes it the right end
    // for the range. From 0, 0.3, 0, 0.2, 0 the part 0.3, 0, 0.2 remains; pauses between words are
    // kept.
    auto last = std::find_if(levels.rbegin(), levels.rend(), loud).base();
    std::vector<double> speech(first, last);
    double peak = 0;
    for (double v : speech)
        peak = std::max(peak, std::abs(v));
    // The peak is above kSilenceLevel, because at least one loud sample was found, so the division
    // is sound. A peak of 0.3 scales by 3, a peak of 1.0 by 0.9.
    for (double& v : speech)
        v *= kPeakLevel / peak;
    return speech;
}

} // namespace resbuild
