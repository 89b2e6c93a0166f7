/*
 * Checks the overlays that show messages over a host widget, and the alert helpers beside them.
 * The overlay tests make a host on the stack, show overlays through OrvHud, fetch them from the
 * host's children and follow them with a QPointer, which turns null once an overlay is deleted.
 * How long a message stays comes from HudTiming, whose current value is shared between the tests:
 * one that needs short times sets it, and cleanup puts the default back. The last tests press the
 * buttons of a confirm alert and fill empty text fields.
 */
#include "toolkit/HudOverlay.h"
#include "toolkit/HudTiming.h"
#include "toolkit/OrvHud.h"
#include "toolkit/ViewControllerAlert.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Looks at direct children only, so an overlay lying on a nested widget is not counted. Qt lists
// children in the order they were added, which lets the tests address overlays by the order of the
// show calls.
QList<HudOverlay *> overlaysOn(QWidget &host)
{
    return host.findChildren<HudOverlay *>(Qt::FindDirectChildrenOnly);
}

// Gives the newest overlay, or null when the host has none. The result is guarded because an
// overlay is deleted after hiding; a plain pointer would dangle while a test waits for the end.
QPointer<HudOverlay> lastOverlay(QWidget &host)
{
    const QList<HudOverlay *> overlays = overlaysOn(host);
    return overlays.isEmpty() ? nullptr : overlays.last();
}

} // namespace

class TestOrvHud : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    // Runs after each test function and data row, also after a failed one, so shortened times
    // cannot leak into messagesStayToBeRead, which expects the defaults.
    void cleanup() { HudTiming::setCurrent(HudTiming()); }

    void withoutHostNothingIsShown();
    void messageGoesInTheRightLine();
    void messageHidesOnlyItself();
    void zeroDurationHidesAtTheNextTurn();
    void waitingOverlayHoldsClicksUntilHidden();
    void messagesStayToBeRead_data();
    void messagesStayToBeRead();
    void longMessageStaysUntilClicked();

    void confirmAlertAnswers_data();
    void confirmAlertAnswers();
    void defaultTextFillsEmptyFields();
};

void TestOrvHud::withoutHostNothingIsShown()
{
    QCOMPARE(QApplication::activeWindow(), nullptr);
    QCOMPARE(OrvHud::hostFor(nullptr), nullptr);
    OrvHud::showSuccess(u"保存成功"_s, nullptr, 0.01);
    OrvHud::showError(u"保存失败"_s, nullptr, 0.01);
    QCOMPARE(OrvHud::showLoading(u"正在读取"_s, nullptr), nullptr);
    // An overlay made without a parent would be a top-level widget, which no search under a host
    // finds; hence the look through the whole application.
    for (QWidget *widget : QApplication::allWidgets())
        QVERIFY(!qobject_cast<HudOverlay *>(widget));
}

void TestOrvHud::messageGoesInTheRightLine()
{
    QWidget host;
    host.resize(300, 200);
    host.show();
    // Sixty seconds keeps the three overlays alive for the whole test, so the plain pointers taken
    // below stay valid.
    OrvHud::showSuccess(u"保存成功"_s, &host, 60);
    OrvHud::showMessage(u"已复制"_s, &host, 60);
    OrvHud::showError(u"保存失败"_s, &host, 60);
    const QList<HudOverlay *> overlays = overlaysOn(host);
    QCOMPARE(overlays.size(), 3);
    QCOMPARE(overlays[0]->labelText(), u"保存成功"_s);
    QCOMPARE(overlays[1]->labelText(), u"已复制"_s);
    QVERIFY(overlays[2]->labelText().isEmpty());
    QCOMPARE(overlays[2]->detailsLabelText(), u"保存失败"_s);
    for (HudOverlay *overlay : overlays) {
        QCOMPARE(overlay->mode(), HudOverlay::Mode::Text);
        QCOMPARE(overlay->geometry(), host.rect());
        QVERIFY(host.rect().contains(overlay->boxRect()));
    }
    // A shown widget gets its resize event inside resize(), so the overlay must have followed by
    // the next line, without a turn of the event loop.
    host.resize(500, 400);
    QCOMPARE(overlays[0]->geometry(), host.rect());
}

void TestOrvHud::messageHidesOnlyItself()
{
    // With both time figures at zero the text adds no reading time, so the 0.05 s asked for below
    // really is 0.05 s. The 60 and 2 are the usual limits on characters and lines.
    HudTiming::setCurrent({0.0, 0.0, 60, 2});
    QWidget host;
    host.resize(300, 200);
    host.show();
    OrvHud::showSuccess(u"保存成功"_s, &host, 60);
    const QPointer<HudOverlay> longer = lastOverlay(host);
    HudOverlay *waiting = OrvHud::showLoading(u"正在读取"_s, &host);
    const QPointer<HudOverlay> waitingGuard = waiting;
    OrvHud::showError(u"保存失败"_s, &host, 0.05);
    const QPointer<HudOverlay> shorter = lastOverlay(host);
    // Had the error shown nothing, the newest overlay would still be the waiting one, and the wait
    // below would watch the wrong object.
    QVERIFY(shorter && shorter != waiting);

    QTRY_VERIFY_WITH_TIMEOUT(shorter.isNull(), TestSupport::kPatienceMs);
    // The end of one message takes neither the other message nor the waiting overlay.
    QVERIFY(longer);
    QVERIFY(waitingGuard && waitingGuard->isVisible());
    waiting->hideOverlay();
    QTRY_VERIFY_WITH_TIMEOUT(waitingGuard.isNull(), TestSupport::kPatienceMs);
    QVERIFY(longer);
}

