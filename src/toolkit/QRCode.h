#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <optional>

// Turns a text (typically an address) into a QR code picture of a requested size. The text
// is encoded as ISO 8859-1 bytes; a text holding a character outside that set has no data
// and gives no picture. The code is made at the encoder's default error correction (M) with
// a quiet zone of four modules, then stretched to exactly `size` (non-square sizes stretch
// it, fractional scale factors are fine).
class QRCode
{
public:
    explicit QRCode(const QString &text);

    // The text as ISO 8859-1 bytes; nothing when the text cannot be written that way.
    const std::optional<QByteArray> &data() const { return m_data; }

    // The size of the picture, in points; (100, 100) after creation.
    QSizeF size() const { return m_size; }
    void setSize(const QSizeF &size) { m_size = size; }

    // The modules with the quiet zone at one pixel each, black on white; nothing when
    // there is no data or the encoder refuses it (empty, or too long for any symbol).
    std::optional<QImage> moduleImage() const;
    // The module image scaled to size(), made anew at every call; nothing as above, or
    // when the size is empty.
    std::optional<QImage> image() const;

    // Width of the light border around the symbol, in modules.
    static constexpr int kQuietZone = 4;

private:
    std::optional<QByteArray> m_data;
    QSizeF m_size{100, 100};
};
