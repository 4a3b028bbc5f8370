/*
 * Measures how much of a saved snapshot matches the lab background by comparing palette indexes,
 * so the colour tables play no part. The background comes from the lab's block, through a host
 * that hands out the one open CResMgr whatever index is asked for. That host is set up before the
 * sprite loads. A failed step ends the work with 0, which reads the same as no match.
 */
#include "lab_picture.h"

#include "engine/media/CResMgr.h"
#include "engine/media/CSprite.h"
#include "engine/media/SurfaceHost.h"

#include <QImage>
#include <QString>

namespace kvtest {

namespace {

class OneFileHost final : public CSurfaceHost
{
public:
    explicit OneFileHost(CResMgr& mgr) : m_mgr(mgr) {}
    CResMgr* GetResMgr(int) override { return &m_mgr; }

private:
    CResMgr& m_mgr;
};

double ShareOfBackground(const QImage& shot, const CSprite& background)
{
    if (shot.width() != background.GetWidth() || shot.height() != background.GetHeight() ||
        shot.format() != QImage::Format_Indexed8)
        return 0;
    long same = 0;
    for (int y = 0; y < shot.height(); ++y) {
        // Each picture advances by its own row size, which may be larger than the width.
        const uint8_t* row =
            background.GetBits() + static_cast<size_t>(y) * background.GetRowBytes();
        const uchar* line = shot.constScanLine(y);
        for (int x = 0; x < shot.width(); ++x)
            same += line[x] == row[x];
    }
    return static_cast<double>(same) / (shot.width() * shot.height());
}

} // namespace

double LabBackgroundShare(const std::filesystem::path& snapshot,
                          const std::filesystem::path& labBlock)
{
    std::error_code ec;
    if (!std::filesystem::exists(snapshot, ec))
        return 0;
    CResMgr lab;
    if (lab.Open(labBlock.string()) != 1)
        return 0;
    OneFileHost host(lab);
    ScopedMediaHosts scoped(host);
    CSprite background(4000);
    if (background.Load() != 1)
        return 0;
    QImage image;
    if (!image.load(QString::fromStdString(snapshot.string())))
        return 0;
    return ShareOfBackground(image, background);
}

} // namespace kvtest
