// A reading whose every field a user types holds the longest text the field takes (the
// remark and the full name 32,767 characters, of the kinds the files escape most dearly; the
// logger's texts to their widths; the user name and the sign meaning to their limits):
// exported to CSF and ACVN, both import back with every text whole, and the PDF report and
// the workbook are written.

#include "FakeScheduler.h"
#include "HistoryFixtures.h"
#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/model/DeviceLabelModel.h"
#include "foundation/model/UserLogModel.h"
#include "foundation/store/LocalStore.h"
#include "frame/compliance/SignatureRecords.h"
#include "pages/history/jobs/HistoryImport.h"
#include "pages/history/list/QVHistoryCenterViewController.h"
#include "pages/history/panel/QVHistoryRightViewController.h"
#include "pages/history/remark/QVCmmtVC.h"
#include "reports/files/AcvnFile.h"
#include "reports/files/DataSetEntries.h"
#include "reports/files/QVCommonFileCreator.h"
#include "reports/pdf/PDFCreator.h"
#include "reports/xlsx/ExcelCreator.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/StoredReadings.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVTableView.h"
#include "toolkit/QVTextField.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// What a text field takes at most (QLineEdit's length), where no shorter limit is set.
constexpr qsizetype kFieldLength = 32767;

// `pattern` repeated to exactly `length` units.
QString filled(const QString &pattern, qsizetype length)
{
    QString text = pattern.repeated(length / pattern.size() + 1);
    text.truncate(length);
    return text;
}

// Mostly characters the JSON writer escapes as \uXXXX (six bytes each), with CJK, emoji,
// quotes, backslashes and line breaks among them.
QString dearestText(qsizetype length)
{
    QString pattern;
    for (char16_t c = 1; c < 0x20; ++c) {
        if (c != u'\t' && c != u'\n' && c != u'\r' && c != u'\b' && c != u'\f')
            pattern += QChar(c);
    }
    return filled(pattern + u"备注😀\"\\\t\n/"_s, length);
}

QStringList sortedDetails(QList<QString> details)
{
    std::sort(details.begin(), details.end());
    return details;
}

// The remark command of the history page, with its editor answered.
void remarkThroughThePage(const QString &remark)
{
    FakeScheduler clock;
    QVHistoryRightViewController panel{nullptr, &clock};
    QVHistoryCenterViewController list{nullptr, &clock};
    ScopedModalRunner runner{[&remark](QVBaseWindowController &window) {
        if (auto *editor = qobject_cast<QVCmmtVC *>(&window)) {
            editor->cmt()->setText(remark);
            editor->save();
        }
        return 0;
    }};
    list.setRightVC(&panel);
    list.resize(1200, 800);
    list.show();
    QTRY_VERIFY_WITH_TIMEOUT(!list.isLoading(), TestSupport::kPatienceMs);
    list.tableView()->selectionModel()->select(list.tableView()->model()->index(0, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list.editWMBackup();
}

// A JSON string's bytes as written in a file, and the text they stand for.
struct WrittenText
{
    QByteArray bytes;
    QString text;
};

// `unit` repeated to fill `bytes`, the rest in "x".
WrittenText writtenTo(const WrittenText &unit, qsizetype bytes)
{
    const qsizetype count = bytes / unit.bytes.size();
    const qsizetype rest = bytes - count * unit.bytes.size();
    return {unit.bytes.repeated(count) + QByteArray(rest, 'x'), unit.text.repeated(count) + QString(rest, u'x')};
}

WrittenText operator+(const WrittenText &a, const WrittenText &b)
{
    return {a.bytes + b.bytes, a.text + b.text};
}

// The golden file with the texts of `texts` (member path to a JSON string's bytes, written
// into the file as they stand) in place of its own.
QByteArray goldenWith(const QList<QPair<QString, QByteArray>> &texts)
{
    QFile golden(TestSupport::testDataPath(u"data/files/golden.json"_s));
    if (!golden.open(QIODevice::ReadOnly))
        return {};
    QJsonObject document = QJsonDocument::fromJson(golden.readAll()).object();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QStringList path = texts.at(i).first.split(u'.');
        const QString marker = u"@@text%1@@"_s.arg(i);
        QJsonObject section = document.value(path.at(0)).toObject();
        if (path.size() == 2) {
            section.insert(path.at(1), marker);
        } else { // Parameter.Signs.<member> of the first signature
            QJsonArray list = section.value(path.at(1)).toArray();
            QJsonObject entry = list.at(0).toObject();
            entry.insert(path.at(2), marker);
            list.replace(0, entry);
            section.insert(path.at(1), list);
        }
        document.insert(path.at(0), section);
    }
    QByteArray text = QJsonDocument(document).toJson(QJsonDocument::Indented);
    for (qsizetype i = 0; i < texts.size(); ++i)
        text.replace("\"@@text" + QByteArray::number(i) + "@@\"", '"' + texts.at(i).second + '"');
    return text;
}

} // namespace

