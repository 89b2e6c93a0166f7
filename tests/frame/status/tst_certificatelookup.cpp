/*
 * Checks the calibration certificate lookup from a logger's read to the file on disk, with a local
 * HTTP server in the place of the calibration service. init() gives each test a fresh lookup, an
 * empty request log and a Presenter whose callbacks append to m_seen. Certificate windows are met
 * by a ScopedModalRunner, which copies their labels and may start the download before it answers
 * them. Replies come in later, so a test waits with settle() or a QTRY macro before it compares.
 * The last test takes the same path through the status panel and its notifications.
 */
#include "cloud/CloudHosts.h"
#include "cloud/CloudHttp.h"
#include "cloud/QVNet.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "frame/status/QVDeviceInfoLeftViewController.h"
#include "frame/status/certificate/CalibrationCertificateLookup.h"
#include "frame/status/certificate/CertificatePanelHook.h"
#include "frame/status/certificate/QVCalibrationCerWindownVC.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/cloud/LocalCloudServer.h"
#include "toolkit/QVCustomButton.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kQuery = u"/api/DataLog/Query"_s;
const QString kDownload = u"/api/DataLog/DownLoadFile"_s;
// Served by init() unless a test sets another reply. The serial number is the one the tests give
// their loggers, and firmware_version is a JSON number among strings, which
// clickShowsCertificate() uses to check its conversion to text.
const QByteArray kCertificateReply = R"({"state":"success","data":{
    "serial_number":"HP2403001","model":"HDQ-6 Pro","certificate_number":"CAL-2026-0042",
    "expiration_at":"2027-03-01T00:00:00","validation_at":"2026-03-01T00:00:00","customer_name":"Cold Chain Ltd",
    "series":"HDQ","firmware_version":1.4}})";

DevicePtr loggerOf(const QString &className, const QString &serial)
{
    DevicePtr device = DeviceClasses::create(className);
    // The serial number the query is made with is kept in the config, so a class that comes
    // without one gets it here before the assignment below.
    if (!device->config)
        device->config = std::make_shared<DeviceConfig>();
    device->config->Serial = serial;
    return device;
}

CloudServerResponse pdf(const QByteArray &body)
{
    CloudServerResponse response;
    response.contentType = "application/pdf";
    response.body = body;
    return response;
}

// What the lookup reported since init(): the arguments of the Presenter's callbacks in order, and
// for each certificate window a map from caption to the text beside it. An empty list is evidence
// too, that nothing of that kind was reported.
struct Seen
{
    QStringList requestFailed;
    QStringList downloaded;
    QStringList downloadFailed;
    QList<QMap<QString, QString>> windows;
};

} // namespace

// The certificate lookup of the status panel against the local calibration server.
class tst_CertificateLookup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Must come before the application is initialised, so that a path worked out from the home
        // directory falls in the temporary one; init() removes the certificate folder with all its
        // contents.
        qputenv("HOME", m_home.path().toUtf8());
        // Qt prefers XDG_CONFIG_HOME to ~/.config, so a value inherited from the shell would lead
        // the settings past the temporary home.
        qunsetenv("XDG_CONFIG_HOME");
        TestSupport::initTestApplication();
        QVERIFY(m_server.start());
        CloudHosts::shared().setCalibrationBase(m_server.baseUrl());
        setCloudTimeLimitCap(TestSupport::kCloudTimeLimitMs);
        QVCalibrationCerWindownVC::setDownloadDelayMs(0);
    }

    void init()
    {
        m_server.clearRequests();
        m_server.setResponse(kQuery, CloudServerResponse::json(kCertificateReply));
        QDir(QVNet::certificateFolder()).removeRecursively();
        m_seen = {};
        // Dropped before the make_unique below, which would otherwise build the new runner while
        // the old one is still alive and destroy the old one after it.
        m_runner.reset();
        m_lookup = std::make_unique<CalibrationCertificateLookup>(nullptr);
        CalibrationCertificateLookup::Presenter presenter;
        presenter.showRequestFailed = [this](const QString &m) { m_seen.requestFailed.append(m); };
        presenter.showDownloaded = [this](const QString &p) { m_seen.downloaded.append(p); };
        presenter.showDownloadFailed = [this](const QString &m) { m_seen.downloadFailed.append(m); };
        m_runner = std::make_unique<ScopedModalRunner>([this](QVBaseWindowController &base) {
            auto *window = qobject_cast<QVCalibrationCerWindownVC *>(&base);
            // Windows of other kinds are answered with 0 and leave no entry, so m_seen.windows
            // counts certificate windows alone.
            if (!window)
                return 0;
            QMap<QString, QString> shown;
            for (const char *caption : {"证书编号", "客户名称", "器具名称", "型号/规格", "器具编号", "验证日期", "有效日期"})
                shown.insert(QString::fromUtf8(caption), window->valueLabel(QString::fromUtf8(caption))->text());
            m_seen.windows.append(shown);
            // Read when the window opens, not when the runner is built, so a test can still set
            // the flag after init() has cleared it.
            if (m_downloadFromWindow)
                window->downloadCER();
            return 0;
        });
        m_lookup->setPresenter(presenter);
        m_downloadFromWindow = false;
    }

    void buttonAfterRead_data();
    void buttonAfterRead();
    void clickShowsCertificate();
    void errorsOnlyWhenAsked();
    void redirectedQuerySaysWhereItWasSent();
    void unplugged();
    void download();
    void failedDownloadKeepsCertificate();
    void statusPanelButton();

