// A seeded search over what others make of a signed reading's files: its CSF and ACVN file
// with any of their times moved (seconds, quarter hours, whole hours, either way, some or
// all of them), a value or a mark changed, signatures added, removed or rewritten, audit
// entries added, the files of readings already imported written again, imported in any
// order, into a fresh profile, into the profile that holds the reading (where a signature
// row may also be copied onto another stored reading) and into the stores 92f3f08 wrote.
// Between them, what the program itself does with the signed reading held here: its limits
// changed on screen or confirmed unchanged, a range filtered and exported, the reading opened
// again and its files imported in other zones, signed again, its rows copied onto readings of
// identical and of other data.
// After every step:
// - every genuine signature is listed and exported beside the signed reading and its views
//   (CSF and ACVN after every step, the workbook and the PDF of a filtered range), and
//   nothing else is;
// - a signature made here is listed only beside the reading it was made on, with that
//   reading's data and times;
// - a signature that came in a file is listed only with that file's reading;
// - none is listed twice, and every export lists what the window lists;
// - a file's audit entries are of the data set its data settled on.
// CORVANE_SIGNATURE_SEEDS sets how many seeds run (default 200), CORVANE_SIGNATURE_FIRST_SEED
// the first (thousands of seeds take longer than Qt Test's five minutes a function: raise
// QTEST_FUNCTION_TIMEOUT); a failure names its kind, its seed and the step.

#include "SignatureFiles.h"

#include "reports/pdf/PdfInspection.h"
#include "reports/xlsx/XlsxReader.h"

#include "foundation/ComplianceMode.h"
#include "foundation/store/DeviceLogSummary.h"
#include "reports/pdf/PDFCreator.h"
#include "reports/xlsx/ExcelCreator.h"
#include "support/SuiteMain.h"
#include "support/ZoneScope.h"

#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace SignatureFiles;

