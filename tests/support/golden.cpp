/*
 * Compares what a test produced with a stored file, byte for byte or pixel for pixel, and explains
 * the first mismatch through `why`. Both checks ask Rewriting() before they open the golden; in an
 * update run they write the output to that path and return whether the write worked, so nothing is
 * compared. Callers must pass a real string as `why`, since failing paths assign to it directly.
 */
#include "support/golden.h"

#include "platform/files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kvtest {

namespace {

bool Rewriting()
{
    const char* update = std::getenv("KV_UPDATE_GOLDENS");
    // Just the exact text "1" switches rewriting on; an unset variable, "0" or "true" leaves the
    // run comparing.
    return update && std::string(update) == "1";
}

} // namespace

bool MatchesGoldenFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* why)
{
    if (Rewriting())
        return platform::WriteFileAtomic(path, bytes, why);
    std::vector<uint8_t> golden;
    platform::ReadWholeFile(path, golden);
    // An empty vector stands for a failed read, so a stored file of zero bytes counts as
    // unreadable too, even when `bytes` is empty.
    if (golden.empty()) {
        *why = "cannot read golden " + path;
        return false;
    }
    // Equal lengths are settled first because the loop below indexes both vectors with one
    // counter.
    if (golden.size() != bytes.size()) {
        *why = "golden has " + std::to_string(golden.size()) + " bytes, got " +
               std::to_string(bytes.size());
        return false;
    }
    for (size_t i = 0; i < golden.size(); ++i)
        if (golden[i] != bytes[i]) {
            *why = "first difference at byte " + std::to_string(i);
            return false;
        }
    return true;
}

bool MatchesGoldenPicture(const std::string& path, int width, int height,
                          const std::vector<uint8_t>& pixels, std::string* why)
{
    // The signs are tested before the casts, as a negative int turned into size_t becomes a huge
    // number. The pixel count must match in update runs too, so a malformed picture is never
    // stored.
    if (width < 0 || height < 0 || pixels.size() != size_t(width) * size_t(height)) {
        *why = "the picture has " + std::to_string(pixels.size()) + " pixels for " +
               std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    if (Rewriting()) {
        std::ostringstream header;
        header << "P5\n" << width << " " << height << "\n255\n";
        std::string text = header.str();
        std::vector<uint8_t> bytes(text.begin(), text.end());
        bytes.insert(bytes.end(), pixels.begin(), pixels.end());
        return platform::WriteFileAtomic(path, bytes, why);
    }
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    in >> magic >> w >> h >> maxval;
    // The >> operators stop right after maxval. This takes the single whitespace byte that ends
    // the header; left in place, it would be read as the first pixel and shift the rest by one.
    in.get();
    if (!in || magic != "P5" || maxval != 255) {
        *why = "cannot read golden " + path;
        return false;
    }
    if (w != width || h != height) {
        *why = "golden size differs";
        return false;
    }
    std::vector<uint8_t> expected(size_t(w) * h);
    in.read(reinterpret_cast<char*>(expected.data()), std::streamsize(expected.size()));
    // The index turns back into a position by the row width: with w = 4, index 9 is x 1, y 2. A
    // picture of width 0 has no pixels, so the division is not reached.
    for (size_t i = 0; i < expected.size(); ++i)
        if (expected[i] != pixels[i]) {
            *why = "first difference at x " + std::to_string(i % w) + " y " +
                   std::to_string(i / w) + ": golden " + std::to_string(expected[i]) + ", got " +
                   std::to_string(pixels[i]);
            return false;
        }
    return true;
}

} // namespace kvtest
