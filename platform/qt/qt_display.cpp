#include "platform/qt/qt_display.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

QtDisplay::QtDisplay(int width, int height) : m_state(width, height, true)
{
    AllocatePicture();
    m_pending = QRect(0, 0, Width(), Height());
    PaletteChanged();
}

void QtDisplay::AllocatePicture()
{
    // Rows a cache line longer than the picture, cache-line aligned: the
    // copies to the window's store then meet it at a different offset in
    // every row, never the one that slows the processor's string copies down
    // on every row.
    const int w = std::max(Width(), 1);
    const int h = std::max(Height(), 1);
    const size_t stride = static_cast<size_t>(w) + kRowPadding;
    m_bits.assign(stride * static_cast<size_t>(h) + kRowPadding, 0);
    auto* first = reinterpret_cast<uchar*>(m_bits.data());
    first += (64 - reinterpret_cast<uintptr_t>(first) % 64) % 64;
    m_picture = QImage(first, w, h, static_cast<qsizetype>(stride * sizeof(uint32_t)),
                       QImage::Format_RGB32);
}

void QtDisplay::GetSystemPalette(int first, int count, PaletteEntry* out) const
{
    m_state.GetSystemPalette(first, count, out);
}

void QtDisplay::RealizePalette(const PaletteEntry* entries)
{
    m_state.RealizePalette(entries);
    PaletteChanged();
}

void QtDisplay::AnimatePalette(int first, int count, const PaletteEntry* entries)
{
    m_state.AnimatePalette(first, count, entries);
    PaletteChanged();
}

void QtDisplay::PaletteChanged()
{
    std::array<uint32_t, kPaletteSize> table;
    const auto& palette = m_state.Palette();
    for (int i = 0; i < kPaletteSize; ++i)
        table[i] = qRgb(palette[i].red, palette[i].green, palette[i].blue);
    if (table == m_table)
        return;
    m_table = table;
    for (int i = 0; i < kPaletteSize; ++i)
        m_pairs[i] = table[i] * uint64_t{0x100000001};
    m_pending = QRect(0, 0, Width(), Height());
    Changed(QRect(0, 0, Width(), Height()));
}

void QtDisplay::Present(const IndexedPixels& source, int srcX, int srcY, int width, int height,
                        int dstX, int dstY)
{
    m_state.Present(source, srcX, srcY, width, height, dstX, dstY);
    if (!ClipPresentedBlock(source, Width(), Height(), srcX, srcY, width, height, dstX, dstY))
        return;
    m_pending += QRect(dstX, dstY, width, height);
    Changed(QRect(dstX, dstY, width, height));
}

namespace {

// One row of indexes through the table. Eight indexes are read at once: the
// stores that follow cannot be taken for writes to them, so the loads need
// not wait. Kept out of line and aligned: how fast its loop runs depends on
// where the loop falls against the processor's 32-byte fetch blocks, which
// would otherwise move with every change to the code around it.
[[gnu::noinline, gnu::aligned(64)]] void ConvertRow(const uint8_t* from, uint32_t* to, int width,
                                                    const uint32_t* table)
{
    int i = 0;
    for (; i + 8 <= width; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, from + i, 8);
        for (int k = 0; k < 8; ++k)
            to[i + k] = table[(eight >> (8 * k)) & 0xFF];
    }
    for (; i < width; ++i)
        to[i] = table[from[i]];
}

// The rows of an image written in place: the non-const scanLine would detach
// it first (on every row), and a copy made by detaching would never reach
// the pixels shown.
class RowsInPlace
{
public:
    explicit RowsInPlace(const QImage& image)
        : m_first(const_cast<uchar*>(image.constBits())), m_step(image.bytesPerLine())
    {
    }
    uint32_t* operator[](int y) const { return reinterpret_cast<uint32_t*>(m_first + y * m_step); }

private:
    uchar* m_first;
    qsizetype m_step;
};

} // namespace

void QtDisplay::Convert(int x, int y, int width, int height) const
{
    const uint8_t* indexes = m_state.Picture().data();
    const size_t pitch = static_cast<size_t>(Width());
    const RowsInPlace rows(m_picture);
    for (int row = y; row < y + height; ++row)
        ConvertRow(indexes + row * pitch + x, rows[row] + x, width, m_table.data());
}

