// The movie layer on any bytes taken as an AVI file: FFmpeg reads the
// container and the codecs; what is ours is the frame count, rate, sizes,
// frame numbering, seeks and the palette mapping built on what it reports.
#include "platform/clock.h"
#include "platform/ffmpeg/ffmpeg_movie.h"
#include "platform/files.h"
#include "platform/null/null_display.h"
#include "scratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = fuzzing::ScratchFile("movie.avi");
    fuzzing::WriteScratch(path, data, size);
    static platform::FakeClock clock;
    static platform::ScopedClock scoped(clock);
    static auto movies = platform::MakeFfmpegMovies();
    uint32_t error = 0;
    auto movie = movies->Open(path, error);
    if (!movie)
        return 0;
    platform::NullDisplay display(64, 48);
    const uint32_t frames = movie->FrameCount();
    for (uint32_t f : {frames - 1, 0u, frames / 2, frames})
        movie->Seek(f);
    std::vector<uint8_t> bgr;
    movie->GetFrame(bgr);
    movie->SetDestination({-5, -5, 70, 50});
    movie->Show(display);
    movie->Play(true, true, platform::kAnyWindow, 1);
    clock.Advance(1234);
    movie->Service();
    movie->Stop();
    return 0;
}