private:
    int queries() const
    {
        // Counts since the last clearRequests(). Each match adds 1 through the bool, and requests
        // to other paths, such as the download, add 0.
        int n = 0;
        for (const CloudServerRequest &request : m_server.requests())
            n += request.path == kQuery;
        return n;
    }
    // The lookup has asked the server this many times and handled every answer.
    bool settle(int expectedQueries)
    {
        // Both conditions are needed: the server logs a request before the lookup has handled its
        // answer, and isQuerying() alone is also false when nothing was asked. The count is a
        // total since init(), so a test that connects twice waits for 2. With 0 expected it
        // returns at once if no query is running.
        return QTest::qWaitFor([&] { return queries() >= expectedQueries && !m_lookup->isQuerying(); },
                               TestSupport::kPatienceMs);
    }

    // Members are destroyed in reverse order, so the lookup goes before the server it talks to and
    // the temporary home.
    QTemporaryDir m_home;
    LocalCloudServer m_server;
    std::unique_ptr<CalibrationCertificateLookup> m_lookup;
    std::unique_ptr<ScopedModalRunner> m_runner;
    Seen m_seen;
    bool m_downloadFromWindow = false;
};

void tst_CertificateLookup::buttonAfterRead_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("queries");
    QTest::addColumn<bool>("visible");
    QTest::newRow("HDQ-6 Pro with a certificate") << u"HDQ6GPro"_s << kCertificateReply << 1 << true;
    QTest::newRow("HDQ-6 Pro without one") << u"HDQ6GPro"_s << QByteArray(R"({"state":"success","data":{}})") << 1
                                           << false;
    QTest::newRow("HDQ-6 Pro, no data member") << u"HDQ6GPro"_s << QByteArray(R"({"state":"success"})") << 1 << false;
    // The data member is filled here, so it is the state alone that keeps the button hidden.
    QTest::newRow("HDQ-6 Pro, refused") << u"HDQ6GPro"_s << QByteArray(R"({"state":"fail","data":{"a":1}})") << 1
                                        << false;
    // The button can never show for other models, so nothing is asked for them.
    QTest::newRow("other model") << u"KQ5"_s << kCertificateReply << 0 << false;
}

// After a read only the HDQ-6 Pro is looked up, and the button shows only with data; the
// query names the brand's table and the logger's serial number.
void tst_CertificateLookup::buttonAfterRead()
{
    QFETCH(QString, className);
    QFETCH(QByteArray, reply);
    QFETCH(int, queries);
    QFETCH(bool, visible);
    m_server.setResponse(kQuery, CloudServerResponse::json(reply));
    m_lookup->deviceConnect(loggerOf(className, u"HP2403001"_s));
    QVERIFY(settle(queries));
    // settle() accepts more queries than expected; this comparison rules out a surplus one, and
    // for the other model it rules out the first.
    QCOMPARE(this->queries(), queries);
    QCOMPARE(m_lookup->buttonVisible(), visible);
    QVERIFY(m_seen.windows.isEmpty());
    QVERIFY(m_seen.requestFailed.isEmpty());
    if (queries) {
        const CloudServerRequest request = *m_server.lastRequest(kQuery);
        QCOMPARE(request.method, "POST"_ba);
        QCOMPARE(QJsonDocument::fromJson(request.body).object(),
                 (QJsonObject{{u"tableName"_s, u"Corvane"_s}, {u"serialNumber"_s, u"HP2403001"_s}}));
    }
}

