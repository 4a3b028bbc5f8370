#pragma once

// The movie layer over FFmpeg. Only AVI files are opened. The sound track
// plays through an audio system of the movie's own, whose device the factory
// makes (none: silence that keeps the clock's time).

#include "platform/audio.h"
#include "platform/movie.h"

#include <memory>

namespace platform {

std::unique_ptr<MovieSystem> MakeFfmpegMovies(AudioDeviceFactory audio = {});

} // namespace platform
