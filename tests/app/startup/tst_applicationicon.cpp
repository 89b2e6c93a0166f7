/*
 * Checks which picture applicationIcon() hands out: with an empty theme search path it must still
 * give a usable icon, and with a hicolor theme written on the spot it must give that theme's file.
 * Both tests change QIcon's process-wide theme settings, so each sets its own search path before
 * asking.
 */
#include "app/startup/ApplicationIcon.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestApplicationIcon : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void bundledCopyWhenNoThemeHasIt()
    {
        QTemporaryDir empty;
        QIcon::setThemeSearchPaths({empty.path()});
        const QIcon icon = applicationIcon();
        QVERIFY(!icon.isNull());
        for (const int size : {16, 32, 64})
            QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
        QCOMPARE(icon.pixmap(QSize(32, 32)).deviceIndependentSize(), QSizeF(32, 32));
    }

    void themeIconWhenInstalled()
    {
        QTemporaryDir themes;
        const QString hicolor = themes.path() + u"/hicolor"_s;
        QVERIFY(QDir().mkpath(hicolor + u"/32x32/apps"_s));
        QFile index(hicolor + u"/index.theme"_s);
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Hicolor\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\nType=Fixed\n");
        // Closing writes the buffered text to disk; the icon loader could otherwise find an index
        // without its directory list.
        index.close();
        // Plain red marks the theme's copy, so the pixel read at (16, 16) tells it from another
        // icon of that name.
        QImage red(32, 32, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(hicolor + u"/32x32/apps/"_s + kApplicationIconName + u".png"_s));
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(u"hicolor"_s);

        const QIcon icon = applicationIcon();
        QCOMPARE(icon.name(), kApplicationIconName);
        QCOMPARE(icon.pixmap(QSize(32, 32)).toImage().pixelColor(16, 16), QColor(Qt::red));
    }
};

CORVANE_TEST_MAIN(TestApplicationIcon)
#include "tst_applicationicon.moc"