void tst_CertificateLookup::clickShowsCertificate()
{
    const DevicePtr logger = loggerOf(u"HDQ6GPro"_s, u"HP2403001"_s);
    m_lookup->deviceConnect(logger);
    QVERIFY(settle(1));
    // The click sends a query of its own instead of reusing the read's answer, as
    // errorsOnlyWhenAsked() shows by taking the server away in between; hence the wait for the
    // window.
    m_lookup->buttonClicked();
    QTRY_COMPARE_WITH_TIMEOUT(m_seen.windows.size(), 1, TestSupport::kPatienceMs);
    const QMap<QString, QString> shown = m_seen.windows.first();
    QCOMPARE(shown.value(u"证书编号"_s), u"CAL-2026-0042"_s);
    QCOMPARE(shown.value(u"客户名称"_s), u"Cold Chain Ltd"_s);
    // The reply has no field for this caption. The text depends on whether the logger is
    // disposable, so the expected value is worked out from the logger too.
    QCOMPARE(shown.value(u"器具名称"_s), logger->isDisposable() ? u"一次性记录仪"_s : u"重复性记录仪"_s);
    QCOMPARE(shown.value(u"型号/规格"_s), u"HDQ-6 Pro"_s);
    QCOMPARE(shown.value(u"器具编号"_s), u"HP2403001"_s);
    QCOMPARE(shown.value(u"有效日期"_s), u"2027-03-01T00:00:00"_s);
    QCOMPARE(m_lookup->caliCeWC()->model().firmware_version, u"1.4"_s);

    // A logger without a serial number: the click does nothing.
    m_lookup->deviceConnect(loggerOf(u"HDQ6GPro"_s, u""_s));
    m_server.clearRequests();
    m_lookup->buttonClicked();
    // Checked together with the count, since a query just started need not have reached the server
    // yet.
    QVERIFY(!m_lookup->isQuerying());
    QCOMPARE(queries(), 0);
}

// An unreachable server is reported for a click only, as "请求失败"; the button stays.
void tst_CertificateLookup::errorsOnlyWhenAsked()
{
    const DevicePtr logger = loggerOf(u"HDQ6GPro"_s, u"HP2403001"_s);
    m_lookup->deviceConnect(logger);
    QVERIFY(settle(1));
    QVERIFY(m_lookup->buttonVisible());
    CloudServerResponse gone;
    // The server still logs such a request, which lets settle(2) below wait for the failed query
    // as for an answered one.
    gone.closeWithoutReply = true;
    m_server.setResponse(kQuery, gone);

    m_lookup->deviceConnect(logger);
    QVERIFY(settle(2));
    QVERIFY(m_seen.requestFailed.isEmpty());
    m_lookup->buttonClicked();
    QTRY_COMPARE_WITH_TIMEOUT(m_seen.requestFailed, QStringList{u"请求失败"_s}, TestSupport::kPatienceMs);
    QVERIFY(m_seen.windows.isEmpty());
}

// A query the server redirects is not sent on as a GET; the user who asked reads that it was
// redirected and where, not "request failed".
void tst_CertificateLookup::redirectedQuerySaysWhereItWasSent()
{
    const DevicePtr logger = loggerOf(u"HDQ6GPro"_s, u"HP2403001"_s);
    m_lookup->deviceConnect(logger);
    QVERIFY(settle(1));
    // By the HTTP standard a client follows a 303 with a GET, which would drop the posted table
    // name and serial number. The target is on the same server, so a followed redirect would show
    // up in its log.
    const CloudServerResponse moved = CloudServerResponse::redirect(303, m_server.url(u"/query-page"_s));
    m_server.setResponse(kQuery, moved);

    m_lookup->buttonClicked();
    QTRY_COMPARE_WITH_TIMEOUT(m_seen.requestFailed.size(), 1, TestSupport::kPatienceMs);
    const QString shown = m_seen.requestFailed.constFirst();
    QVERIFY2(shown.contains(u"重定向到了"_s) && shown.contains(m_server.url(u"/query-page"_s)), qPrintable(shown));
    QVERIFY(!m_server.lastRequest(u"/query-page"_s));
    QVERIFY(m_seen.windows.isEmpty());
}

