/*
 * Renders a scene built from a synthetic recording, then checks the resulting image or the file
 * written from it. Most tests follow one path: a recording goes into a GraphModel, filterData
 * selects its samples, GraphScene::fromModel turns the model into a scene, and GraphPicture
 * renders or saves that scene. The filter has to run before the scene is taken from the model.
 * Layout is checked by asking GraphRenderer for its measures and comparing them with the pixels or
 * with sums worked out in the test. Each test builds its own model, so the tests share no state
 * and can run singly.
 */
#include "graph/GraphPicture.h"
#include "graph/GraphRenderer.h"
#include "GraphFixture.h"
#include "support/FullDisk.h"
#include "support/InterfaceLanguage.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;
using GraphFixture::N;
using GraphFixture::recording;

namespace {

// Gives an empty array when the file cannot be opened, so a comparison with a signature fails
// instead of reading from a closed file.
QByteArray head(const QString &path, int n)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}

// A day of samples every minute with two faults, an excursion and a mark.
std::shared_ptr<Device> busyRecording(const QString &id, double offset = 0.0)
{
    QList<double> temps, humis;
    for (int i = 0; i < 1440; ++i) {
        // The strict bounds lift samples 701 to 759, 59 in all. With no offset the sine alone
        // stays between 2.5 and 7.5, while the lifted stretch climbs to about 9.1.
        temps << 5.0 + offset + 2.5 * std::sin(i / 120.0) + (i > 700 && i < 760 ? 4.0 : 0.0);
        humis << 50.0 + 10.0 * std::cos(i / 200.0);
    }
    for (int i = 300; i < 320; ++i)
        temps[i] = N;
    // The second fault is a single sample holding a number far below the curve, unlike the run of
    // N at 300 to 319.
    temps[900] = -1000.0;
    auto d = recording(id, temps, humis);
    d->statistics->TH1Count = 1;
    d->TagRecordList.append(d->RecordList.at(1000));
    return d;
}

// The model shows busyRecording("A") alone, every sample of it.
void showBusyRecording(GraphModel &model)
{
    auto d = busyRecording("A");
    model.setDevice(d);
    model.setDeviceList({d});
    model.filterData(std::nullopt, std::nullopt);
}

// Whether the image shows the colour, as drawn over white, anywhere in its top rows.
bool showsColour(const QImage &image, int rows, const QColor &colour)
{
    // Blending over white gives each channel c * a + 255 * (1 - a). A channel of 100 at alpha 0.4
    // is expected as 40 + 153 = 193; an opaque colour is expected unchanged.
    const double a = colour.alphaF();
    const auto over = [a](int c) { return int(std::lround(c * a + 255 * (1.0 - a))); };
    const QColor expected(over(colour.red()), over(colour.green()), over(colour.blue()));
    // The cap at the image height keeps pixelColor inside the image when a caller asks for more
    // rows than there are.
    for (int y = 0; y < std::min(rows, image.height()); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Two steps of slack per channel absorb rounding in the painter's own blending. Pixels
            // mixed further with a neighbouring colour do not match, so a hit needs a spot the
            // colour covers fully.
            const QColor seen = image.pixelColor(x, y);
            if (std::abs(seen.red() - expected.red()) <= 2 && std::abs(seen.green() - expected.green()) <= 2
                && std::abs(seen.blue() - expected.blue()) <= 2)
                return true;
        }
    }
    return false;
}

} // namespace

