/*
 * Checks the picker's small helpers on their own: reading a number from field text, tinting
 * template pictures and showing an alert. The number test runs from a table of texts and expected
 * values, with 0 as the answer for text that cannot be read. The picture test looks at single
 * pixels and cache keys, and the alert test answers the modal windows itself once the event loop
 * runs.
 */
#include "pages/devicesetting/presets/picker/PresetAlert.h"
#include "pages/devicesetting/presets/picker/PresetFieldNumber.h"
#include "pages/devicesetting/presets/picker/PresetImage.h"

#include "toolkit/PZTextField.h"
#include "toolkit/QVAlertWndController.h"
#include "support/SuiteMain.h"
#include "support/Waits.h"

#include <QLabel>
#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A 4x4 shape: opaque black on the left half, transparent on the right.
QImage halfShape()
{
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it is cleared before drawing. The painter below is
    // a temporary that ends with its statement, before the image is returned.
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(0, 0, 2, 4, Qt::black);
    return image;
}

} // namespace

class TestPresetPickerHelpers : public QObject
{
    Q_OBJECT
private slots:
    void fieldNumbers_data();
    void fieldNumbers();
    void tintingTouchesOnlyTemplates();
    void alertIsQueuedAndShowsTheTextAsItStands();
};

void TestPresetPickerHelpers::fieldNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");

    QTest::newRow("integer") << u"12"_s << qint64(12);
    QTest::newRow("plus sign") << u"+7"_s << qint64(7);
    QTest::newRow("minus sign") << u"-5"_s << qint64(-5);
    QTest::newRow("fraction cut") << u"12.9"_s << qint64(12);
    // Cut toward zero; rounding down would give -4.
    QTest::newRow("negative fraction toward zero") << u"-3.7"_s << qint64(-3);
    QTest::newRow("below one") << u"0.5"_s << qint64(0);
    // An exponent counts only together with a point: this gives 150, while 15e1 below gives 0.
    QTest::newRow("exponent with point") << u"1.5e2"_s << qint64(150);
    QTest::newRow("decimal text as shown") << u"-0.3999999999999986"_s << qint64(0);
    QTest::newRow("empty") << QString() << qint64(0);
    QTest::newRow("letters") << u"abc"_s << qint64(0);
    QTest::newRow("leading space") << u" 7"_s << qint64(0);
    QTest::newRow("trailing space") << u"7 "_s << qint64(0);
    QTest::newRow("comma") << u"1,5"_s << qint64(0);
    QTest::newRow("exponent without point") << u"15e1"_s << qint64(0);
    QTest::newRow("two points") << u"1.2.3"_s << qint64(0);
    QTest::newRow("lone point") << u"."_s << qint64(0);
    QTest::newRow("full-width digits") << u"１２"_s << qint64(0);
    // One past the largest qint64, read as 0 instead of being clamped. The next row must keep all
    // its digits, which a detour through double would not.
    QTest::newRow("beyond 64 bits") << u"9223372036854775808"_s << qint64(0);
    QTest::newRow("largest") << u"9223372036854775807"_s << std::numeric_limits<qint64>::max();
    QTest::newRow("huge decimal") << u"1.0e300"_s << qint64(0);
}

void TestPresetPickerHelpers::fieldNumbers()
{
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QCOMPARE(presetFieldNumber(text), value);
}

void TestPresetPickerHelpers::tintingTouchesOnlyTemplates()
{
    const PresetImage plain(halfShape());
    const PresetImage same = plain.image(Qt::red);
    QVERIFY(!same.isTemplate());
    // Equal cache keys mean that both share the same pixel data, so nothing was copied or redrawn.
    QCOMPARE(same.pixels().cacheKey(), plain.pixels().cacheKey());

    const PresetImage shape = templated(plain);
    QVERIFY(shape.isTemplate());
    QVERIFY(!plain.isTemplate());

    // The tint replaces the colour and keeps the alpha: the opaque left half turns blue, the right
    // half stays transparent.
    const PresetImage tinted = shape.image(QColor(33, 151, 216));
    QVERIFY(!tinted.isTemplate());
    QCOMPARE(tinted.pixels().pixelColor(0, 0), QColor(33, 151, 216));
    QCOMPARE(tinted.pixels().pixelColor(3, 3).alpha(), 0);
    // Neither the template nor its source was drawn into.
    QCOMPARE(shape.pixels().pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(plain.pixels().pixelColor(0, 0), QColor(Qt::black));
    // A tinted copy is no template: tinting it again gives it back as it is.
    QCOMPARE(tinted.image(Qt::green).pixels().cacheKey(), tinted.pixels().cacheKey());

    QVERIFY(PresetImage::named(u"no such image"_s).isNull());
    QVERIFY(!PresetImage::named(u"dialog_warning"_s).isNull());
}

void TestPresetPickerHelpers::alertIsQueuedAndShowsTheTextAsItStands()
{
    QStringList shown;
    ScopedModalRunner runner([&shown](QVBaseWindowController &window) {
        auto *notice = qobject_cast<QVAlertWndController *>(&window);
        // A window of another kind adds nothing to the list, so the count of strings below depends
        // on alerts alone.
        if (!notice)
            return -1;
        notice->open();
        shown << notice->titleTF()->text() << notice->infoView()->text() << notice->defineTitle();
        notice->defineButtonClick();
        return notice->result();
    });
    alert(u"上下限异常"_s);
    alert(QString());
    // Calling alert just queues the notice, so nothing shows before the event loop runs. Each
    // notice then adds title, text and button, which makes six strings for the two.
    QVERIFY(shown.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 6, TestSupport::kPatienceMs);
    QCOMPARE(shown.mid(0, 3), (QStringList{u"温馨提示"_s, u"上下限异常"_s, u"确定"_s}));
    // Index 4 is the text of the second alert; an empty text is shown as such and not replaced.
    QCOMPARE(shown.at(4), QString());
}

CORVANE_TEST_MAIN(TestPresetPickerHelpers)
#include "tst_presetpickerhelpers.moc"