void TestOrvHud::zeroDurationHidesAtTheNextTurn()
{
    HudTiming::setCurrent({0.0, 0.0, 60, 2});
    QWidget host;
    host.resize(300, 200);
    host.show();
    OrvHud::showMessage(u"已复制"_s, &host, 0);
    const QPointer<HudOverlay> overlay = lastOverlay(host);
    // The overlay still exists when showMessage returns: a duration of zero ends it from the event
    // loop, not within the call.
    QVERIFY(overlay);
    QTRY_VERIFY_WITH_TIMEOUT(overlay.isNull(), TestSupport::kPatienceMs);
    QVERIFY(overlaysOn(host).isEmpty());
}

void TestOrvHud::waitingOverlayHoldsClicksUntilHidden()
{
    QWidget host;
    host.resize(300, 200);
    host.show();
    HudOverlay *waiting = OrvHud::showLoading(u"正在读取"_s, &host);
    QVERIFY(waiting);
    QCOMPARE(waiting->mode(), HudOverlay::Mode::Spinner);
    QCOMPARE(waiting->labelText(), u"正在读取"_s);
    // Without the transparent attribute the overlay itself receives the clicks made over it, which
    // keeps them from the page. A short message, as below, has the attribute and lets them
    // through.
    QVERIFY(!waiting->testAttribute(Qt::WA_TransparentForMouseEvents));
    OrvHud::showSuccess(u"保存成功"_s, &host, 60);
    QVERIFY(lastOverlay(host)->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Hiding twice is harmless.
    waiting->hideOverlay();
    waiting->hideOverlay();
}

// A message stays as long as its caller asks, but never less than its text takes to read;
// more than 60 characters, or more than two lines, and it stays until clicked away.
void TestOrvHud::messagesStayToBeRead_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("requested");
    QTest::addColumn<double>("shown"); // -1: until dismissed
    QTest::newRow("short, asked for more") << u"保存成功"_s << 3.0 << 3.0;
    // The rows where the text decides fit 1.5 s plus 0.08 s a character: four characters give 1.5
    // + 0.32 = 1.82, above the 1.0 asked for. In the row before, the request of 3.0 is the larger
    // and wins.
    QTest::newRow("short, asked for less") << u"保存成功"_s << 1.0 << 1.82;
    QTest::newRow("asked for nothing") << u"已复制"_s << 0.0 << 1.74;
    QTest::newRow("empty") << QString() << 0.0 << 1.5;
    QTest::newRow("60 characters") << QString(60, u'长') << 1.0 << 6.3;
    QTest::newRow("61 characters") << QString(61, u'长') << 1.0 << -1.0;
    // 63 characters as written, but the outer spaces do not count: 59 remain, under the limit,
    // giving 1.5 + 59 × 0.08 = 6.22.
    QTest::newRow("61 characters with spaces around") << u"  "_s + QString(59, u'x') + u"  "_s << 1.0 << 6.22;
    // The line break counts as a character: 6 + 1 + 4 = 11, so 1.5 + 0.88 = 2.38.
    QTest::newRow("two lines") << u"图片保存失败\n磁盘已满"_s << 1.0 << 2.38;
    QTest::newRow("three lines") << u"a\nb\nc"_s << 1.0 << -1.0;
    QTest::newRow("the redirect notice")
        << u"https://cloud.corvanelog.example/api/base/BaseAccount/login：不安全的重定向：平台把请求重定向到了不使用HTTPS的地址"
           u"http://cloud.corvanelog.example/api/base/BaseAccount/login；请求没有发往该地址"_s
        << 1.0 << -1.0;
}

void TestOrvHud::messagesStayToBeRead()
{
    QFETCH(QString, message);
    QFETCH(double, requested);
    QFETCH(double, shown);
    const std::optional<double> seconds = HudTiming().shownSeconds(message, requested);
    if (shown < 0) {
        QVERIFY(!seconds);
        return;
    }
    QVERIFY(seconds);
    QVERIFY2(qAbs(*seconds - shown) < 1e-9, qPrintable(QString::number(*seconds)));

    // The overlay is given that time, whatever its kind.
    QWidget host;
    host.resize(300, 200);
    host.show();
    OrvHud::showError(message, &host, requested);
    const QPointer<HudOverlay> overlay = lastOverlay(host);
    QVERIFY(overlay);
    QVERIFY(overlay->hideDelayMs());
    QVERIFY2(qAbs(*overlay->hideDelayMs() - qRound(shown * 1000.0)) <= 1, qPrintable(QString::number(*overlay->hideDelayMs())));
    QVERIFY(!overlay->staysUntilDismissed());
}

