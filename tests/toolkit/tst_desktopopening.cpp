// A browser or file manager that cannot be started is told to the user with the address to
// copy, never a click that does nothing.

#include "foundation/UrlOpener.h"
#include "support/InterfaceLanguage.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "toolkit/DesktopOpening.h"
#include "toolkit/PZTextField.h"
#include "toolkit/QVAlertWndController.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The desktop as the test wants it: records what it was asked to open and answers `opens`.
class DesktopStandIn : public UrlOpener
{
public:
    DesktopStandIn(bool opens, QList<QUrl> *asked)
        : m_opens(opens)
        , m_asked(asked)
    {
    }
    bool openUrl(const QUrl &url) override
    {
        m_asked->append(url);
        return m_opens;
    }

private:
    bool m_opens;
    QList<QUrl> *m_asked;
};

// Holds copies of what the alert showed, so the checks do not touch the window after the call that
// made it has returned.
struct OpeningAlert
{
    QString title;
    QString message;
    bool selectable = false;
};

} // namespace

class TestDesktopOpening : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    void cleanup() { UrlOpener::install(nullptr); }

    void failureIsToldWithTheAddress_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sentence");
        const QString page = u"https://cloud.example/user/register"_s;
        QTest::newRow("zh page") << u"zh"_s << page << page << u"无法打开浏览器"_s << u"无法启动浏览器"_s;
        QTest::newRow("en page") << u"en-US"_s << page << page << u"Cannot open the browser"_s
                                 << u"No web browser could be started"_s;
        QTest::newRow("es page") << u"es-ES"_s << page << page << u"No se puede abrir el navegador"_s
                                 << u"No se pudo iniciar ningún navegador"_s;
        QTest::newRow("pt page") << u"pt-BR"_s << page << page << u"Não é possível abrir o navegador"_s
                                 << u"Não foi possível iniciar nenhum navegador"_s;
        // The session token never reaches the screen; other query items stay.
        QTest::newRow("token") << u"zh"_s << u"https://cloud.example/service/list?token=secret-1&lang=zh"_s
                               << u"https://cloud.example/service/list?lang=zh"_s << u"无法打开浏览器"_s
                               << u"无法启动浏览器"_s;
        // With the token as the only query item, the question mark has to go too.
        QTest::newRow("token only") << u"zh"_s << u"https://cloud.example/service/recorderData?token=secret-1"_s
                                    << u"https://cloud.example/service/recorderData"_s << u"无法打开浏览器"_s
                                    << u"无法启动浏览器"_s;
    }

    void failureIsToldWithTheAddress()
    {
        QFETCH(QString, language);
        QFETCH(QString, address);
        QFETCH(QString, shown);
        QFETCH(QString, title);
        QFETCH(QString, sentence);
        // Declared at this level so that a language object placed in it lasts until the row ends.
        std::optional<ScopedInterfaceLanguage> interface;
        useInterfaceLanguage(interface, language);
        QList<QUrl> asked;
        UrlOpener::install(std::make_unique<DesktopStandIn>(false, &asked));
        QList<OpeningAlert> alerts;
        // Takes the place of the modal loop: the alert is read without being shown, and 0 is
        // handed back as its result. The cast to a reference throws if another kind of window
        // turns up.
        ScopedModalRunner runner([&alerts](QVBaseWindowController &window) {
            auto &alert = dynamic_cast<QVAlertWndController &>(window);
            alerts.append({alert.titleTF()->text(), alert.infoView()->text(),
                           alert.infoView()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse)});
            return 0;
        });

        QVERIFY(!DesktopOpening::openWebPage(QUrl(address)));
        // The opener gets the full address, token included, since the page needs it. Only the text
        // on the screen leaves it out.
        QCOMPARE(asked, QList<QUrl>{QUrl(address)});
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts[0].title, title);
        QVERIFY2(alerts[0].message.startsWith(sentence), qPrintable(alerts[0].message));
        // The address stands alone on the last line of the message.
        QVERIFY2(alerts[0].message.endsWith(u'\n' + shown), qPrintable(alerts[0].message));
        QVERIFY(!alerts[0].message.contains(u"secret"_s));
        QVERIFY(alerts[0].selectable);
    }

    // The alert is headed by the title the caller passed in, and its message names the path as the
    // user knows it.
    void localPathNamesTheFile()
    {
        QList<QUrl> asked;
        UrlOpener::install(std::make_unique<DesktopStandIn>(false, &asked));
        QStringList messages;
        ScopedModalRunner runner([&messages](QVBaseWindowController &window) {
            auto &alert = dynamic_cast<QVAlertWndController &>(window);
            messages << alert.titleTF()->text() << alert.infoView()->text();
            return 0;
        });
        QVERIFY(!DesktopOpening::openLocalPath(u"/home/u/Documents/Corvane/pdf/trip 1"_s, u"无法打开报告文件夹"_s));
        // The path contains a space, which shows that it is turned into a file URL as a whole
        // before it reaches the opener.
        QCOMPARE(asked, QList<QUrl>{QUrl::fromLocalFile(u"/home/u/Documents/Corvane/pdf/trip 1"_s)});
        QCOMPARE(messages, (QStringList{u"无法打开报告文件夹"_s, u"没有可以打开/home/u/Documents/Corvane/pdf/trip 1的程序"_s}));
    }

    void openedMeansNothingToTell()
    {
        QList<QUrl> asked;
        UrlOpener::install(std::make_unique<DesktopStandIn>(true, &asked));
        int alerts = 0;
        // The comma expression counts the alert and then returns 0 as the modal result.
        ScopedModalRunner runner([&alerts](QVBaseWindowController &) { return ++alerts, 0; });
        QVERIFY(DesktopOpening::openWebPage(QUrl(u"https://cloud.example/user/recover"_s)));
        QVERIFY(DesktopOpening::openLocalPath(u"/tmp"_s, u"无法打开文件"_s));
        // Both calls reached the opener, so the missing alerts are not due to calls that did
        // nothing.
        QCOMPARE(asked.size(), 2);
        QCOMPARE(alerts, 0);
    }
};

CORVANE_TEST_MAIN(TestDesktopOpening)
#include "tst_desktopopening.moc"
