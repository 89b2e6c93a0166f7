#include "toolkit/HudOverlay.h"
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

QList<HudOverlay *> overlaysOn(QWidget &host)
{
    return host.findChildren<HudOverlay *>(Qt::FindDirectChildrenOnly);
}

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

    void withoutHostNothingIsShown();
    void messageGoesInTheRightLine();
    void messageHidesOnlyItself();
    void zeroDurationHidesAtTheNextTurn();
    void waitingOverlayHoldsClicksUntilHidden();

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
    for (QWidget *widget : QApplication::allWidgets())
        QVERIFY(!qobject_cast<HudOverlay *>(widget));
}

void TestOrvHud::messageGoesInTheRightLine()
{
    QWidget host;
    host.resize(300, 200);
    host.show();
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
    host.resize(500, 400);
    QCOMPARE(overlays[0]->geometry(), host.rect());
}

void TestOrvHud::messageHidesOnlyItself()
{
    QWidget host;
    host.resize(300, 200);
    host.show();
    OrvHud::showSuccess(u"保存成功"_s, &host, 60);
    const QPointer<HudOverlay> longer = lastOverlay(host);
    HudOverlay *waiting = OrvHud::showLoading(u"正在读取"_s, &host);
    const QPointer<HudOverlay> waitingGuard = waiting;
    OrvHud::showError(u"保存失败"_s, &host, 0.05);
    const QPointer<HudOverlay> shorter = lastOverlay(host);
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
    QWidget host;
    host.resize(300, 200);
    host.show();
    OrvHud::showMessage(u"已复制"_s, &host, 0);
    const QPointer<HudOverlay> overlay = lastOverlay(host);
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
    QVERIFY(!waiting->testAttribute(Qt::WA_TransparentForMouseEvents));
    OrvHud::showSuccess(u"保存成功"_s, &host, 60);
    QVERIFY(lastOverlay(host)->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Hiding twice is harmless.
    waiting->hideOverlay();
    waiting->hideOverlay();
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
    QCOMPARE(blankLabel->text(), u"  "_s);
    QCOMPARE(nestedField->text(), u"--"_s);
    QCOMPARE(filledField->text(), u"25.3"_s);
    QCOMPARE(editable->currentText(), u"--"_s);
    QCOMPARE(spin->value(), 0); // a spin box's own editor is left alone
}

CORVANE_TEST_MAIN(TestOrvHud)
#include "tst_orvhud.moc"
