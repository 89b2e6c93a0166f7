/*
 * Encodes a text's Latin-1 bytes into a QR symbol and paints it into an image. The constructor
 * fixes the bytes, moduleImage draws one pixel per module, and image stretches that to m_size. A
 * failure at either step reaches the caller as an empty optional.
 */
#include "toolkit/QRCode.h"

#include <qrencode.h>

#include <cmath>
#include <memory>

namespace {

std::optional<QByteArray> latin1Bytes(const QString &text)
{
    for (const QChar c : text) {
        // toLatin1 would put a substitute for such a character, and the code would then carry a
        // different text.
        if (c.unicode() > 0xFF)
            return std::nullopt;
    }
    return text.toLatin1();
}

struct QRcodeDeleter
{
    void operator()(QRcode *code) const { QRcode_free(code); }
};

} // namespace

QRCode::QRCode(const QString &text)
    : m_data(latin1Bytes(text))
{
}

std::optional<QImage> QRCode::moduleImage() const
{
    if (!m_data || m_data->isEmpty())
        return std::nullopt;
    // Version 0 lets the library pick the smallest symbol that holds the data; the deleter frees
    // it on every return path.
    const std::unique_ptr<QRcode, QRcodeDeleter> code(QRcode_encodeData(
        int(m_data->size()), reinterpret_cast<const unsigned char *>(m_data->constData()), 0, QR_ECLEVEL_M));
    if (!code || code->width <= 0)
        return std::nullopt;

    const int modules = code->width;
    // The smallest symbol has 21 modules a side, which gives 21 + 2 * 4 = 29 pixels.
    const int side = modules + 2 * kQuietZone;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    for (int y = 0; y < modules; ++y) {
        uchar *line = image.scanLine(y + kQuietZone);
        for (int x = 0; x < modules; ++x) {
            // Bit 0 of each byte is the module's colour; the other bits say how it was made.
            if (code->data[y * modules + x] & 0x01)
                line[x + kQuietZone] = 0;
        }
    }
    return image;
}

std::optional<QImage> QRCode::image() const
{
    const int width = int(std::lround(m_size.width()));
    const int height = int(std::lround(m_size.height()));
    if (width <= 0 || height <= 0)
        return std::nullopt;
    std::optional<QImage> modules = moduleImage();
    if (!modules)
        return std::nullopt;
    // Nearest-neighbour scaling keeps the module edges sharp at any factor.
    QImage scaled = modules->scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (scaled.isNull()) // more pixels than can be allocated
        return std::nullopt;
    return scaled;
}