// Unplugged: the button stays but is inactive, and clicks ask nothing until the next read.
void tst_CertificateLookup::unplugged()
{
    const DevicePtr logger = loggerOf(u"HDQ6GPro"_s, u"HP2403001"_s);
    m_lookup->deviceConnect(logger);
    QVERIFY(settle(1));
    m_lookup->deviceDisconnected();
    QVERIFY(m_lookup->buttonVisible());
    QVERIFY(!m_lookup->buttonEnabled());
    m_lookup->buttonClicked();
    QVERIFY(!m_lookup->isQuerying());
    // The one query is the read's own, from before the logger was unplugged.
    QCOMPARE(queries(), 1);
    m_lookup->deviceConnect(logger);
    // Checked without waiting: the button is active again as soon as the logger is connected,
    // before the new answer is in.
    QVERIFY(m_lookup->buttonEnabled());
}

// From the window to the file: the certificate is stored under the server's serial number.
void tst_CertificateLookup::download()
{
    m_server.setResponse(kDownload, pdf("%PDF-1.7\ncertificate"));
    // Makes the runner call downloadCER() while the certificate window is being answered, the way
    // a user would start it from there.
    m_downloadFromWindow = true;
    m_lookup->deviceConnect(loggerOf(u"HDQ6GPro"_s, u"HP2403001"_s));
    QVERIFY(settle(1));
    m_lookup->buttonClicked();
    QTRY_COMPARE_WITH_TIMEOUT(m_seen.downloaded.size(), 1, TestSupport::kPatienceMs);
    QCOMPARE(m_seen.downloaded.first(), QVNet::certificatePath(u"HP2403001"_s));
    QVERIFY(m_seen.downloadFailed.isEmpty());
    QFile file(m_seen.downloaded.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), "%PDF-1.7\ncertificate"_ba);
}

// A 404 page never replaces a good certificate, and the message says it is still there.
void tst_CertificateLookup::failedDownloadKeepsCertificate()
{
    const QString path = QVNet::certificatePath(u"HP2403001"_s);
    // init() removed the folder, so it has to exist again before the file can be opened for
    // writing.
    QDir().mkpath(QVNet::certificateFolder());
    QFile good(path);
    QVERIFY(good.open(QIODevice::WriteOnly));
    good.write("%PDF-1.7\ngood");
    // Flushes the good certificate to disk before the download could touch the path; the same
    // QFile is opened again below to read what is there afterwards.
    good.close();
    CloudServerResponse missing;
    missing.status = 404;
    missing.contentType = "text/html";
    missing.body = "<html><body>Not Found</body></html>";
    m_server.setResponse(kDownload, missing);

    // Called directly, with no logger connected and no window: the download needs just the serial
    // number.
    m_lookup->downloadCERWithSerial_number(u"HP2403001"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_seen.downloadFailed.size(), 1, TestSupport::kPatienceMs);
    QVERIFY(m_seen.downloaded.isEmpty());
    QVERIFY2(m_seen.downloadFailed.first().contains(path), qPrintable(m_seen.downloadFailed.first()));
    QVERIFY(good.open(QIODevice::ReadOnly));
    QCOMPARE(good.readAll(), "%PDF-1.7\ngood"_ba);
}

// Wired into the status panel: the button shows after a read of an HDQ-6 Pro with a
// certificate, and stays but turns inactive when the logger is unplugged.
void tst_CertificateLookup::statusPanelButton()
{
    // The panel reaches the lookup through this shared hook, so it is installed before the panel
    // is built, and taken out at the end because it would outlive the test.
    CalibrationCertificateHook::shared() = std::make_shared<CertificatePanelHook>();
    QVDeviceInfoLeftViewController panel;
    // isVisible() is false for a child of a hidden window, so the panel has to be shown for the
    // button checks to mean anything.
    panel.show();
    const DevicePtr logger = loggerOf(u"HDQ6GPro"_s, u"HP2403001"_s);
    logger->isConnecting = true;
    panel.setDevice(logger);
    QVERIFY(!panel.viewCalibraCerButton()->isVisible());
    panel.deviceConnect();
    QTRY_VERIFY_WITH_TIMEOUT(panel.viewCalibraCerButton()->isVisible(), TestSupport::kPatienceMs);
    QVERIFY(panel.showViewCalibraCerButton());
    QCOMPARE(panel.viewCalibraCerButton()->customState(), QVCustomButton::kSecondary);

    // The panel has reacted by the time post() returns, so the checks below need no wait.
    NotificationCenter::sharedInstance().post(NotificationName::DeviceConnectionChanged, {}, {{u"connect"_s, false}});
    QVERIFY(panel.viewCalibraCerButton()->isVisible());
    QCOMPARE(panel.viewCalibraCerButton()->customState(), QVCustomButton::kInactive);
    CalibrationCertificateHook::shared().reset();
}

CORVANE_TEST_MAIN(tst_CertificateLookup)
#include "tst_certificatelookup.moc"
