#include "reports/files/QVCommonFileCreator.h"

#include "devices/Device.h"
#include "foundation/ErrorReport.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "reports/files/CsfDecoder.h"
#include "reports/files/CsfDocumentParse.h"

#include <QThreadPool>

std::shared_ptr<Device> QVCommonFileCreator::importFile(const QString &path, QString *errorString) const
{
    ImportSteps steps(m_importProgress);
    const auto stopped = [this, errorString]() -> std::shared_ptr<Device> {
        reportFailure(errorString, localizedString(QStringLiteral("导入已取消,未保存文件中的任何数据")));
        return nullptr;
    };
    if (m_cancel && m_cancel->load())
        return stopped();
    CsfDecoder::Text decoded;
    {
        const std::optional<QByteArray> bytes = CsfDecoder::readFile(path, m_limits, errorString);
        if (!bytes)
            return nullptr;
        CsfDecoder::Watch watch;
        watch.cancel = m_cancel;
        watch.progress = [&steps](qint64 inflated, qint64 expected) { steps.reading(inflated, expected); };
        decoded = CsfDecoder::decodeText(*bytes, errorString, m_limits, watch);
    }
    if (decoded.cancelled)
        return stopped();
    if (!decoded.text)
        return nullptr;
    steps.read(decoded.text->size(), decoded.recordCount, decoded.entryCount);

    CsfDocumentParse::Control control;
    control.cancel = m_cancel;
    control.progress = [&steps](qint64 parsed, qint64 total) { steps.parsing(parsed, total); };
    CsfDocumentParse::Result parsed = CsfDocumentParse::parse(*decoded.text, decoded.records, control);
    decoded.text.reset();
    if (parsed.outcome == CsfDocumentParse::Outcome::Cancelled)
        return stopped();
    if (parsed.outcome != CsfDocumentParse::Outcome::Parsed) {
        reportFailure(errorString, CsfDecoder::invalidJsonText(parsed.error));
        return nullptr;
    }

    QVCommonFileCreator converter(*this);
    converter.setRecordProgress([&steps](qint64 done, qint64 total) { steps.converting(done, total); });
    std::shared_ptr<Device> device = converter.convertToModelWithDictionary(parsed.document, errorString);
    // Whole now: the data set settled, its entries committed, the import's own audit entry
    // written; a window showing it may close as soon as it hears. The parsed text is let go
    // on another thread: a file of many records and entries takes a tenth of a second to
    // free, which would hold the end the user waits for.
    if (device)
        steps.finished();
    QThreadPool::globalInstance()->start(
        [document = std::move(parsed.document)]() mutable { document = QJsonValue(); });
    return device;
}
