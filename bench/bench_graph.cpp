// The graph at the sizes the loggers produce: building its model, the first paint and a
// repaint of one 100,000-sample recording with 5 % faults, thirty recordings drawn together,
// and the frames of panning and zooming recordings of 10,000, 100,000 and 1,000,000 samples.
// Times are also given in 60 Hz frames (16.7 ms). Prints "<figure> <value> <unit>" and
// "target <figure> <limit> <pass|fail>".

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

// The same day-shaped curves whatever the length: forty cycles over the recording, values to
// a tenth, 5 % faults. A frame of it shows the same picture at every length, so its cost
// shows what the length alone adds.
std::shared_ptr<Device> fortyCycles(int size)
{
    QRandomGenerator rng(13);
    auto d = recording(QStringLiteral("A"), 0, 0.0);
    d->RecordList.reserve(size);
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    const double turn = 2.0 * M_PI * 40.0 / size;
    for (int i = 0; i < size; ++i) {
        DeviceDataRecord r;
        r.date = start.addSecs(qint64(i) * 60);
        if (rng.bounded(100) >= 5) {
            r.Temperature = float(std::round((5.0 + 4.0 * std::sin(i * turn)) * 10.0) / 10.0);
            r.Humidity = float(std::round((50.0 + 15.0 * std::cos(i * turn)) * 10.0) / 10.0);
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

// One recording with its model and the view's canvas, fitted, for pan and zoom frames.
struct PanZoomView
{
    const char *label;
    std::shared_ptr<Device> device;
    GraphModel model;
    GraphCanvas canvas;
    Bench::Timing pan, zoom;
    int step = 0;

    PanZoomView(const char *name, std::shared_ptr<Device> recorded) : label(name), device(std::move(recorded))
    {
        model.setDevice(device);
        model.setDeviceList({device});
        model.setTempUnits(QStringLiteral("℃"));
        model.filterData(std::nullopt, std::nullopt);
        canvas.setScene(GraphScene::fromModel(model));
    }

    // A frame as the view draws it while the mouse drags (25 pixels sideways and back) or
    // the zoom buttons are pressed (in and out again): the ranges change, the curves are
    // drawn again.
    void frames(QImage &image)
    {
        const QRectF bounds(QPointF(0, 0), QSizeF(image.size()));
        const double pixel = canvas.scene().space.x.length / GraphRenderer::plotArea(bounds, canvas.scene()).width();
        const bool back = ++step % 2 == 0;
        Bench::time(pan, [&] {
            canvas.editScene().space.x.location += (back ? -25.0 : 25.0) * pixel;
            QPainter p(&image);
            canvas.paint(p, bounds);
        });
        Bench::time(zoom, [&] {
            canvas.editScene().space.scaleBy(back ? 0.8 : 1.25);
            QPainter p(&image);
            canvas.paint(p, bounds);
        });
    }

    // Wall time to the last pixel drawn, the best of the rounds in which the views take
    // turns: a load that comes and goes slows every length alike.
    double frameMs() const { return std::max(pan.wallMs, zoom.wallMs); }
};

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

    // Pan and zoom frames, the lengths measured in turn so that they share the machine's
    // state; the best of several frames each. The same curve at each length, and the
    // recording above (its waves a fixed number of samples long, so the longer ones fill
    // every pixel column from top to bottom) at the shortest and longest.
    PanZoomView views[] = {{"10k", fortyCycles(10000)},
                           {"100k", fortyCycles(100000)},
                           {"1m", fortyCycles(1000000)},
                           {"10k_dense", recording(QStringLiteral("A"), 10000, 0.0)},
                           {"1m_dense", recording(QStringLiteral("A"), 1000000, 0.0)}};
    for (int round = 0; round < 8; ++round) {
        for (PanZoomView &view : views)
            view.frames(image);
    }
    for (const PanZoomView &view : views) {
        Bench::figure(("pan_frame_" + QByteArray(view.label)).constData(), view.pan.wallMs, "ms");
        Bench::figure(("zoom_frame_" + QByteArray(view.label)).constData(), view.zoom.wallMs, "ms");
        figure(("pan_zoom_frame_" + QByteArray(view.label)).constData(), view.frameMs());
    }
    // What the same frame costs when every sample is read, for comparison.
    {
        PanZoomView &view = views[1];
        for (GraphSeries &s : view.canvas.editScene().plots)
            s.envelope.reset();
        Bench::Timing everyPoint;
        for (int round = 0; round < 3; ++round) {
            Bench::time(everyPoint, [&] {
                view.canvas.editScene().space.x.location += round % 2 ? -1.0 : 1.0;
                QPainter p(&image);
                view.canvas.paint(p, QRectF(QPointF(0, 0), QSizeF(kSize)));
            });
        }
        Bench::figure("pan_frame_100k_every_point", everyPoint.wallMs, "ms");
    }
    const double dense = views[4].frameMs() / views[3].frameMs();
    Bench::figure("pan_zoom_frame_1m_over_10k_dense", dense, "ratio");
    const double ratio = views[2].frameMs() / views[0].frameMs();
    Bench::figure("pan_zoom_frame_1m_over_10k", ratio, "ratio");
    Bench::target("pan_zoom_frame_1m_over_10k", ratio, 2);
    target("pan_zoom_frame_100k", views[1].frameMs() / kFrameMs, 1);
    std::printf("peak_memory %.0f MiB\n", Bench::peakMemoryMiB());
    return 0;
}