// A long message takes the clicks on its box, says how to dismiss it, and goes at a click
// there; clicks beside it reach the page, and it stays, whatever time its caller asked for.
void TestOrvHud::longMessageStaysUntilClicked()
{
    // Zero reading time leaves only the length of the text, 190 characters against a limit of 60,
    // to make this message stay.
    HudTiming::setCurrent({0.0, 0.0, 60, 2});
    QWidget host;
    host.resize(600, 400);
    auto *beside = new QPushButton(u"beside"_s, &host);
    beside->setGeometry(5, 5, 60, 24);
    int besideClicks = 0;
    connect(beside, &QPushButton::clicked, this, [&besideClicks] { ++besideClicks; });
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const QString notice = QString(190, u'重');
    OrvHud::showError(notice, &host, 1.0);
    const QPointer<HudOverlay> overlay = lastOverlay(host);
    QVERIFY(overlay);
    QVERIFY(overlay->staysUntilDismissed());
    QVERIFY(!overlay->hideDelayMs());
    QVERIFY(!overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(overlay->detailsLabelText(), notice);
    const QList<QLabel *> labels = overlay->findChildren<QLabel *>();
    QVERIFY(std::any_of(labels.cbegin(), labels.cend(), [](const QLabel *label) {
        return label->isVisible() && label->text() == u"点击关闭"_s;
    }));
    const QRect box = overlay->boxRect();
    QVERIFY(host.rect().contains(box));
    QVERIFY(!box.contains(beside->geometry()));

    QTest::mouseClick(beside, Qt::LeftButton);
    QCOMPARE(besideClicks, 1);
    // Even long after the time asked for, it is there.
    QVERIFY(TestSupport::passTimersOf(std::chrono::milliseconds(1000)));
    QVERIFY(overlay && overlay->isVisible());
    QTest::mouseClick(overlay, Qt::LeftButton, {}, box.center());
    QTRY_VERIFY_WITH_TIMEOUT(overlay.isNull(), TestSupport::kPatienceMs);
}

void TestOrvHud::confirmAlertAnswers_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("response");
    QTest::newRow("确定") << 0 << ViewControllerAlert::kFirstButtonReturn;
    QTest::newRow("取消") << 1 << ViewControllerAlert::kSecondButtonReturn;
}

void TestOrvHud::confirmAlertAnswers()
{
    QFETCH(int, button);
    QFETCH(int, response);
    QWidget controller;
    controller.show();
    int answered = 0;
    // The call returns while the box is still open, so the answer comes later through the
    // callback. That writes to a local by reference, hence the wait at the end, before the local
    // goes.
    ViewControllerAlert::showConfirmAlert(&controller, u"标题"_s, u"消息"_s, [&](int code) { answered = code; });
    auto *box = controller.findChild<QMessageBox *>();
    QVERIFY(box);
    QCOMPARE(box->text(), u"标题"_s);
    QCOMPARE(box->informativeText(), u"消息"_s);
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    const QList<QAbstractButton *> buttons = box->buttons();
    QCOMPARE(buttons.size(), 2);
    QAbstractButton *pressed = nullptr;
    for (QAbstractButton *b : buttons) {
        // Found by its text, so the test does not depend on the order in which buttons() lists
        // them.
        if (b->text() == (button == 0 ? u"确定"_s : u"取消"_s))
            pressed = b;
    }
    QVERIFY(pressed);
    QTest::mouseClick(pressed, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(answered, response, TestSupport::kPatienceMs);
}

void TestOrvHud::defaultTextFillsEmptyFields()
{
    QWidget controller;
    auto *emptyLabel = new QLabel(&controller);
    auto *blankLabel = new QLabel(u"  "_s, &controller);
    auto *panel = new QWidget(&controller);
    auto *nestedField = new QLineEdit(panel);
    auto *filledField = new QLineEdit(u"25.3"_s, panel);
    auto *editable = new QComboBox(panel);
    editable->setEditable(true);
    auto *spin = new QSpinBox(panel);
    spin->setSpecialValueText(QString());

    ViewControllerAlert::textFieldNullValue(&controller, u"--"_s);
    QCOMPARE(emptyLabel->text(), u"--"_s);
    // Only an empty text counts as missing; two spaces are a value and stay. The fields after this
    // one show that the fill also reaches nested widgets.
    QCOMPARE(blankLabel->text(), u"  "_s);
    QCOMPARE(nestedField->text(), u"--"_s);
    QCOMPARE(filledField->text(), u"25.3"_s);
    QCOMPARE(editable->currentText(), u"--"_s);
    QCOMPARE(spin->value(), 0); // a spin box's own editor is left alone
}

CORVANE_TEST_MAIN(TestOrvHud)
#include "tst_orvhud.moc"