class tst_LongestTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    void cleanup() { Constants::getInstance()->setCurrentUser(std::nullopt); }

    void everyFileOfTheLongestTextsReadsBack()
    {
        QTemporaryDir dir;
        const QString csf = dir.filePath(u"longest.csf"_s);
        const QString acvn = dir.filePath(u"longest.acvn"_s);
        const QString remark = dearestText(kFieldLength);
        SystemUser signer;
        signer.username = u"质量经理QA\"\\01234"_s.left(12);
        signer.name = filled(u"张\"伟\\😀Ünïcødé "_s, kFieldLength);
        signer.type = 0;
        signer.status = 0;
        signer.authority = 31;
        const QString meaning = filled(u"审核\"\\批准😀"_s, 20);
        // The logger's texts, printable ASCII to the widths of its fields.
        const QString ascii = u"\"\\/ <>&'{}[]:,#~"_s;
        DevicePtr reading = HistoryFixtures::reading(u"MirEX8TH"_s, filled(ascii, 13), 0);
        DeviceConfig &c = *reading->config;
        c.TravelNum = filled(u"N"_s + ascii, 13);
        c.TravelDesc = filled(u"D"_s + ascii, 101);
        c.deviceName = filled(u"L"_s + ascii, 35);
        c.ConfigureCode = filled(u"C"_s + ascii, 12);
        c.Password = filled(ascii, 6);

        QStringList details;
        QList<DeviceLabel> signatures;
        {
            StoreTestProfile profile;
            QSettings().setValue(u"fda"_s, true);
            Constants::getInstance()->setCurrentUser(signer);
            const QString logid = HistoryFixtures::store(*reading, QDateTime::currentDateTime().addSecs(-60));
            reading->logid = logid;
            reading->logName = LocalStore::shared().findFirst<DeviceLog>(u"logid"_s, logid).value->logName;
            remarkThroughThePage(remark);
            QTRY_COMPARE_WITH_TIMEOUT(LocalStore::shared().findFirst<DeviceLog>(u"logid"_s, logid).value->comment,
                                      remark, TestSupport::kPatienceMs);
            const StoreResult signedNow = SignatureRecords::sign(signer, logid, StoredReadings::shownDigest(logid), meaning);
            QVERIFY2(signedNow, qPrintable(signedNow.error));
            // The user name typed at a failed login goes into its entry whole.
            QVERIFY(Constants::addLog(u"System"_s, AuditOperation::Login, AuditCategory::Administration,
                                      localizedFormat(u"用户%@登录失败,用户名或密码不正确"_s, {remark})));
            const StoreFetch<QList<UserLog>> entries = DataSetEntries::runAuditEntries();
            QVERIFY(entries);
            for (const UserLog &entry : entries.value)
                details.append(entry.detail);
            QVERIFY2(std::any_of(details.cbegin(), details.cend(),
                                 [&remark](const QString &d) { return d.endsWith(remark) && d.contains(u"备注为"_s); }),
                     "the remark's entry holds the whole remark");
            signatures = SignatureRecords::ofDataSet(logid).value;
            QCOMPARE(signatures.size(), 1);
            QCOMPARE(signatures.first().name, signer.name);

            QString error;
            QVERIFY2(QVCommonFileCreator().exportCommonFile(csf, *reading, &error), qPrintable(error));
            QVERIFY2(AcvnFile::exportAcvn(acvn, *reading, reading->RecordList, &error), qPrintable(error));
            PDFCreator pdf;
            QVERIFY2(pdf.exportPDF(dir.filePath(u"longest.pdf"_s), false, *reading, QString(), reading->RecordList),
                     qPrintable(pdf.errorString()));
            QVERIFY2(ExcelCreator().exportXls(dir.filePath(u"longest.xlsx"_s), false, false, *reading, QString(),
                                              reading->RecordList, &error),
                     qPrintable(error));
        }

        // Read back where none of it is stored yet.
        StoreTestProfile profile;
        QSettings().setValue(u"fda"_s, true);
        for (const QString &path : {csf, acvn}) {
            const HistoryImport::Outcome outcome = HistoryImport::read(path);
            QVERIFY2(outcome.device, qPrintable(path + u": "_s + outcome.error));
            const DeviceConfig &back = *outcome.device->config;
            QCOMPARE(back.Serial, c.Serial);
            QCOMPARE(back.TravelNum, c.TravelNum);
            QCOMPARE(back.TravelDesc, c.TravelDesc);
            QCOMPARE(back.deviceName, c.deviceName);
            QCOMPARE(back.ConfigureCode, c.ConfigureCode);
            QCOMPARE(back.Password, c.Password);
            QVERIFY(outcome.device->deviceLabel && outcome.device->deviceLabel->size() == 1);
            const DeviceLabelModel &carried = *outcome.device->deviceLabel->first();
            QCOMPARE(carried.name, signer.name);
            QCOMPARE(carried.username, signer.username);
            QCOMPARE(carried.label, meaning);
            if (outcome.kind == HistoryImport::Kind::Acvn) {
                QVERIFY(outcome.device->userLog);
                QStringList carriedDetails;
                for (const std::shared_ptr<UserLogModel> &entry : *outcome.device->userLog)
                    carriedDetails.append(entry->detail);
                QCOMPARE(sortedDetails(carriedDetails), sortedDetails(details));
            }
        }
        // The CSF file's entries are stored, each whole.
        const QList<UserLog> imported =
            LocalStore::shared().findAll<UserLog>(StoreQuery::byAttribute(u"imported"_s, true)).value;
        QStringList importedDetails;
        for (const UserLog &entry : imported)
            importedDetails.append(entry.detail);
        QCOMPARE(sortedDetails(importedDetails), sortedDetails(details));
        const QList<DeviceLabel> importedSignatures = LocalStore::shared().findAll<DeviceLabel>().value;
        QCOMPARE(importedSignatures.size(), 1);
        QCOMPARE(importedSignatures.first().name, signer.name);
    }

    // A file another program wrote with every text as long as the reader takes, counted as
    // written, in the forms this program writes otherwise: byte-order marks written raw (the
    // program escapes one that opens a text, which Qt's reader would drop), surrogates
    // standing alone and control characters written as escapes, noncharacters raw. Whatever
    // the program imports it exports, to CSF and ACVN, and both read back with every text
    // whole.
    void aFileAtTheReadersBoundsExportsAndReadsBack()
    {
        const WrittenText mark{"\xEF\xBB\xBF", QString(QChar(0xFEFF))};
        const WrittenText escapedMark{"\\ufeff", QString(QChar(0xFEFF))};
        const WrittenText lowHalf{"\\udc00", QString(QChar(0xDC00))};
        const QList<QPair<QString, WrittenText>> written{
            {u"Parameter.TravelDesc"_s, writtenTo(mark, 4096)},
            {u"Parameter.TravelNum"_s, escapedMark + writtenTo(mark, 4096 - 6)},
            {u"Parameter.DeviceName"_s, writtenTo({"\\ud800", QString(QChar(0xD800))}, 4096)},
            {u"Device.CfgCodeDesc"_s, writtenTo({"\\u0001\\\"\\\\", u"\u0001\"\\"_s}, 4096)},
            {u"Device.SerialNum"_s, writtenTo({"\xEF\xBF\xBF", QString(QChar(0xFFFF))}, 4096)},
            {u"Parameter.Signs.Fullname"_s, writtenTo(mark, 1024 * 1024)},
            {u"Parameter.Signs.Meaning"_s, escapedMark + writtenTo(lowHalf + mark, 1024 * 1024 - 6)},
        };
        QList<QPair<QString, QByteArray>> bytes;
        QStringList expected;
        for (const auto &[path, text] : written) {
            bytes.append({path, text.bytes});
            expected << text.text;
        }
        QCOMPARE(expected.at(0).count(QChar(0xFEFF)), 1365);
        const std::optional<QByteArray> file = QVCommonFileCreator::encodeCSFText(goldenWith(bytes));
        QVERIFY(file);
        QTemporaryDir dir;
        const QString imported = dir.filePath(u"bounds.csf"_s);
        {
            QFile out(imported);
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(*file) == file->size());
        }
        const auto textsOf = [](const Device &device) {
            const DeviceConfig &c = *device.config;
            const DeviceLabelModel *sign = device.deviceLabel && !device.deviceLabel->isEmpty()
                ? device.deviceLabel->first().get() : nullptr;
            return QStringList{c.TravelDesc.value_or(QString()), c.TravelNum.value_or(QString()),
                               c.deviceName.value_or(QString()), c.ConfigureCode.value_or(QString()),
                               c.Serial.value_or(QString()), sign ? sign->name : QString(),
                               sign ? sign->label : QString()};
        };

        const QString csf = dir.filePath(u"again.csf"_s);
        const QString acvn = dir.filePath(u"again.acvn"_s);
        {
            StoreTestProfile profile;
            QSettings().setValue(u"fda"_s, true);
            const HistoryImport::Outcome outcome = HistoryImport::read(imported);
            QVERIFY2(outcome.device, qPrintable(outcome.error));
            QCOMPARE(textsOf(*outcome.device), expected);
            QString error;
            QVERIFY2(QVCommonFileCreator().exportCommonFile(csf, *outcome.device, &error), qPrintable(error));
            QVERIFY2(AcvnFile::exportAcvn(acvn, *outcome.device, outcome.device->RecordList, &error),
                     qPrintable(error));
        }
        for (const QString &path : {csf, acvn}) {
            StoreTestProfile profile;
            QSettings().setValue(u"fda"_s, true);
            const HistoryImport::Outcome outcome = HistoryImport::read(path);
            QVERIFY2(outcome.device, qPrintable(path + u": "_s + outcome.error));
            QCOMPARE(textsOf(*outcome.device), expected);
        }
    }
};

CORVANE_TEST_MAIN(tst_LongestTexts)
#include "tst_longesttexts.moc"

