/*
 * Builds a short AVI from a text recipe. Each line acts at once on one MovieSource: size and fps
 * set it up, scene renders a picture into full frames, and sound appends samples; the finished
 * movie is then written in one go. The size line must come before the first scene, and neither
 * size nor fps may change once frames exist. The files read on the way are gathered for an
 * optional dependency file.
 */
#include "tools/resbuild/Movie.h"

#include "tools/moviewriter/MovieWriter.h"
#include "tools/resbuild/Error.h"
#include "tools/resbuild/Picture.h"
#include "tools/resbuild/Sound.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <fstream>
#include <sstream>

namespace resbuild {

namespace {

constexpr int kMaxSide = 1024;
// Frames are held uncompressed until the movie is written, one of 1024 by 1024 taking 3,145,728
// bytes, so the limits on side and length also bound the memory.
constexpr double kMaxSeconds = 30;

std::vector<uint8_t> ToBgr(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::vector<uint8_t> out(static_cast<size_t>(rgb.width()) * rgb.height() * 3);
    for (int y = 0; y < rgb.height(); ++y) {
        // QImage pads rows to a multiple of four bytes, so they are fetched one by one; the output
        // has no padding. Ten pixels take 32 bytes in the image and 30 in the output.
        const uchar* in = rgb.constScanLine(y);
        uint8_t* o = out.data() + static_cast<size_t>(y) * rgb.width() * 3;
        for (int x = 0; x < rgb.width(); ++x) {
            o[x * 3] = in[x * 3 + 2];
            o[x * 3 + 1] = in[x * 3 + 1];
            o[x * 3 + 2] = in[x * 3];
        }
    }
    return out;
}

} // namespace

void WriteIntroMovie(const std::string& recipe, const std::string& output,
                     const std::string& depfile)
{
    std::ifstream in(recipe);
    if (!in)
        throw BuildError(recipe, 0, "cannot read the movie recipe");
    // Without a '/' find_last_of gives npos, npos + 1 is 0, and dir is empty.
    const std::string dir = recipe.substr(0, recipe.find_last_of('/') + 1);
    std::vector<std::string> inputs{recipe};
    moviewriter::MovieSource movie;
    // The picture the last scene ended on, which a wipe draws over; black before the first scene.
    QImage shown;
    double seconds = 0;
    std::string text;
    for (int n = 1; std::getline(in, text); ++n) {
        text = text.substr(0, text.find('#'));
        std::istringstream words(text);
        std::string word;
        if (!(words >> word))
            continue;
        if (word == "size") {
            if (!(words >> movie.width >> movie.height) || movie.width < 8 || movie.height < 8 ||
                movie.width > kMaxSide || movie.height > kMaxSide || !movie.frames.empty())
                throw BuildError(recipe, n, "expected 'size <w> <h>' (8-1024) before any scene");
        } else if (word == "fps") {
            if (!(words >> movie.framesPerSecond) || movie.framesPerSecond < 1 ||
                movie.framesPerSecond > 60 || !movie.frames.empty())
                throw BuildError(recipe, n, "expected 'fps <1-60>' before any scene");
        } else if (word == "scene") {
            double length = 0;
            std::string picture, effect;
            if (!(words >> length >> picture) || length <= 0 || movie.width == 0)
                throw BuildError(recipe, n,
                                 "expected 'scene <seconds> <picture> [wipe]' after size");
            words >> effect;
            if (!effect.empty() && effect != "wipe")
                throw BuildError(recipe, n, "unknown effect '" + effect + "'");
            seconds += length;
            if (seconds > kMaxSeconds)
                throw BuildError(recipe, n, "the movie is longer than 30 seconds");
            inputs.push_back(dir + picture);
            QImage image = LoadSourceImage(dir + picture, movie.width, movie.height, false)
                               .convertToFormat(QImage::Format_ARGB32);
            QImage scene(movie.width, movie.height, QImage::Format_ARGB32);
            scene.fill(Qt::black);
            {
                // Painting onto black flattens transparent parts; the inner block ends the painter
                // before scene is used.
                QPainter p(&scene);
                p.drawImage(0, 0, image);
            }
            if (shown.isNull())
                shown = QImage(scene.size(), QImage::Format_ARGB32), shown.fill(Qt::black);
            // Rounded, with at least one frame: 0.01 seconds at 30 fps rounds to 0 and still gives
            // 1.
            const int frames =
                std::max(1, static_cast<int>(std::lround(length * movie.framesPerSecond)));
            for (int f = 1; f <= frames; ++f) {
                QImage frame = shown;
                if (effect == "wipe") {
                    // f starts at 1, so the last frame shows the whole scene: width 320 in 4
                    // frames gives 80, 160, 240, 320.
                    const int edge = movie.width * f / frames;
                    QPainter p(&frame);
                    p.drawImage(QPoint(0, 0), scene, QRect(0, 0, edge, movie.height));
                } else {
                    frame = scene;
                }
                movie.frames.push_back(ToBgr(frame));
            }
            shown = scene;
        } else if (word == "sound") {
            std::string file;
            if (!(words >> file))
                throw BuildError(recipe, n, "expected 'sound <recipe>'");
            std::ifstream s(dir + file);
            if (!s)
                throw BuildError(recipe, n, "cannot read " + file);
            inputs.push_back(dir + file);
            std::stringstream all;
            all << s.rdbuf();
            // Unsigned 8-bit samples centred on 128 become signed 16-bit ones: 128 gives 0, 0
            // gives -32768, 255 gives 32512. Several sound lines play one after another, whatever
            // scenes they stand between.
            for (uint8_t v : SynthesiseRecipe(all.str(), dir + file))
                movie.sound.push_back(static_cast<int16_t>((int(v) - 128) * 256));
            movie.soundRate = kSampleRate;
        } else {
            throw BuildError(recipe, n, "unknown line '" + word + "'");
        }
    }
    if (movie.frames.empty())
        throw BuildError(recipe, 0, "the movie has no scene");
    std::string error;
    if (!moviewriter::WriteAvi(movie, output, &error))
        throw BuildError(output, 0, error);
    // Written only after the movie succeeded, as one make rule: the output, a colon, then the
    // inputs.
    if (!depfile.empty()) {
        std::ofstream dep(depfile);
        dep << output << ":";
        for (const std::string& i : inputs)
            dep << " " << i;
        dep << "\n";
    }
}

} // namespace resbuild
