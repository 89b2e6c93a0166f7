/*
 * Paints a graph scene into an image and writes that image as JPEG or PNG. Saving checks the
 * suffix and size first, then renders a copy of the scene, encodes it into a QSaveFile and commits
 * last. Each failure goes through one helper that fills the optional error text and returns false.
 */
#include "graph/GraphPicture.h"

#include "foundation/SavedFile.h"
#include "foundation/WriteFailure.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>

#include <cerrno>

namespace GraphPicture {

QImage render(const GraphScene &scene, const QSize &size)
{
    // A new QImage holds uninitialised pixels, so the fill has to come before the painting.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    GraphRenderer::paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), scene);
    return image;
}

bool saveToFile(const GraphScene &scene, const QString &path, const QSize &size, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QString suffix = QFileInfo(path).suffix().toLower();
    const char *format = nullptr;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        format = "JPEG";
    else if (suffix == QLatin1String("png"))
        format = "PNG";
    else
        return fail(localizedFormat(QStringLiteral("%@：图片只能保存为.jpg或.png"), {path}));
    // One side of zero or less is enough to refuse, before the file is opened.
    if (size.isEmpty())
        return fail(localizedFormat(QStringLiteral("%@：图片没有尺寸"), {path}));

    GraphScene withoutMarker = scene;
    withoutMarker.marker.reset();
    const QImage image = render(withoutMarker, size);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(WriteFailure::message(path, WriteFailure::reason(file, errno, path)));
    // Cleared so that an errno read after a failed save is not left over from an earlier call.
    errno = 0;
    if (!image.save(&file, format, 90) || file.error() != QFileDevice::NoError) {
        // A failed write is the reason, not the encoder; taken at once, since cancelling puts
        // its own in its place.
        const QString why = file.error() != QFileDevice::NoError ? WriteFailure::reason(file, errno, path)
                                                                  : localizedString(QStringLiteral("图片无法编码"));
        file.cancelWriting();
        return fail(WriteFailure::message(path, why));
    }
    // The commit can still fail after a successful encode, so true is returned only after it.
    QString why;
    if (!SavedFile::commit(file, &why))
        return fail(WriteFailure::message(path, why));
    return true;
}

} // namespace GraphPicture
