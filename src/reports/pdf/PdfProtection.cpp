#include "reports/pdf/PdfProtection.h"

#include "devices/DeviceConfig.h"
#include "foundation/SavedFile.h"
#include "foundation/WriteFailure.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/i18n/SystemErrorText.h"
#include "reports/common/ReportValues.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

// This code uses no PointerHolder (qpdf's pre-C++11 smart pointer); say so before its headers.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <cerrno>
#include <exception>
#include <optional>

namespace {

// Streams qpdf's output into the file being saved. It never throws: qpdf finishes its
// pipelines in destructors, where a second exception (the disk still full) would end the
// program. The first failure is kept, later writes are dropped, and the caller reads the
// failure once qpdf is done.
class SaveFilePipeline : public Pipeline
{
public:
    explicit SaveFilePipeline(QSaveFile &file)
        : Pipeline("report file", nullptr)
        , m_file(file)
    {
    }

    void write(unsigned char const *data, size_t len) override
    {
        if (len == 0 || m_failure)
            return;
        errno = 0;
        if (m_file.write(reinterpret_cast<const char *>(data), qint64(len)) != qint64(len))
            m_failure = WriteFailure::reason(m_file, errno, m_file.fileName());
    }
    void finish() override
    {
        errno = 0;
        if (!m_failure && !m_file.flush())
            m_failure = WriteFailure::reason(m_file, errno, m_file.fileName());
    }
    const std::optional<QString> &failure() const { return m_failure; }

private:
    QSaveFile &m_file;
    std::optional<QString> m_failure;
};

// Readers take the text of search and copy from each font's ToUnicode map.
void repairTextMaps(QPDF &pdf, const PdfToUnicode::DrawnCharacters &drawn)
{
    const auto drawnFor = [&drawn](char32_t c) { return drawn.drawnFor(c); };
    for (QPDFObjectHandle &object : pdf.getAllObjects()) {
        if (!object.isDictionary() || !object.getKey("/Type").isNameAndEquals("/Font"))
            continue;
        QPDFObjectHandle map = object.getKey("/ToUnicode");
        if (!map.isStream())
            continue;
        const std::shared_ptr<Buffer> data = map.getStreamData(qpdf_dl_generalized);
        const QByteArray cmap(reinterpret_cast<const char *>(data->getBuffer()), qsizetype(data->getSize()));
        const QByteArray repaired = PdfToUnicode::withDrawnCharacters(cmap, drawnFor);
        if (repaired != cmap)
            map.replaceStreamData(repaired.toStdString(), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }
}

} // namespace

QString PdfProtection::ownerPassword()
{
    return QStringLiteral("Tq7#wLz2Kd!x9Rf@");
}

std::optional<QString> PdfProtection::userPasswordFor(const DeviceConfig *config)
{
    if (!config || config->isPasswordEnable != 1 || !config->Password || config->Password->isEmpty())
        return std::nullopt;
    return config->Password;
}

bool writeProtectedPdf(const QByteArray &document, const PdfProtection &protection, const QString &destination,
                       QString *error, const PdfToUnicode::DrawnCharacters *drawn)
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (destination.isEmpty())
        return fail(localizedString(QStringLiteral("没有指定目标文件")));

    QSaveFile file(destination);
    if (!file.open(QIODevice::WriteOnly))
        return fail(WriteFailure::message(destination, fileErrorText(file)));

    // qpdf reports every failure by exception; none leaves this function.
    std::optional<QString> failure;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        const std::string name = QFileInfo(destination).fileName().toStdString();
        pdf.processMemoryFile(name.c_str(), document.constData(), size_t(document.size()));
        if (drawn)
            repairTextMaps(pdf, *drawn);

        // The information holds the creator alone (the drawing library adds its own entries).
        QPDFObjectHandle trailer = pdf.getTrailer();
        if (protection.creator) {
            QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
            info.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(protection.creator->toStdString()));
            trailer.replaceKey("/Info", pdf.makeIndirectObject(info));
        } else {
            trailer.removeKey("/Info");
        }

        SaveFilePipeline pipeline(file);
        {
            QPDFWriter writer(pdf);
            writer.setOutputPipeline(&pipeline);
            // The drawing library's streams are already compressed: pass them through.
            writer.setDecodeLevel(qpdf_dl_none);
            const std::string user = protection.userPassword.value_or(QString()).toStdString();
            const std::string owner = PdfProtection::ownerPassword().toStdString();
            writer.setR6EncryptionParameters(user.c_str(), owner.c_str(),
                                             /*allow_accessibility*/ true, /*allow_extract*/ false,
                                             /*allow_assemble*/ true, /*allow_annotate_and_form*/ true,
                                             /*allow_form_filling*/ true, /*allow_modify_other*/ true, qpdf_r3p_full,
                                             /*encrypt_metadata_aes*/ true);
            writer.write();
        }
        if (pipeline.failure()) {
            file.cancelWriting();
            return fail(WriteFailure::message(destination, *pipeline.failure()));
        }
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = localizedString(QStringLiteral("未知错误"));
    }
    if (failure) {
        file.cancelWriting();
        return fail(ReportValues::fillPlaceholders(localizedString(QStringLiteral("无法加密PDF文件%@：%@")),
                                                   {QDir::toNativeSeparators(destination), *failure}));
    }

    QString why;
    if (!SavedFile::commit(file, &why))
        return fail(WriteFailure::message(destination, why));
    return true;
}