namespace {

// A file in the search: its CSF document or its archive, and the signature lines it carries
// as its own, as the window lists them once the file is imported.
struct SearchFile
{
    QString name;
    std::optional<QJsonObject> csf;
    QByteArray acvn;
    QStringList ownSignatures;
    QString auditToken; // the detail of an audit entry it alone carries
};

QStringList archiveSignatures(const QByteArray &archive)
{
    QString why;
    const std::shared_ptr<Device> reading = Device::unarchive(archive, &why);
    QStringList lines;
    if (!reading || !reading->deviceLabel)
        return lines;
    // An archive names its data set only through its signatures: all of them, or none.
    QSet<QString> seen;
    QList<std::shared_ptr<DeviceLabelModel>> labels = *reading->deviceLabel;
    std::stable_sort(labels.begin(), labels.end(), [](const auto &a, const auto &b) {
        return a->createTime && (!b->createTime || *a->createTime < *b->createTime);
    });
    for (const std::shared_ptr<DeviceLabelModel> &s : std::as_const(labels)) {
        const QString text = line(s->username, s->name, s->label, s->createTime, true);
        if (!seen.contains(text)) {
            seen.insert(text);
            lines << text;
        }
    }
    return lines;
}

// The reading signed here that the store holds, as the truth the lists are checked against.
struct SignedTruth
{
    QJsonObject data;
    QStringList signatures;
};

// QVERIFY for a search step: the failure is recorded with the seed, and the seed ends.
#define SEARCH_VERIFY(condition)                                                                                   \
    do {                                                                                                           \
        if (!(condition)) {                                                                                        \
            fail(QStringLiteral("set-up failed"), QStringLiteral(#condition));                                     \
            return m_failures;                                                                                     \
        }                                                                                                          \
    } while (false)

class SignatureSearch
{
public:
    explicit SignatureSearch(quint32 seed)
        : m_seed(seed)
        , m_random(seed)
    {
    }

    QStringList run()
    {
        const int target = int(m_random.bounded(4));
        StoreTestProfile profile(false);
        QList<SearchFile> files;
        QString genuineId;
        if (target >= 2) {
            // A store 92f3f08 wrote: holding its signed reading, or having imported copies.
            const bool holding = target == 2;
            openEarlierStore(profile, holding ? u"store-holding.db"_s : u"store-imports.db"_s);
            genuineId = u"9a2f3b4c5d6e7f8091a2b3c4d5e6f701"_s;
            if (holding) {
                m_truth.insert(genuineId, {dataOf(*storedReading(genuineId)),
                                           {u"admin01|Alice Admin|审核|2024-05-02T11:00:05Z|made here"_s,
                                            u"qa02|Quinn QA|批准|2024-05-02T11:30:09Z|made here"_s}});
                m_other = u"9a2f3b4c5d6e7f8091a2b3c4d5e6f702"_s;
            }
            files.append({u"92f3f08 genuine.csf"_s, earlierCsf(u"genuine.csf"_s), {},
                          signaturesOfFile(earlierCsf(u"genuine.csf"_s)), {}});
            files.append({u"92f3f08 genuine.acvn"_s, std::nullopt, earlierFile(u"genuine.acvn"_s),
                          archiveSignatures(earlierFile(u"genuine.acvn"_s)), {}});
        } else {
            // A reading signed here, its files written; imported where it is stored, or into a
            // fresh profile.
            const bool holding = target == 1;
            {
                std::optional<StoreTestProfile> source;
                if (!holding)
                    source.emplace();
                else
                    SEARCH_VERIFY(LocalStore::shared().open(profile.storePath()));
                const std::shared_ptr<Device> reading = m_random.bounded(2) ? clockReading(int(m_seed % 97), 16)
                                                                            : localReading(int(m_seed % 97), 16);
                // Sometimes an excursion beyond a limit: a range without it recomputes other
                // statistics and another alarm status.
                if (m_random.bounded(2)) {
                    reading->RecordList[qsizetype(m_random.bounded(16))].Temperature = 12.5f;
                    reading->parseShadowDataAgain(false);
                }
                QStringList signers;
                for (quint32 i = 0, n = 1 + m_random.bounded(3); i < n; ++i)
                    signers << u"signer%1"_s.arg(i);
                genuineId = storeSigned(*reading, signers);
                const std::shared_ptr<Device> stored = storedReading(genuineId);
                const QJsonObject csf = csfOf(*stored);
                files.append({u"genuine.csf"_s, csf, {}, signaturesOfFile(csf), {}});
                const QByteArray acvn = acvnOf(*stored);
                files.append({u"genuine.acvn"_s, std::nullopt, acvn, archiveSignatures(acvn), {}});
                if (holding) {
                    m_truth.insert(genuineId, {dataOf(*stored), listed(*stored)});
                    m_other = storeSigned(*clockReading(int(m_seed % 97) + 1, 16), {});
                    // A reading of the very same data, stored apart.
                    m_twin = storeSigned(*reading, {});
                } else {
                    source.reset();
                }
            }
            if (!holding)
                SEARCH_VERIFY(LocalStore::shared().open(profile.storePath()));
        }
        if (!m_failures.isEmpty())
            return m_failures;

        for (quint32 i = 0, n = 2 + m_random.bounded(3); i < n; ++i)
            files.append(edited(files.at(int(m_random.bounded(2))), genuineId, int(i)));
        m_genuineId = genuineId;
        checkGenuine(u"before any step"_s);
        for (quint32 step = 0, steps = 3 + m_random.bounded(5); step < steps; ++step) {
            if (m_truth.contains(genuineId) && m_random.bounded(3) == 0) {
                // What the program itself does with the signed reading.
                viewStep(step);
                checkGenuine(u"step %1"_s.arg(step));
                continue;
            }
            if (!m_other.isEmpty() && m_random.bounded(6) == 0) {
                const bool identical = !m_twin.isEmpty() && m_random.bounded(2);
                copySignatureRow(genuineId, identical ? m_twin : m_other);
                checkOther(step, identical ? m_twin : m_other);
                checkGenuine(u"step %1, a row copied"_s.arg(step));
                continue;
            }
            const SearchFile &file = files.at(int(m_random.bounded(quint32(files.size()))));
            const std::shared_ptr<Device> imported = file.csf ? importCsf(*file.csf) : readAcvn(file.acvn);
            ++m_imports;
            check(*imported, file, step);
            checkGenuine(u"step %1, after %2"_s.arg(step).arg(file.name));
            // A file written from what was imported.
            if (m_random.bounded(4) == 0 && files.size() < 12) {
                const QJsonObject again = csfOf(*imported);
                files.append({file.name + u", written again"_s, again, {}, signaturesOfFile(again), {}});
            }
        }
        return m_failures;
    }

    int imports() const { return m_imports; }

private:
    // A failure: its kind, then where it was seen.
    void fail(const QString &kind, const QString &where = QString())
    {
        m_failures << u"%1 | seed %2: %3"_s.arg(kind).arg(m_seed).arg(where);
    }

    qint64 anAmount()
    {
        const qint64 sign = m_random.bounded(2) ? 1 : -1;
        switch (m_random.bounded(3)) {
        case 0:
            return sign * qint64(1 + m_random.bounded(59));
        case 1:
            return sign * 900 * qint64(1 + m_random.bounded(16));
        default:
            return sign * 3600 * qint64(1 + m_random.bounded(15));
        }
    }

    SearchFile edited(const SearchFile &from, const QString &logid, int index)
    {
        SearchFile file = from;
        file.name = u"%1, edit %2:"_s.arg(from.name).arg(index);
        for (quint32 e = 0, edits = 1 + m_random.bounded(3); e < edits; ++e) {
            const quint32 kind = m_random.bounded(8);
            if (kind <= 1) {
                // Times moved: all alike, or each of a few by an amount of its own.
                const bool alike = kind == 0;
                const qint64 amount = anAmount();
                QList<qint64> amounts;
                for (int i = 0; i < 64; ++i)
                    amounts << (alike ? amount : (m_random.bounded(4) == 0 ? anAmount() : 0));
                file.name += alike ? u" all times moved %1 s"_s.arg(amount) : u" some times moved"_s;
                if (file.csf)
                    file.csf = csfWithTimes(*file.csf, [&amounts](const QString &text, int i) {
                        return movedText(text, amounts.value(i % 64));
                    });
                else
                    file.acvn = acvnWithTimes(file.acvn, [&amounts](std::optional<QDateTime> &time, int i) {
                        time = time->addSecs(amounts.value(i % 64));
                    });
            } else if (kind == 2) {
                file.name += u" a value"_s;
                if (file.csf)
                    file.csf = csfWithValue(*file.csf, qsizetype(m_random.bounded(10)), 9.5 + m_random.bounded(10));
                else
                    file.acvn = withArchive(file.acvn, [this](Device &d) {
                        d.RecordList[qsizetype(m_random.bounded(10))].Temperature = 9.5f + float(m_random.bounded(10));
                    });
            } else if (kind == 3) {
                file.name += u" a mark"_s;
                if (file.csf) {
                    QJsonArray records = file.csf->value(u"Records"_s).toArray();
                    const qsizetype at = qsizetype(m_random.bounded(quint32(records.size())));
                    QJsonObject r = records.at(at).toObject();
                    r.insert(u"Mark"_s, 1 - r.value(u"Mark"_s).toInt());
                    records.replace(at, r);
                    file.csf->insert(u"Records"_s, records);
                } else {
                    file.acvn = withArchive(file.acvn, [this](Device &d) {
                        const qsizetype at = qsizetype(m_random.bounded(quint32(d.RecordList.size())));
                        d.RecordList[at].SignBit = qint8(1 - d.RecordList.at(at).SignBit.value_or(0));
                    });
                }
            } else if (kind <= 6) {
                file.name += kind == 4 ? u" a signature added"_s : kind == 5 ? u" a signature removed"_s
                                                                              : u" a signature rewritten"_s;
                editSignatures(file, logid, kind);
            } else if (file.csf) {
                file.auditToken = u"opall1 deleted records %1-%2"_s.arg(m_seed).arg(index);
                file.name += u" an audit entry"_s;
                file.csf = csfWithAuditEntry(*file.csf, u"opall1"_s, file.auditToken);
            }
        }
        file.ownSignatures = file.csf ? signaturesOfFile(*file.csf) : archiveSignatures(file.acvn);
        return file;
    }

    static QByteArray withArchive(const QByteArray &archive, const std::function<void(Device &)> &edit)
    {
        QString why;
        std::shared_ptr<Device> reading = Device::unarchive(archive, &why);
        edit(*reading);
        return Device::archivedData(*reading);
    }

    void editSignatures(SearchFile &file, const QString &logid, quint32 kind)
    {
        const QString time = u"2024-05-0%1T%2:%3:00"_s.arg(3 + m_random.bounded(3))
                                 .arg(8 + m_random.bounded(10), 2, 10, QLatin1Char('0'))
                                 .arg(m_random.bounded(60), 2, 10, QLatin1Char('0'));
        const QString user = u"forger%1"_s.arg(m_random.bounded(3));
        if (file.csf) {
            file.csf = csfWithSignatures(*file.csf, [&](QJsonArray &signs) {
                if (kind == 4 || signs.isEmpty()) {
                    signs.prepend(csfSignature(logid, user, user + u" Name"_s, u"Released"_s, time));
                } else if (kind == 5) {
                    signs.removeAt(qsizetype(m_random.bounded(quint32(signs.size()))));
                } else {
                    const qsizetype at = qsizetype(m_random.bounded(quint32(signs.size())));
                    QJsonObject s = signs.at(at).toObject();
                    s.insert(m_random.bounded(2) ? u"Meaning"_s : u"Username"_s, u"rewritten"_s);
                    signs.replace(at, s);
                }
            });
            return;
        }
        file.acvn = withArchive(file.acvn, [&](Device &d) {
            QList<std::shared_ptr<DeviceLabelModel>> labels = d.deviceLabel.value_or(QList<std::shared_ptr<DeviceLabelModel>>());
            if (kind == 4 || labels.isEmpty()) {
                auto s = std::make_shared<DeviceLabelModel>();
                s->logid = logid;
                s->username = user;
                s->name = user + u" Name"_s;
                s->label = u"Released"_s;
                s->createTime = QDateTime::fromString(time, Qt::ISODate);
                labels.prepend(s);
            } else if (kind == 5) {
                labels.removeAt(qsizetype(m_random.bounded(quint32(labels.size()))));
            } else {
                const qsizetype at = qsizetype(m_random.bounded(quint32(labels.size())));
                auto s = std::make_shared<DeviceLabelModel>(*labels.at(at));
                s->label = u"rewritten"_s;
                labels.replace(at, s);
            }
            d.deviceLabel = labels;
        });
    }

    void check(const Device &imported, const SearchFile &file, quint32 step)
    {
        const QString where = u"step %1, %2 as %3"_s.arg(step).arg(file.name, imported.logid.value_or(u"none"_s));
        const QStringList lines = listed(imported);
        if (QSet<QString>(lines.cbegin(), lines.cend()).size() != lines.size())
            fail(u"a signature listed twice"_s, where + u": "_s + lines.join(u"; "_s));
        const auto truth = m_truth.constFind(imported.logid.value_or(QString()));
        std::optional<QJsonObject> data;
        for (const QString &l : lines) {
            if (l.endsWith(u"|made here"_s)) {
                if (truth == m_truth.cend() || !truth->signatures.contains(l)) {
                    fail(u"a signature made here listed beside another reading"_s, where + u": "_s + l);
                    continue;
                }
                if (!data)
                    data = dataOf(imported);
                if (*data != truth->data)
                    fail(u"a signature made here listed beside other data or times"_s, where + u": "_s + l);
            } else if (!file.ownSignatures.contains(l)) {
                fail(u"a signature that came in another file listed"_s, where + u": "_s + l);
            }
        }
        // Every export lists what the window lists.
        const QStringList exported = csfSigners(imported);
        if (exported.size() != lines.size())
            fail(u"the export lists other signatures than the window"_s,
                 where + u": %1 against %2"_s.arg(exported.size()).arg(lines.size()));
        if (!file.auditToken.isEmpty()) {
            for (const UserLog &entry : LocalStore::shared().findAll<UserLog>(u"detail"_s, file.auditToken).value) {
                if (entry.logid != imported.logid.value_or(QString()))
                    fail(u"a file's audit entry kept under another data set"_s, where + u": "_s + entry.logid);
            }
        }
    }

    void checkOther(quint32 step, const QString &onto)
    {
        const std::shared_ptr<Device> other = storedReading(onto);
        for (const QString &l : listed(*other))
            fail(u"a signature row copied onto another reading listed as its signature"_s,
                 u"step %1, onto %2: %3"_s.arg(step).arg(onto == m_twin ? u"identical data"_s : u"other data"_s, l));
        if (!csfSigners(*other).isEmpty())
            fail(u"a signature row copied onto another reading exported as its signature"_s, u"step %1"_s.arg(step));
        const StoreFetch<std::optional<DeviceLogSummary>> row = DeviceLogSummaries::fetchOne(LocalStore::shared(), onto);
        if (!row || !row.value || row.value->isSigned)
            fail(u"the reading a signature row was copied onto counted as signed"_s, u"step %1"_s.arg(step));
    }

    // The signed reading stored here, as the window and every export show it: every
    // genuine signature, nothing else, and the history counting it signed.
    void checkGenuine(const QString &where)
    {
        const auto truth = m_truth.constFind(m_genuineId);
        if (truth == m_truth.cend())
            return;
        const std::shared_ptr<Device> stored = storedReading(m_genuineId);
        checkView(*stored, nullptr, where + u", as stored"_s);
        const StoreFetch<std::optional<DeviceLogSummary>> row = DeviceLogSummaries::fetchOne(LocalStore::shared(), m_genuineId);
        if (!row || !row.value || row.value->isSigned != !truth->signatures.isEmpty())
            fail(u"the history does not count the signed reading as signed"_s, where);
    }

    // A view of the signed reading (`range`: the records it exports, none for all): it lists
    // and exports exactly the reading's signatures.
    void checkView(Device &view, const DeviceDataRecordList *range, const QString &where)
    {
        const SignedTruth &truth = m_truth[m_genuineId];
        const QStringList lines = listed(view);
        for (const QString &l : truth.signatures) {
            if (!lines.contains(l))
                fail(u"a genuine signature not listed"_s, where + u": "_s + l);
        }
        for (const QString &l : lines) {
            if (!truth.signatures.contains(l))
                fail(u"a foreign signature listed beside the signed reading"_s, where + u": "_s + l);
        }
        if (csfSigners(view).size() != truth.signatures.size())
            fail(u"the CSF export does not list the genuine signatures"_s,
                 where + u": %1 of %2"_s.arg(csfSigners(view).size()).arg(truth.signatures.size()));
        QTemporaryDir dir;
        const QString acvn = dir.filePath(u"view.acvn"_s);
        QString error;
        if (!AcvnFile::exportAcvn(acvn, view, range ? *range : view.RecordList, &error)) {
            fail(u"the ACVN export failed"_s, where + u": "_s + error);
            return;
        }
        QFile file(acvn);
        const qsizetype labels = file.open(QIODevice::ReadOnly) ? archiveSignatures(file.readAll()).size() : -1;
        if (labels != truth.signatures.size())
            fail(u"the ACVN export does not list the genuine signatures"_s,
                 where + u": %1 of %2"_s.arg(labels).arg(truth.signatures.size()));
    }

    // The PDF's signature pages and the workbook's signature sheet of an export of `range`
    // list every genuine signature, and nothing else.
    void checkReports(const Device &view, const DeviceDataRecordList &range, const QString &where)
    {
        const SignedTruth &truth = m_truth[m_genuineId];
        QStringList signers;
        for (const QString &l : truth.signatures)
            signers << l.section(u'|', 0, 0);
        QTemporaryDir dir;
        QString error;
        const QString book = dir.filePath(u"view.xlsx"_s);
        if (!ExcelCreator().exportXls(book, false, true, view, QString(), range, &error)) {
            fail(u"the workbook export failed"_s, where + u": "_s + error);
            return;
        }
        const std::optional<XlsxReader::Workbook> read = XlsxReader::read(book, &error);
        const XlsxReader::Sheet *sheet = read ? read->sheet(u"签名信息"_s) : nullptr;
        QStringList sheetSigners;
        for (int row = 1; sheet && !sheet->text(u"B%1"_s.arg(row + 1)).isEmpty(); ++row)
            sheetSigners << sheet->text(u"B%1"_s.arg(row + 1));
        if (sheetSigners != signers)
            fail(u"the workbook does not list the genuine signatures"_s,
                 where + u": "_s + sheetSigners.join(u", "_s) + u" against "_s + signers.join(u", "_s));
        if (!ComplianceMode::isOn() && !ComplianceMode::switchOn()) {
            fail(u"the compliance mode could not be switched on"_s, where);
            return;
        }
        const QString pdf = dir.filePath(u"view.pdf"_s);
        PDFCreator creator;
        if (!creator.exportPDF(pdf, true, view, QString(), range)) {
            fail(u"the PDF export failed"_s, where + u": "_s + creator.errorString());
            return;
        }
        QString pages;
        for (const QString &page : PdfInspection::pages(pdf)) {
            if (page.contains(u"签名信息"_s))
                pages += page;
        }
        for (const QString &signer : std::as_const(signers)) {
            if (!pages.contains(signer))
                fail(u"the PDF does not list a genuine signature"_s, where + u": "_s + signer);
        }
        if (signers.isEmpty() != pages.isEmpty())
            fail(u"the PDF's signature pages are not those of the genuine signatures"_s, where);
    }

    // The threshold editor confirmed with or without a change, Filter data and export, the
    // reading opened again in another zone with its file imported there, or signed again.
    void viewStep(quint32 step)
    {
        const QString where = u"step %1"_s.arg(step);
        const std::shared_ptr<Device> stored = storedReading(m_genuineId);
        switch (m_random.bounded(4)) {
        case 0: {
            const bool change = m_random.bounded(2);
            std::shared_ptr<Device> view = stored->copy();
            *view->config = *stored->config;
            view->RecordList = stored->RecordList;
            view->TagRecordList = stored->TagRecordList;
            if (change)
                view->config->TempAlarmHigh1 = 8.5 + m_random.bounded(5);
            checkView(*view, nullptr, where + (change ? u", a limit changed"_s : u", the limits confirmed"_s));
            break;
        }
        case 1: {
            std::shared_ptr<Device> copy = stored->copy();
            const qsizetype from = qsizetype(m_random.bounded(quint32(copy->RecordList.size() - 1)));
            const DeviceDataRecordList range =
                copy->RecordList.mid(from, 1 + qsizetype(m_random.bounded(quint32(copy->RecordList.size() - from))));
            DeviceDataRecordList whole = std::exchange(copy->RecordList, range);
            copy->parseShadowDataAgain(false);
            copy->RecordList = std::move(whole);
            const QString filtered = where + u", filtered %1 of %2 records"_s.arg(range.size()).arg(copy->RecordList.size());
            checkView(*copy, &range, filtered);
            checkReports(*copy, range, filtered);
            break;
        }
        case 2: {
            static const QList<QByteArray> zones{"Antarctica/Troll", "Australia/Lord_Howe", "America/New_York",
                                                 "Asia/Kathmandu", "Pacific/Chatham", "Europe/Dublin", "UTC"};
            const QByteArray zone = zones.at(qsizetype(m_random.bounded(quint32(zones.size()))));
            const QJsonObject csf = csfOf(*stored);
            const QByteArray archive = acvnOf(*stored);
            const ZoneScope there(zone);
            const QString in = where + u", in "_s + QString::fromLatin1(zone);
            checkView(*storedReading(m_genuineId), nullptr, in + u", reopened"_s);
            for (const std::shared_ptr<Device> &imported : {importCsf(csf), readAcvn(archive)}) {
                ++m_imports;
                if (imported->logid != m_genuineId)
                    fail(u"the signed reading's own file not taken for it in another zone"_s, in);
                else
                    checkView(*imported, nullptr, in + u", its file imported"_s);
            }
            break;
        }
        default: {
            const QString signer = u"again%1"_s.arg(step);
            SignatureFiles::storeSignature(m_genuineId, signer);
            const QStringList lines = listed(*storedReading(m_genuineId));
            const auto made = std::find_if(lines.cbegin(), lines.cend(),
                                           [&signer](const QString &l) { return l.startsWith(signer + u'|'); });
            if (made == lines.cend())
                fail(u"a signature made again not listed"_s, where);
            else
                m_truth[m_genuineId].signatures << *made;
            break;
        }
        }
    }

    quint32 m_seed;
    QRandomGenerator m_random;
    QHash<QString, SignedTruth> m_truth;
    QString m_other;
    QString m_twin;
    QString m_genuineId;
    QStringList m_failures;
    int m_imports = 0;
};

} // namespace

class tst_SignatureSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void signaturesStayWithTheirData()
    {
        const ZoneScope berlin("Europe/Berlin");
        const int seeds = qEnvironmentVariableIsSet("CORVANE_SIGNATURE_SEEDS")
                              ? qEnvironmentVariableIntValue("CORVANE_SIGNATURE_SEEDS")
                              : 200;
        const quint32 first = quint32(qEnvironmentVariableIntValue("CORVANE_SIGNATURE_FIRST_SEED"));
        QStringList failures;
        int imports = 0;
        int failingSeeds = 0;
        QMap<QString, int> kinds;
        for (quint32 seed = first; seed < first + quint32(seeds); ++seed) {
            SignatureSearch search(seed);
            const QStringList found = search.run();
            failingSeeds += found.isEmpty() ? 0 : 1;
            for (const QString &failure : found)
                ++kinds[failure.section(u" | "_s, 0, 0)];
            failures << found;
            imports += search.imports();
        }
        qInfo("%d seeds from %u, %d imports, %lld failures in %d seeds", seeds, first, imports, qint64(failures.size()),
              failingSeeds);
        for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
            qInfo("%6d %s", it.value(), qPrintable(it.key()));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 20).join(u'\n')));
    }
};

#undef SEARCH_VERIFY

CORVANE_TEST_MAIN(tst_SignatureSearch)
#include "tst_signaturesearch.moc"