const QImage& QtDisplay::Picture() const
{
    if (!m_pending.isEmpty()) {
        for (const QRect& part : m_pending)
            Convert(part.x(), part.y(), part.width(), part.height());
        m_pending = QRegion();
    }
    return m_picture;
}

void QtDisplay::Changed(const QRect& part)
{
    if (m_changed)
        m_changed(part);
}

QImage QtDisplay::Image() const
{
    const int w = m_state.Width();
    const int h = m_state.Height();
    QImage image(w, h, QImage::Format_Indexed8);
    image.setColorTable(QList<QRgb>(m_table.begin(), m_table.end()));
    const auto& pixels = m_state.Picture();
    for (int y = 0; y < h; ++y)
        std::copy_n(pixels.data() + static_cast<size_t>(y) * w, w, image.scanLine(y));
    return image;
}

QRect QtDisplay::TargetRect(const QSize& area, const QSize& picture)
{
    if (picture.isEmpty() || area.isEmpty())
        return QRect(QPoint(0, 0), area);
    int factor = std::min(area.width() / picture.width(), area.height() / picture.height());
    QSize size;
    if (factor >= 1)
        size = picture * factor;
    else
        size = picture.scaled(area, Qt::KeepAspectRatio);
    return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2),
                 size);
}

namespace {

// floor(a * b / c) and ceil(a * b / c) for a, b >= 0 and c > 0.
int ScaleDown(int a, int b, int c)
{
    return static_cast<int>(static_cast<int64_t>(a) * b / c);
}

int ScaleUp(int a, int b, int c)
{
    return static_cast<int>((static_cast<int64_t>(a) * b + c - 1) / c);
}

} // namespace

QRect QtDisplay::AreaOf(const QRect& area, const QRect& part) const
{
    const int w = Width();
    const int h = Height();
    QRect target = TargetRect(area.size(), QSize(w, h)).translated(area.topLeft());
    const QRect cut = part & QRect(0, 0, w, h);
    if (cut.isEmpty() || target.isEmpty())
        return QRect();
    const int left = ScaleDown(cut.left(), target.width(), w);
    const int top = ScaleDown(cut.top(), target.height(), h);
    const int right = ScaleUp(cut.left() + cut.width(), target.width(), w);
    const int bottom = ScaleUp(cut.top() + cut.height(), target.height(), h);
    return QRect(target.left() + left, target.top() + top, right - left, bottom - top);
}

namespace {

// The window's store when the painter paints straight into an image of 32-bit
// opaque-compatible pixels without any transform but a move; null otherwise.
QImage* DirectStore(QPainter& painter, QPoint& offset)
{
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_RGB32 &&
        image->format() != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    if (image->devicePixelRatio() != 1.0)
        return nullptr;
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate)
        return nullptr;
    offset = QPoint(qRound(transform.dx()), qRound(transform.dy()));
    if (QPointF(offset) != QPointF(transform.dx(), transform.dy()))
        return nullptr;
    return image;
}

// One row of indexes into two rows at once, each pixel twice. The pairs
// table holds every colour twice, so a pixel's pair is one 8-byte load with
// no shuffling to double it, and both rows are stored from the same blocks:
// copying the first row to the second would read back what was just
// written, waiting for it to reach the cache. Kept out of line: inlined,
// its code moves the unscaled loop beside it, whose speed turned out to
// depend on where it lies.
[[gnu::noinline]] void DoubleRow(const uint8_t* from, uint32_t* first, uint32_t* second, int width,
                                 const uint64_t* pairs)
{
    int i = 0;
#if defined(__SSE2__)
    // Eight pairs a step, loaded as the halves of four 16-byte blocks (the
    // loads need no shuffling; one unpack joins two): one cache line of each
    // row a step. A window's store is mostly out of the cache and each line
    // stored to is read in first: asking for the lines a few steps ahead
    // overlaps those reads with the work (asking past the rows' end is
    // harmless).
    constexpr int kAhead = 256; // bytes
    for (; i + 8 <= width; i += 8) {
        _mm_prefetch(reinterpret_cast<const char*>(first + 2 * i) + kAhead, _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(second + 2 * i) + kAhead, _MM_HINT_T0);
        uint64_t eight;
        std::memcpy(&eight, from + i, 8);
        const auto pair = [&](int k) {
            return _mm_loadl_epi64(
                reinterpret_cast<const __m128i*>(pairs + ((eight >> (8 * k)) & 0xFF)));
        };
        for (int k = 0; k < 4; ++k) {
            const __m128i block = _mm_unpacklo_epi64(pair(2 * k), pair(2 * k + 1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(first + 2 * i) + k, block);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(second + 2 * i) + k, block);
        }
    }
#endif
    for (; i < width; ++i) {
        std::memcpy(first + 2 * i, &pairs[from[i]], sizeof(uint64_t));
        std::memcpy(second + 2 * i, &pairs[from[i]], sizeof(uint64_t));
    }
}

