#include <QTest>
class TestExcelOverview : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(TestExcelOverview)
#include "tst_exceloverview.moc"
