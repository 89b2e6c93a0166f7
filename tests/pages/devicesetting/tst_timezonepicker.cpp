/*
 * Checks how time-zone labels, codes and list entries turn into one another, then the dialog built
 * on them. A code is an hour index with a count of quarter hours: indexes 0 to 12 run from UTC
 * eastward, 13 to 23 from UTC-11 up to UTC-1, which gives 24 x 4 = 96 zones. Entries pass from a
 * resource file through displayNamesFrom to decodeEntry, which yields hour index, minutes and a
 * shortened description, and the dialog hands the same three values to its callback. The language
 * flag is shared, so the dialog test sets it before building the window and resets it at the end.
 */
#include "pages/devicesetting/timezone/QVTimeZoneSelectWndController.h"
#include "pages/devicesetting/timezone/TimeZoneLabels.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "toolkit/QVCustomButton.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QListWidget>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Holds what the dialog's callback delivered. The call count tells a callback that never ran from
// one that ran with three absent values.
struct Answer
{
    int calls = 0;
    std::optional<int> hours;
    std::optional<int> minutes;
    std::optional<QString> description;
};

} // namespace

// The time-zone picker: the 96 labels and codes, the two resource lists, preselection and
// what "确定" answers.
class TestTimeZonePicker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // West of UTC the hour index is 24 minus the hours. Newfoundland at UTC-03:30 has 24 - 3 = 21,
    // and 30 minutes are 2 quarters, hence the code 21T2.
    void labels_data()
    {
        QTest::addColumn<int>("hourIndex");
        QTest::addColumn<int>("quarters");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("code");
        QTest::newRow("UTC") << 0 << 0 << u"(UTC+00:00)"_s << u"0T0"_s;
        QTest::newRow("Beijing") << 8 << 0 << u"(UTC+08:00)"_s << u"8T0"_s;
        QTest::newRow("Kathmandu") << 5 << 3 << u"(UTC+05:45)"_s << u"5T3"_s;
        QTest::newRow("Chatham, the last east") << 12 << 3 << u"(UTC+12:45)"_s << u"12T3"_s;
        QTest::newRow("first west") << 13 << 0 << u"(UTC-11:00)"_s << u"13T0"_s;
        QTest::newRow("furthest west") << 13 << 3 << u"(UTC-11:45)"_s << u"13T3"_s;
        QTest::newRow("New York") << 19 << 0 << u"(UTC-05:00)"_s << u"19T0"_s;
        QTest::newRow("Newfoundland") << 21 << 2 << u"(UTC-03:30)"_s << u"21T2"_s;
        QTest::newRow("Azores") << 23 << 0 << u"(UTC-01:00)"_s << u"23T0"_s;
    }

    void labels()
    {
        QFETCH(int, hourIndex);
        QFETCH(int, quarters);
        QFETCH(QString, label);
        QFETCH(QString, code);
        // One row is checked in three directions: code to label, label to code text through the
        // table, and label back to the code.
        QCOMPARE(TimeZoneLabels::label({hourIndex, quarters}), label);
        QCOMPARE(TimeZoneLabels::timeZoneKV().value(label), code);
        QCOMPARE(TimeZoneLabels::codeForLabel(label), (TimeZoneLabels::Code{hourIndex, quarters}));
    }

    void noLabelBeyondTheTable()
    {
        QCOMPARE(TimeZoneLabels::timeZoneKV().size(), TimeZoneLabels::kCount);
        // UTC-12 would need index 12 and UTC+13 index 13, which already stand for UTC+12 and
        // UTC-11. Index 0 counts eastward, so there is no UTC-00:30. Ten minutes are no whole
        // quarter, and the last three lack the label's exact form.
        for (const QString &label : {u"(UTC-12:00)"_s, u"(UTC+13:00)"_s, u"(UTC+14:00)"_s, u"(UTC-00:30)"_s,
                                     u"(UTC+08:10)"_s, u"(UTC)"_s, u"UTC+08:00"_s, u""_s})
            QVERIFY2(!TimeZoneLabels::codeForLabel(label), qPrintable(label));
        // One step past each range, hours 0 to 23 and quarters 0 to 3, gives an empty label.
        QVERIFY(TimeZoneLabels::label({24, 0}).isEmpty());
        QVERIFY(TimeZoneLabels::label({0, 4}).isEmpty());
    }

    // Each resource list names every one of the 96 zones exactly once, in the same order.
    void resourceLists()
    {
        const QStringList english = QVTimeZoneSelectWndController::displayNamesFrom(u":/zh-En.txt"_s);
        const QStringList chinese = QVTimeZoneSelectWndController::displayNamesFrom(u":/zh-cn.txt"_s);
        QCOMPARE(english.size(), TimeZoneLabels::kCount);
        QCOMPARE(chinese.size(), TimeZoneLabels::kCount);
        QSet<QString> codes;
        for (qsizetype i = 0; i < english.size(); ++i) {
            const QString label = TimeZoneLabels::labelOf(english.at(i));
            // Equal labels at equal positions mean that a row number stands for the same offset in
            // both languages.
            QCOMPARE(TimeZoneLabels::labelOf(chinese.at(i)), label);
            // The label is followed by a space and at least one more character; a bare label would
            // give the user no place name.
            QVERIFY2(english.at(i).size() > label.size() + 1, qPrintable(english.at(i))); // a name follows
            const auto choice = QVTimeZoneSelectWndController::decodeEntry(english.at(i));
            QVERIFY2(choice.hours && choice.minutes, qPrintable(english.at(i)));
            // Rebuilds the code from the decoded values: 21 hours and 30 minutes become 21T2. The
            // set drops duplicates, so 96 codes from 96 entries prove that none repeats.
            codes.insert(u"%1T%2"_s.arg(*choice.hours).arg(*choice.minutes / 15));
        }
        QCOMPARE(codes.size(), TimeZoneLabels::kCount);
    }

    void badResourceFiles()
    {
        QTemporaryDir dir;
        // Overwrites the same file on each call. The QFile closes as the lambda returns, so the
        // content is on disk before the path is read.
        const auto file = [&](const QByteArray &content) {
            const QString path = dir.filePath(u"zones.txt"_s);
            QFile f(path);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(content);
            return path;
        };
        QCOMPARE(QVTimeZoneSelectWndController::displayNamesFrom(dir.filePath(u"missing.txt"_s)), QStringList());
        // The text must be a JSON array: a lone object, like the unclosed array below, gives an
        // empty list.
        QCOMPARE(QVTimeZoneSelectWndController::displayNamesFrom(file("{\"DisplayName\": \"x\"}")), QStringList());
        QCOMPARE(QVTimeZoneSelectWndController::displayNamesFrom(file("[{\"DisplayName\": \"(UTC+08:00) a\"")),
                 QStringList());
        // Inside a valid array bad elements are dropped one at a time. The number, the object
        // without DisplayName and the plain string go, and the fourth element stays.
        QCOMPARE(QVTimeZoneSelectWndController::displayNamesFrom(
                     file("[{\"DisplayName\": 8}, {\"Name\": \"x\"}, \"y\", {\"DisplayName\": \"(UTC+08:00) a\"}]")),
                 QStringList{u"(UTC+08:00) a"_s});
    }

    // The hours column is the hour index and not the signed offset, so UTC-03:30 expects 21.
    // Minutes are real minutes, 30 here, and not quarters.
    void decodeEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<std::optional<int>>("hours");
        QTest::addColumn<std::optional<int>>("minutes");
        QTest::addColumn<std::optional<QString>>("description");
        const std::optional<int> none;
        // The description keeps 17 characters. This entry has 18, 11 for the label, a space and 6
        // for the name, so the last letter is cut.
        QTest::newRow("UTC") << u"(UTC+00:00) Dublin"_s << std::optional(0) << std::optional(0)
                             << std::optional(u"(UTC+00:00) Dubli"_s);
        QTest::newRow("Newfoundland") << u"(UTC-03:30) Newfoundland"_s << std::optional(21) << std::optional(30)
                                      << std::optional(u"(UTC-03:30) Newfo"_s);
        QTest::newRow("17 characters whole") << u"(UTC+08:00) Perth"_s << std::optional(8) << std::optional(0)
                                             << std::optional(u"(UTC+08:00) Perth"_s);
        QTest::newRow("label alone") << u"(UTC+05:45)"_s << std::optional(5) << std::optional(45)
                                     << std::optional(u"(UTC+05:45)"_s);
        // Without a code the description is absent too, although the entry has text: the three
        // values come together or not at all.
        QTest::newRow("UTC-12 has no code") << u"(UTC-12:00) Baker Island"_s << none << none
                                            << std::optional<QString>();
        QTest::newRow("+13 has no code") << u"(UTC+13:00) Nuku'alofa"_s << none << none << std::optional<QString>();
        QTest::newRow("empty") << u""_s << none << none << std::optional<QString>();
        QTest::newRow("null text") << u"null"_s << none << none << std::optional<QString>();
    }

    void decodeEntry()
    {
        QFETCH(QString, entry);
        QFETCH(std::optional<int>, hours);
        QFETCH(std::optional<int>, minutes);
        QFETCH(std::optional<QString>, description);
        const auto choice = QVTimeZoneSelectWndController::decodeEntry(entry);
        QCOMPARE(choice.hours, hours);
        QCOMPARE(choice.minutes, minutes);
        QCOMPARE(choice.description, description);
    }

    // The dialog preselects the first row holding the current choice, in file order, and
    // "确定" answers the selection once; nothing selected answers three absent values.
    void dialog_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("click"); // row clicked after opening; -1 none, -2 clear the selection
        QTest::addColumn<std::optional<int>>("hours");
        QTest::addColumn<std::optional<int>>("minutes");
        QTest::addColumn<QString>("descriptionStart");
        // The current choice is matched as text and need not be a whole label; this one stops
        // before the minutes.
        QTest::newRow("prefix of four rows: the first") << false << u"(UTC+08"_s << -1 << std::optional(8)
                                                        << std::optional(0) << u"(UTC+08:00) Beiji"_s;
        QTest::newRow("Chinese list") << true << u"(UTC-03:30)"_s << -1 << std::optional(21) << std::optional(30)
                                      << u"(UTC-03:30) 纽芬兰"_s;
        QTest::newRow("no match, nothing clicked") << false << u"Atlantis"_s << -1 << std::optional<int>()
                                                   << std::optional<int>() << QString();
        // Row 0 is the westernmost zone, so the list starts at UTC-11:45: index 24 - 11 = 13, with
        // 45 minutes.
        QTest::newRow("no current choice, a row clicked") << false << QString() << 0 << std::optional(13)
                                                          << std::optional(45) << u"(UTC-11:45)"_s;
        QTest::newRow("selection cleared") << false << u"(UTC+08:00)"_s << -2 << std::optional<int>()
                                           << std::optional<int>() << QString();
    }

    void dialog()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, current);
        QFETCH(int, click);
        QFETCH(std::optional<int>, hours);
        QFETCH(std::optional<int>, minutes);
        QFETCH(QString, descriptionStart);
        // Set before the window loads, because the language decides which of the two lists it
        // shows.
        LocalizedStringManager::sharedInstance()->setLanguageZh(chinese);
        Answer answer;
        QVTimeZoneSelectWndController dialog(current, [&](std::optional<int> h, std::optional<int> m,
                                                          std::optional<QString> d) {
            ++answer.calls;
            answer.hours = h;
            answer.minutes = m;
            answer.description = d;
        });
        // Fills the list without showing the window; the rows can be read and selected from here
        // on.
        dialog.loadWindowIfNeeded();
        QCOMPARE(dialog.timeZoneList().size(), TimeZoneLabels::kCount);
        if (click >= 0)
            dialog.tableView()->setCurrentRow(click);
        // Row -1 means no current row in a QListWidget. The case starts with a preselected row, so
        // this proves that the answer comes from the selection and not from the choice passed in.
        if (click == -2)
            dialog.tableView()->setCurrentRow(-1);
        dialog.defineButtonClick();
        // Confirming answers exactly once even with nothing selected, so the caller always hears
        // back from the button.
        QCOMPARE(answer.calls, 1);
        QCOMPARE(answer.hours, hours);
        QCOMPARE(answer.minutes, minutes);
        // An empty expected start stands for an absent description, not for an empty text.
        if (descriptionStart.isEmpty()) {
            QVERIFY(!answer.description);
        } else {
            QVERIFY(answer.description);
            // The rows give just the beginning of the text, so its upper length is checked
            // separately.
            QVERIFY(answer.description->size() <= QVTimeZoneSelectWndController::kDescriptionLength);
            QVERIFY2(answer.description->startsWith(descriptionStart), qPrintable(*answer.description));
        }
        LocalizedStringManager::sharedInstance()->setLanguageZh(false);
    }

    // A row is preselected here, yet closing the window must not report it. The caller can thus
    // tell a cancel, with no call, from a confirmed empty selection, with one call and absent
    // values.
    void cancelAnswersNothing()
    {
        int calls = 0;
        QVTimeZoneSelectWndController dialog(u"(UTC+08:00)"_s,
                                             [&](std::optional<int>, std::optional<int>, std::optional<QString>) {
                                                 ++calls;
                                             });
        dialog.loadWindowIfNeeded();
        dialog.closeWindowClick();
        QCOMPARE(calls, 0);
    }
};

CORVANE_TEST_MAIN(TestTimeZonePicker)
#include "tst_timezonepicker.moc"
