#pragma once

#include "devices/records/DeviceDataRecord.h"
#include "foundation/store/StoreEntities.h"

#include <QDateTime>
#include <QList>
#include <QString>

class Device;

// Writes the PDF data report of one reading and the audit-trail PDF.
//
// Both are A4 documents protected against copying with a fixed owner password; a logger
// whose password is enabled opens its documents with that password. A writer is made for
// one export and dropped after it; it runs on the caller's thread and draws into memory, so
// the destination is only touched once the document is complete: it is written beside the
// destination and renamed into place, and a failed export leaves an earlier file as it was.
class PDFCreator
{
public:
    // The language flags start from the interface language.
    PDFCreator();

    // The report is written for a Chinese interface; the callers copy the interface's flag.
    bool languageZh() const { return m_languageZh; }
    void setLanguageZh(bool languageZh) { m_languageZh = languageZh; }
    // The interface language type (LocalizedStringManager::type()): Spanish and Portuguese
    // get the layout made for their longer texts.
    qint32 languageType() const { return m_languageType; }
    void setLanguageType(qint32 type) { m_languageType = type; }

    // The data report of `device` listing `list` (the device's records or a filtered part of
    // them) with the graph picture at `imgPath`; `isCaculate` says the statistics were
    // recomputed for `list`. In compliance mode the data set's signatures and audit entries
    // follow the records. False when the report could not be written in full (the
    // destination, the store or the protection failed); errorString() says why.
    bool exportPDF(const QString &destination, bool isCaculate, const Device &device, const QString &imgPath,
                   const DeviceDataRecordList &list);

    // The audit-trail PDF of `list`, printed in its order with `date` as creation time;
    // `device` (may be null) supplies the password to open it. An empty list is refused.
    bool exportPDFLogWithDevice(const Device *device, const QString &destination, const QDateTime &date,
                                const QList<UserLog> &list);

    // The file name the pages print ("文件名:"); the destination's own name when empty. A
    // caller that writes under a temporary name first gives the name the user chose.
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &name) { m_fileName = name; }

    // Why the last export failed; empty after a success.
    QString errorString() const { return m_error; }

    // Durations and dates in the forms the report pages use elsewhere:
    // "%ldD %ldH %ldM %dS" of a number of seconds ...
    static QString formatTime(qint64 seconds);
    // ... and the date's day with the end-of-day time, "yyyy-MM-dd 23:59:59".
    static QString formatterDate(const QDateTime &date);
    // "%dD %dH %dM %dS"; empty for a negative duration.
    static QString formatDelay(qint64 seconds);

private:
    bool fail(const QString &reason);
    bool spanishPortugueseLayout() const;

    bool m_languageZh = true;
    qint32 m_languageType = 0;
    QString m_fileName;
    QString m_error;
};
