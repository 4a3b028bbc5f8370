/*
 * Loads SVG or PNG pictures, maps them to palette indices and converts the result to and from the
 * sprite item. A picture passes through LoadSourceImage, which renders or reads it, then Quantise,
 * which picks an index per pixel, and then EncodeSprite; DecodeSprite and SavePreview lead back to
 * a viewable PNG. Index 0 means transparent throughout, so quantising never gives it to a visible
 * pixel. SVG complaints travel through a global pointer that the Qt message handler reads, so
 * picture loading is not meant to run on several threads at once.
 */
#include "tools/resbuild/Picture.h"

#include "platform/byteorder.h"
#include "tools/resbuild/Error.h"
#include "tools/reswriter/SpriteItem.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace resbuild {

namespace {

// The suffix must be given in lower case, because only the characters of s are lowered; "LAMP.SVG"
// then matches ".svg".
bool EndsWith(const std::string& s, const char* suffix)
{
    std::string t(suffix);
    if (s.size() < t.size())
        return false;
    for (size_t i = 0; i < t.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - t.size() + i])) != t[i])
            return false;
    return true;
}

// What the SVG reader complains about while one picture renders: a picture
// it only partly understood is a fault of the source, not a warning.
std::vector<std::string>* g_svgComplaints = nullptr;
// The handler that was active before ours; messages not handled here are passed on to it.
QtMessageHandler g_previousHandler = nullptr;

// SVG messages are collected only while g_svgComplaints is set, which LoadSourceImage does around
// parsing and rendering. At other times they go on to the previous handler.
void HandleQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (g_svgComplaints && context.category && std::strcmp(context.category, "qt.svg") == 0) {
        g_svgComplaints->push_back(text.toStdString());
        return;
    }
    // The headless platform's note about a missing runtime folder says
    // nothing about the content.
    if (text.contains(QLatin1String("XDG_RUNTIME_DIR")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

} // namespace

// Can be called repeatedly. The message handler goes in before the application is created, so
// messages from its start-up are filtered too, and an application that already exists is reused.
void EnsureQtApplication()
{
    static bool handlerInstalled = false;
    if (!handlerInstalled) {
        g_previousHandler = qInstallMessageHandler(HandleQtMessage);
        handlerInstalled = true;
    }
    if (QCoreApplication::instance())
        return;
    // The headless platform is just a default: a value already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps references to argc and argv for as long as the application lives, hence the static
    // storage. The application is never deleted.
    static int argc = 1;
    static char name[] = "resbuild";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

// For an SVG, a positive width and height replace the picture's own size; for a PNG they are
// merely compared with it. If either is zero or less, both are ignored.
QImage LoadSourceImage(const std::string& path, int width, int height, bool antialias, double turn)
{
    EnsureQtApplication();
    QImage image;
    if (EndsWith(path, ".svg")) {
        std::vector<std::string> complaints;
        // The pointer refers to a local vector, so it is cleared right after the reader has run
        // and before anything here throws.
        g_svgComplaints = &complaints;
        QSvgRenderer renderer(QString::fromStdString(path));
        g_svgComplaints = nullptr;
        if (!renderer.isValid())
            throw BuildError(path, 0, "not a readable SVG picture");
        // The reader's messages usually start with the file and line already.
        auto complain = [&] {
            const std::string& first = complaints.front();
            throw BuildError(first.rfind(path, 0) == 0 ? first : path + ": " + first);
        };
        if (!complaints.empty())
            complain();
        QSize size = renderer.defaultSize();
        if (width > 0 && height > 0)
            size = QSize(width, height);
        if (size.isEmpty())
            throw BuildError(path, 0, "the SVG gives no size; add size=WxH in the manifest");
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, antialias);
        // Turns about the centre of the picture. The last translate acts on the drawing first: it
        // moves the centre to the origin, then the rotation applies, then the centre moves back.
        // Qt's positive angles run clockwise, so the minus sign makes a positive turn
        // anticlockwise.
        if (turn != 0.0) {
            painter.translate(size.width() / 2.0, size.height() / 2.0);
            painter.rotate(-turn);
            painter.translate(-size.width() / 2.0, -size.height() / 2.0);
        }
        g_svgComplaints = &complaints;
        renderer.render(&painter);
        g_svgComplaints = nullptr;
        painter.end();
        // Rendering can raise complaints that parsing did not, so the list is checked a second
        // time.
        if (!complaints.empty())
            complain();
    } else if (EndsWith(path, ".png")) {
        if (turn != 0.0)
            throw BuildError(path, 0, "only SVG pictures can be turned");
        if (!image.load(QString::fromStdString(path), "PNG"))
            throw BuildError(path, 0, "not a readable PNG picture");
        if (width > 0 && height > 0 && (image.width() != width || image.height() != height))
            throw BuildError(path, 0,
                             "the PNG is " + std::to_string(image.width()) + "x" +
                                 std::to_string(image.height()) + ", the manifest says " +
                                 std::to_string(width) + "x" + std::to_string(height));
    } else {
        throw BuildError(path, 0, "a picture must be an .svg or .png file");
    }
    if (image.width() > 32767 || image.height() > 32767)
        throw BuildError(path, 0, "picture too large");
    // Leaves the premultiplied format used for painting, so that half-transparent pixels get their
    // full colour back: red at alpha 128 is held as 128 there but reads as 255 here.
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Gives each pixel the nearest allowed palette entry. If no entry is allowed, it throws at the
// first visible pixel, so a fully transparent picture still succeeds.
IndexedPicture Quantise(const QImage& source, const PaletteSource& palette,
                        const std::bitset<256>& allowed)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    IndexedPicture out;
    out.width = image.width();
    out.height = image.height();
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
    std::unordered_map<uint32_t, uint8_t> cache;
    for (int y = 0; y < out.height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < out.width; ++x) {
            QRgb px = row[x];
            // The pixels were preset to 0, so skipping one leaves it transparent. From alpha 128
            // up a pixel counts as fully opaque, which is why the cache key below leaves alpha
            // out.
            if (qAlpha(px) < 128)
                continue;
            uint32_t key = px & 0xFFFFFF;
            auto it = cache.find(key);
            if (it == cache.end()) {
                int r = qRed(px), g = qGreen(px), b = qBlue(px);
                int best = -1;
                long bestDistance = std::numeric_limits<long>::max();
                // Starts at 1 because index 0 is reserved for transparency, whatever allowed says
                // about it.
                for (int i = 1; i < 256; ++i) {
                    if (!allowed[i])
                        continue;
                    const Rgb& c = palette.colours[i];
                    // Red-weighted distance: cheap and closer to what the eye
                    // sees than plain RGB distance.
                    long mean = (r + c.r) / 2;
                    long dr = r - c.r, dg = g - c.g, db = b - c.b;
                    long d =
                        ((512 + mean) * dr * dr >> 8) + 4 * dg * dg + ((767 - mean) * db * db >> 8);
                    // The strict comparison keeps the lowest index when two entries are equally
                    // near, so duplicate colours in the palette resolve the same way each time.
                    if (d < bestDistance) {
                        bestDistance = d;
                        best = i;
                    }
                }
                if (best < 0)
                    throw BuildError("no palette entry may be used for this picture");
                it = cache.emplace(key, static_cast<uint8_t>(best)).first;
            }
            out.pixels[static_cast<size_t>(y) * out.width + x] = it->second;
        }
    }
    return out;
}

