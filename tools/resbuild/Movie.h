#pragma once

// The intro movie from a text recipe of SVG scenes:
//
//     size 400 300                 # the frame size
//     fps 15
//     scene 1.0 lamp.svg           # <seconds> <picture> [wipe]
//     scene 1.5 beam.svg wipe      # revealed from the left over the scene
//     sound chime.snd              # a sound recipe for the sound track
//
// Pictures are drawn without anti-aliasing, so that the frames hold the flat
// colours the palette has.

#include <string>
#include <vector>

namespace resbuild {

// Throws BuildError naming the recipe and line of the first fault.
void WriteIntroMovie(const std::string& recipe, const std::string& output,
                     const std::string& depfile = {});

} // namespace resbuild
