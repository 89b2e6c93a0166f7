// The graph at the sizes the loggers produce: building its model, the first paint and a
// repaint of one 100,000-sample recording with 5 % faults, and thirty recordings drawn
// together. Times are also given in 60 Hz frames (16.7 ms). Prints "<figure> <value> <unit>"
// and "target <figure> <limit> <pass|fail>".

#include "BenchSupport.h"

#include "devices/DeviceConfig.h"
#include "graph/GraphCanvas.h"
#include "graph/GraphRenderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
const QSize kSize(1400, 700);

std::shared_ptr<Device> recording(const QString &id, int size, double offset)
{
    QRandomGenerator rng(11);
    auto d = std::make_shared<Device>();
    d->identifier = id;
    d->setHasHumidity(true);
    d->config->TempAlarmHigh1 = 8.0;
    d->config->TempAlarmLow1 = 2.0;
    d->config->HumiAlarmHigh = 70.0;
    d->config->HumiAlarmLow = 30.0;
    d->RecordList.reserve(size);
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < size; ++i) {
        DeviceDataRecord r;
        r.date = start.addSecs(qint64(i) * 60);
        if (rng.bounded(100) >= 5) {
            r.Temperature = float(std::round((5.0 + offset + 4.0 * std::sin(i / 500.0)) * 10.0) / 10.0);
            r.Humidity = float(rng.bounded(300, 700)) / 10.0f;
        }
        d->RecordList.append(r);
    }
    return d;
}

double bestMs(int runs, const std::function<void()> &work)
{
    return Bench::best(runs, work).wallMs;
}

QByteArray frames(const char *name)
{
    return QByteArray(name) + "_frames";
}

void figure(const char *name, double ms)
{
    Bench::figure(name, ms, "ms");
    Bench::figure(frames(name).constData(), ms / kFrameMs, "frames");
}

void target(const char *name, double frameCount, double limitFrames)
{
    Bench::target(frames(name).constData(), frameCount, limitFrames);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);

    auto device = recording(QStringLiteral("A"), 100000, 0.0);
    GraphModel model;
    model.setDevice(device);
    model.setDeviceList({device});
    model.setTempUnits(QStringLiteral("℃"));

    const double build = bestMs(3, [&] {
        model.filterData(std::nullopt, std::nullopt);
        (void)model.getPlotLine();
    });
    figure("model_build_100k", build);
    target("model_build_100k", build / kFrameMs, 6);

    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    const double first = bestMs(3, [&] {
        model.filterData(std::nullopt, std::nullopt);
        const GraphScene scene = GraphScene::fromModel(model);
        QPainter p(&image);
        GraphRenderer::paint(p, QRectF(QPointF(0, 0), QSizeF(kSize)), scene);
    });
    figure("first_paint_100k", first);
    target("first_paint_100k", first / kFrameMs, 12);

    const GraphScene scene = GraphScene::fromModel(model);
    const double redraw = bestMs(5, [&] {
        QPainter p(&image);
        GraphRenderer::paint(p, QRectF(QPointF(0, 0), QSizeF(kSize)), scene);
    });
    figure("redraw_curves_100k", redraw);

    // A repaint as the view does it (a press moved the marker, the window was exposed): the
    // curves kept from the last drawing, the marker over them.
    GraphCanvas canvas;
    canvas.setScene(scene);
    {
        QPainter p(&image);
        canvas.paint(p, QRectF(QPointF(0, 0), QSizeF(kSize)));
    }
    int press = 0;
    const double repaint = bestMs(5, [&] {
        canvas.setMarker(markerAt(model, 60.0 * 1000 * ++press, scene.space.x.location, scene.space.x.length));
        QPainter p(&image);
        canvas.paint(p, QRectF(QPointF(0, 0), QSizeF(kSize)));
    });
    figure("repaint_100k", repaint);
    target("repaint_100k", repaint / kFrameMs, 1);

    // The floor: one polyline of as many points as the plot has pixel columns, per curve.
    const double floor = bestMs(5, [&] {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.fillRect(image.rect(), Qt::white);
        for (int curve = 0; curve < 2; ++curve) {
            QPolygonF line;
            for (int x = 0; x < kSize.width(); ++x)
                line << QPointF(x, 300 + 100 * std::sin(x / 50.0 + curve));
            p.drawPolyline(line);
        }
    });
    std::printf("repaint_floor_polyline %.2f ms\nrepaint_over_floor %.2f ratio\nredraw_over_floor %.2f ratio\n", floor,
                repaint / floor, redraw / floor);

    QList<std::shared_ptr<Device>> thirty;
    for (int i = 0; i < 30; ++i)
        thirty << recording(QString::number(i), 32000, i * 0.5);
    GraphModel several;
    several.setDevice(thirty.first());
    several.setDeviceList(thirty);
    several.setChannels(GraphChannels::Temperature);
    const double many = bestMs(2, [&] {
        several.filterData(std::nullopt, std::nullopt);
        const GraphScene s = GraphScene::fromModel(several);
        QPainter p(&image);
        GraphRenderer::paint(p, QRectF(QPointF(0, 0), QSizeF(kSize)), s);
    });
    figure("thirty_sets_32k", many);
    target("thirty_sets_32k", many / kFrameMs, 60);
    return 0;
}