std::vector<uint8_t> EncodeSprite(const IndexedPicture& picture, bool compress)
{
    return reswriter::EncodeSprite(picture.width, picture.height, picture.pixels, compress);
}

// Reads both stored forms. A negative width marks a compressed item, which has one more header
// field, the unpacked length, before its stream.
IndexedPicture DecodeSprite(const std::vector<uint8_t>& item)
{
    platform::ByteReader r(item);
    int32_t width = 0, height = 0;
    uint32_t size = 0;
    if (!r.ReadI32LE(width) || !r.ReadI32LE(height) || !r.ReadU32LE(size))
        throw BuildError("'SPR' item shorter than its header");
    bool compressed = width < 0;
    // The smallest 32-bit value is refused because it has no positive counterpart, so negating it
    // below would overflow.
    if (width == std::numeric_limits<int32_t>::min() || width == 0 || height <= 0)
        throw BuildError("'SPR' item with an impossible size");
    if (compressed)
        width = -width;
    const size_t stride = static_cast<size_t>(reswriter::SpriteRowBytes(width));
    std::vector<uint8_t> rows;
    if (compressed) {
        uint32_t unpacked = 0;
        if (!r.ReadU32LE(unpacked) || r.Remaining() < size)
            throw BuildError("compressed 'SPR' item shorter than its stream");
        rows.resize(unpacked);
        uLongf length = unpacked;
        // The stream must inflate to exactly the announced length; a shorter result is an error
        // too.
        if (uncompress(rows.data(), &length, r.Current(), size) != Z_OK || length != unpacked)
            throw BuildError("compressed 'SPR' item does not inflate");
    } else {
        if (r.Remaining() < size)
            throw BuildError("'SPR' item shorter than its pixels");
        rows.assign(r.Current(), r.Current() + size);
    }
    // Must hold before the copy below, which reads a full width from each row without further
    // checks.
    if (rows.size() != stride * static_cast<size_t>(height))
        throw BuildError("'SPR' pixel count does not match its size");
    IndexedPicture out;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width) * height);
    // Rows are stride bytes apart in the item but width apart in the result, so any bytes beyond
    // the width are dropped.
    for (int y = 0; y < height; ++y)
        std::copy_n(rows.begin() + static_cast<ptrdiff_t>(y * stride), width,
                    out.pixels.begin() + static_cast<ptrdiff_t>(y) * width);
    return out;
}

bool SavePreview(const IndexedPicture& picture, const std::array<Rgb, 256>& shown,
                 const std::string& path)
{
    EnsureQtApplication();
    QImage image(picture.width, picture.height, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.width; ++x) {
            uint8_t i = picture.pixels[static_cast<size_t>(y) * picture.width + x];
            // Index 0 is written with zero alpha whatever colour the palette shows there; other
            // indices become opaque.
            row[x] = i == 0 ? qRgba(0, 0, 0, 0) : qRgb(shown[i].r, shown[i].g, shown[i].b);
        }
    }
    return image.save(QString::fromStdString(path), "PNG");
}

} // namespace resbuild