// Writes the indexes' block (sx, sy, w, h) through the table, scaled by f,
// to (dx, dy) of store: for f == 2 both rows of a pair are made in one
// pass; otherwise the first row of each f is made and the others copy it.
void PutScaled(const uint8_t* indexes, size_t pitch, const uint32_t* table, const uint64_t* pairs,
               int sx, int sy, int w, int h, int f, QImage& store, int dx, int dy)
{
    const size_t rowBytes = static_cast<size_t>(w) * f * sizeof(uint32_t);
    const RowsInPlace rows(store);
    for (int row = 0; row < h; ++row) {
        const uint8_t* from = indexes + static_cast<size_t>(sy + row) * pitch + sx;
        uint32_t* to = rows[dy + row * f] + dx;
        if (f == 1) {
            ConvertRow(from, to, w, table);
            continue;
        }
        if (f == 2) {
            DoubleRow(from, to, rows[dy + row * f + 1] + dx, w, pairs);
            continue;
        }
        for (int i = 0; i < w; ++i)
            std::fill_n(to + i * f, f, table[from[i]]);
        for (int k = 1; k < f; ++k)
            std::memcpy(rows[dy + row * f + k] + dx, to, rowBytes);
    }
}

} // namespace

void QtDisplay::Paint(QPainter& painter, const QRect& area, const QRect& exposed) const
{
    const int w = Width();
    const int h = Height();
    const QRect dirty = exposed & area;
    if (dirty.isEmpty())
        return;
    const QRect target = TargetRect(area.size(), QSize(w, h)).translated(area.topLeft());
    if (!target.contains(dirty)) {
        for (const QRect& border : QRegion(dirty).subtracted(QRegion(target)))
            painter.fillRect(border, Qt::black);
    }
    const QRect shown = dirty & target;
    if (shown.isEmpty() || w <= 0 || h <= 0)
        return;
    const int tw = target.width();
    const int th = target.height();
    // The picture's pixels that the shown part covers.
    const int sl = ScaleDown(shown.left() - target.left(), w, tw);
    const int st = ScaleDown(shown.top() - target.top(), h, th);
    const int sr = ScaleUp(shown.left() + shown.width() - target.left(), w, tw);
    const int sb = ScaleUp(shown.top() + shown.height() - target.top(), h, th);
    const QRect source(sl, st, sr - sl, sb - st);
    // A whole factor: the pixels go from the indexes into the window's store
    // directly where it can be reached, with no 32-bit picture between (and
    // no painter's scaling, which is slow).
    const int f = tw / w;
    QPoint offset;
    if (tw == f * w && th == f * h) {
        if (QImage* store = DirectStore(painter, offset)) {
            const QRect to(target.left() + sl * f + offset.x(), target.top() + st * f + offset.y(),
                           source.width() * f, source.height() * f);
            if (store->rect().contains(to)) {
                PutScaled(m_state.Picture().data(), static_cast<size_t>(w), m_table.data(),
                          m_pairs.data(), sl, st, source.width(), source.height(), f, *store,
                          to.left(), to.top());
                return;
            }
        }
    }
    if (tw == w && th == h) {
        painter.drawImage(target.topLeft() + source.topLeft(), Picture(), source);
        return;
    }
    const QRectF to(target.left() + double(sl) * tw / w, target.top() + double(st) * th / h,
                    double(source.width()) * tw / w, double(source.height()) * th / h);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(to, Picture(), QRectF(source));
}

} // namespace platform
