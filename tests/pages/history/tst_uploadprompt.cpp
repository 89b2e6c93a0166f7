/*
 * Puts the upload question on screen through showWithDefineCallback() and checks two results: the
 * number handed to the callback and the stored showUploadAlert setting. The function given to
 * ScopedModalRunner plays the user: it ticks the box as often as the row says, then presses the
 * row's button. It only notes what it sees in locals of the test, and the checks follow once the
 * call has returned.
 */
#include "foundation/QVUserManager.h"
#include "pages/history/dialogs/QVUploadPDFWndController.h"
#include "toolkit/QVBaseWindowController.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

class TestUploadPrompt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // The answer comes once, after the prompt has gone; the box switches the question off
    // at once, whichever button follows.
    void answers_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("showUploadAlert");
        QTest::newRow("yes") << u"yes"_s << 0 << 1 << 1;
        QTest::newRow("no") << u"no"_s << 0 << 0 << 1;
        QTest::newRow("close button") << u"close"_s << 0 << 0 << 1;
        QTest::newRow("ticked, yes") << u"yes"_s << 1 << 1 << 0;
        QTest::newRow("ticked and cleared") << u"no"_s << 2 << 0 << 1;
    }
    void answers()
    {
        QFETCH(QString, press);
        QFETCH(int, ticks);
        QFETCH(int, answer);
        QFETCH(int, showUploadAlert);
        StoreTestProfile profile;
        QVUserManager::shareInstance()->setSettingConfigMap({{u"showUploadAlert"_s, 1}});
        // Starts true, so the check at the end passes only if the callback ran and found the
        // prompt hidden.
        bool openWhenAnswered = true;
        QVUploadPDFWndController *shown = nullptr;
        bool uncheckedAtStart = false;
        const ScopedModalRunner runner([&](QVBaseWindowController &window) -> int {
            auto *prompt = qobject_cast<QVUploadPDFWndController *>(&window);
            shown = prompt;
            // QVERIFY cannot stand in a function that returns int. A window of another class
            // leaves shown null instead, and the test fails on that afterwards.
            if (!prompt)
                return 0;
            uncheckedAtStart = !prompt->checkBox()->isChecked();
            // Two clicks tick the box and clear it again, so that row expects the setting back at
            // 1.
            for (int i = 0; i < ticks; ++i)
                prompt->checkBox()->click();
            if (press == u"yes"_s)
                prompt->defineButtonClick();
            else if (press == u"no"_s)
                prompt->closeWindowClick();
            else
                prompt->closeButton()->click();
            // The result is 0 whichever button was pressed, yet the "yes" rows expect 1, so the
            // answer has to come from the prompt itself.
            return 0;
        });
        // A list rather than one number: a second call of the callback would add a second entry
        // and fail the comparison.
        QList<int> answers;
        QVUploadPDFWndController::showWithDefineCallback([&](int value) {
            answers.append(value);
            openWhenAnswered = shown && shown->isVisible();
        });
        QVERIFY(shown);
        QVERIFY(uncheckedAtStart);
        QCOMPARE(answers, QList<int>{answer});
        QVERIFY(!openWhenAnswered);
        QCOMPARE(QVUserManager::shareInstance()->settingConfigMap().value(u"showUploadAlert"_s).toInt(),
                 showUploadAlert);
    }
};

CORVANE_TEST_MAIN(TestUploadPrompt)
#include "tst_uploadprompt.moc"