class TestGraphPicture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // Qt Test calls a slot ending in _data first and then runs the test of the same name once per
    // row. The column types must be those QFETCH asks for.
    void formatFollowsTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("signature");
        QTest::newRow("jpg") << "graph.jpg" << QByteArray::fromHex("ffd8ff");
        QTest::newRow("JPEG") << "graph.JPEG" << QByteArray::fromHex("ffd8ff");
        QTest::newRow("png") << "graph.png" << QByteArray::fromHex("89504e47");
    }

    void formatFollowsTheName()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, signature);
        GraphModel model;
        showBusyRecording(model);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QString error;
        QVERIFY2(GraphPicture::saveToFile(GraphScene::fromModel(model), path, QSize(800, 500), &error), qPrintable(error));
        // The bytes are compared because a file's name proves nothing about its contents. As many
        // bytes are read as the row's signature has: three for the JPEG rows, four for PNG.
        QCOMPARE(head(path, int(signature.size())), signature);
    }

    void failuresLeaveTheOldFile()
    {
        GraphModel model;
        showBusyRecording(model);
        const GraphScene scene = GraphScene::fromModel(model);
        QString error;
        QVERIFY(!GraphPicture::saveToFile(scene, "/nonexistent-dir/graph.jpg", QSize(100, 100), &error));
        QVERIFY(error.contains("/nonexistent-dir/graph.jpg"));
        QTemporaryDir dir;
        const QString bmp = dir.filePath("graph.bmp");
        // The folder exists and is writable here, so the ending alone causes the refusal, and no
        // file may appear under that name.
        QVERIFY(!GraphPicture::saveToFile(scene, bmp, QSize(100, 100), &error));
        QVERIFY(!QFile::exists(bmp));
    }

    // A disk that fills up under the picture: the failure names the file and the system's
    // reason, and an earlier picture stays as it was.
    void fullDisk()
    {
        GraphModel model;
        showBusyRecording(model);
        FullDisk disk;
        QVERIFY(disk.isValid());
        const QString path = disk.filePath("graph.jpg");
        {
            // The inner block closes the file, which flushes it, before the disk is filled.
            // Otherwise the seven bytes could still sit in the buffer when no room is left for
            // them.
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        disk.fill();
        QString error;
        // Starts as true so that the check below passes only if saveToFile itself reports the
        // failure.
        bool saved = true;
        {
            // The scope surrounds the save alone and has ended before the error and the earlier
            // file are looked at.
            FullDisk::Scope full(disk);
            saved = GraphPicture::saveToFile(GraphScene::fromModel(model), path, QSize(1600, 1000), &error);
        }
        QVERIFY(!saved);
        QVERIFY2(error.contains(path), qPrintable(error));
        QVERIFY2(error.contains(disk.reason(), Qt::CaseInsensitive), qPrintable(error));
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("earlier"));
    }

    void markerIsNotInThePicture()
    {
        GraphModel model;
        showBusyRecording(model);
        GraphScene scene = GraphScene::fromModel(model);
        const QImage without = GraphPicture::render(scene, QSize(600, 400));
        scene.marker = markerAt(model, 3000, scene.space.x.location, scene.space.x.length);
        // Without a marker the two renderings would be alike and the test would prove nothing
        // about leaving it out.
        QVERIFY(scene.marker);
        // render draws the marker and saveToFile leaves it out, so the same scene gives two
        // different pictures.
        QVERIFY(GraphPicture::render(scene, QSize(600, 400)) != without);
        QTemporaryDir dir;
        QVERIFY(GraphPicture::saveToFile(scene, dir.filePath("g.png"), QSize(600, 400)));
        // PNG is lossless, which allows an exact comparison. QImage equality also takes the pixel
        // format into account, so the loaded image is converted first.
        QCOMPARE(QImage(dir.filePath("g.png")).convertToFormat(QImage::Format_RGB32), without);
    }

    // A recording without records (its logger still waits for the password) draws an empty
    // plot: neither limit line, whatever limits its settings hold.
    void emptyRecordingDrawsNoLimitLines()
    {
        GraphModel model;
        auto d = recording("E", {}, {});
        d->setHasHumidity(true);
        model.setDevice(d);
        model.setDeviceList({d});
        model.filterData(std::nullopt, std::nullopt);
        const GraphScene scene = GraphScene::fromModel(model);
        const QImage image = GraphPicture::render(scene, QSize(600, 400));
        // The plot and its axes, below the chips.
        const QRect plot = GraphRenderer::plotArea(QRectF(image.rect()), scene).toRect().adjusted(-4, -4, 4, 4);
        // Only the plot is searched, since a chip above it could show one of these colours without
        // any limit line being drawn.
        const QImage inside = image.copy(plot);
        QVERIFY(!showsColour(inside, inside.height(), QColor(0xFF, 0x61, 0x00)));
        QVERIFY(!showsColour(inside, inside.height(), QColor(0x22, 0x8B, 0x22)));
    }

    void chipsWrapInThePicture_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("width");
        QTest::newRow("Chinese, narrow") << u"zh"_s << 360;
        QTest::newRow("English, narrow") << u"en-US"_s << 360;
        QTest::newRow("English, wide") << u"en-US"_s << 1200;
        QTest::newRow("Spanish, wide") << u"es-ES"_s << 1200;
    }

    // The picture (and the PDF and workbook that embed it) shows every chip: where one row
    // is too narrow for the names, they wrap onto further rows and the curves start below
    // the last; none is dropped past the right edge.
    void chipsWrapInThePicture()
    {
        QFETCH(QString, locale);
        QFETCH(int, width);
        // Lives until the end of the test, so the names are measured and drawn in the same
        // language. It is set before the scene is built.
        std::optional<ScopedInterfaceLanguage> language;
        useInterfaceLanguage(language, locale);
        GraphModel model;
        showBusyRecording(model);
        const GraphScene scene = GraphScene::fromModel(model);
        const QList<GraphChip> chips = GraphRenderer::uniqueChips(scene.chips);
        QVERIFY(chips.size() >= 5);
        const double strip = GraphRenderer::chipStripHeight(width, scene.chips);
        QVERIFY(strip >= GraphRenderer::kChipStripHeight);
        // The height grows with the strip, so the plot has room however many rows the chips take:
        // a strip of 60.5 gives 61 + 400 = 461 pixels.
        const QSize size(width, int(std::ceil(strip)) + 400);
        const QImage image = GraphPicture::render(scene, size);
        // Only the strip's rows are searched, so a curve of the same colour further down does not
        // stand in for a dropped chip.
        for (const GraphChip &chip : chips)
            QVERIFY2(showsColour(image, int(std::ceil(strip)), chip.color), qPrintable(chip.name));
        QVERIFY(GraphRenderer::plotArea(QRectF(QPointF(0, 0), QSizeF(size)), scene).top() >= strip);
    }

    void severalRecordingsLegendShowsWholeTitles_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 420;
        QTest::newRow("wide") << 1400;
    }

    // The legend of several recordings keeps ten columns where the titles fit, and takes
    // fewer columns and more rows where they would be cut; the curves end above it.
    void severalRecordingsLegendShowsWholeTitles()
    {
        QFETCH(int, width);
        const ScopedInterfaceLanguage english(
            LocalizedStringManager({u"en-US"_s}, u":/translations"_s).strings().value_or(StringsTable{}));
        // The serials run from TH2304100 to TH2304111, padded to two digits so that the titles are
        // about equally long. The offsets rise by 0.7 up to 7.7.
        QList<std::shared_ptr<Device>> twelve;
        for (int i = 0; i < 12; ++i)
            twelve << busyRecording(u"TH23041%1"_s.arg(i, 2, 10, QLatin1Char('0')), i * 0.7);
        GraphModel several;
        several.setDevice(twelve.first());
        several.setDeviceList(twelve);
        several.setChannels(GraphChannels::Temperature);
        several.filterData(std::nullopt, std::nullopt);
        const GraphScene scene = GraphScene::fromModel(several);
        QFont font;
        // The titles must be measured at the size the legend draws them in, or the width check
        // below means nothing.
        font.setPixelSize(10);
        double widest = 0;
        int entries = 0;
        // Alarm and fault series and those without a title are not counted, which leaves one entry
        // per recording as only temperature is shown.
        for (const GraphSeries &s : scene.plots) {
            if (s.title.isEmpty() || s.identifier.contains(u"alarm"_s) || s.identifier.contains(u"fault"_s))
                continue;
            ++entries;
            widest = std::max(widest, QFontMetricsF(font).horizontalAdvance(s.title));
        }
        QCOMPARE(entries, 12);
        const auto [columns, rows] = GraphRenderer::legendColumnsAndRows(scene, width);
        QVERIFY(columns >= 1 && columns <= 10);
        // Rounds up: 12 entries in 10 columns need (12 + 9) / 10 = 2 rows, in 5 columns (12 + 4) /
        // 5 = 3.
        QCOMPARE(rows, (entries + columns - 1) / columns);
        // The columns share the width less 120 pixels, and 22 of each are not available to the
        // title. At 1400 wide with 10 columns that leaves 128 - 22 = 106 pixels for the widest
        // one.
        QVERIFY2(widest <= (width - 120.0) / columns - 22, qPrintable(QString::number(columns)));
        if (width >= 1400)
            QCOMPARE(columns, 10);
        // With two legend rows the plot must end at 700 - 50 - 36 = 614 or higher.
        const QRectF bounds(0, 0, width, 700);
        QVERIFY(GraphRenderer::plotArea(bounds, scene).bottom() <= bounds.bottom() - 50 - rows * 18);
    }

    // Pictures to look at: CORVANE_SCREENSHOT_DIR=<folder> writes them there.
    void pictures()
    {
        const QString out = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
        if (out.isEmpty())
            QSKIP("set CORVANE_SCREENSHOT_DIR to write the pictures");
        GraphModel one;
        auto d = busyRecording("A");
        one.setDevice(d);
        one.setDeviceList({d});
        one.setTempUnits(QStringLiteral("℃"));
        one.filterData(std::nullopt, std::nullopt);
        GraphScene scene = GraphScene::fromModel(one);
        // This picture is to show the marker, so it is rendered and saved directly; saveToFile
        // would leave the marker out.
        scene.marker = markerAt(one, 42000, scene.space.x.location, scene.space.x.length);
        QVERIFY(GraphPicture::render(scene, QSize(1200, 600)).save(out + "/graph-one-logger.png"));

        auto dual = busyRecording("D");
        // Set before the model receives the recording, so filterData and the scene already work
        // with this sensor type.
        dual->config->sensorType = 21;
        GraphModel twin;
        twin.setDevice(dual);
        twin.setDeviceList({dual});
        twin.setTempUnits(QStringLiteral("℃"));
        twin.setChannels(GraphChannels::Temperature);
        twin.filterData(std::nullopt, std::nullopt);
        QVERIFY(GraphPicture::render(GraphScene::fromModel(twin), QSize(1200, 600)).save(out + "/graph-dual-temperature.png"));

        QList<std::shared_ptr<Device>> twelve;
        for (int i = 0; i < 12; ++i)
            twelve << busyRecording(QString::number(i), i * 0.7);
        GraphModel several;
        several.setDevice(twelve.first());
        several.setDeviceList(twelve);
        several.setTempUnits(QStringLiteral("℃"));
        several.setChannels(GraphChannels::Temperature);
        several.filterData(std::nullopt, std::nullopt);
        QVERIFY(GraphPicture::render(GraphScene::fromModel(several), QSize(1200, 650)).save(out + "/graph-twelve-data-sets.png"));
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output has to be included after its
// definition; without it the meta-object code is missing at link time.
CORVANE_TEST_MAIN(TestGraphPicture)
#include "tst_graphpicture.moc"
