#include "graph/GraphSceneBuilder.h"

#include "graph/GraphCanvas.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// One thread for every view: a build asked for while another runs waits for it, and one that
// went stale while it waited is skipped rather than made for nothing.
QThreadPool *graphBuildThreads()
{
    static QThreadPool *pool = [] {
        auto *threads = new QThreadPool(QCoreApplication::instance());
        threads->setObjectName(QStringLiteral("graph builds"));
        threads->setMaxThreadCount(1);
        return threads;
    }();
    return pool;
}

qsizetype recordCount(const GraphModel &model)
{
    qsizetype count = 0;
    for (const GraphModel::DevicePtr &device : model.deviceList())
        count += device->RecordList.size();
    return count;
}

} // namespace

struct GraphSceneBuilder::Job
{
    quint64 generation = 0;
    std::shared_ptr<GraphModel> model;
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;
    std::optional<GraphSceneBuilder::View> view;
    // Nothing when the build went stale before it started.
    std::optional<GraphScene> scene;
    QImage curves;
};

struct GraphSceneBuilder::State
{
    Ready ready;
    // The newest build asked for; the worker reads it to skip stale builds.
    std::shared_ptr<std::atomic<quint64>> latest = std::make_shared<std::atomic<quint64>>(0);
    std::shared_ptr<Job> pending;

    void handOver(const std::shared_ptr<Job> &job)
    {
        // A newer build was asked for, or this one was handed over by finish() already.
        if (pending != job)
            return;
        std::optional<GraphScene> scene;
        QImage curves;
        {
            std::lock_guard<std::mutex> lock(job->mutex);
            scene = std::move(job->scene);
            curves = std::move(job->curves);
        }
        pending.reset();
        if (scene && ready)
            ready(std::move(*scene), std::move(curves));
    }
};

GraphSceneBuilder::GraphSceneBuilder(Ready ready)
    : m_state(std::make_shared<State>())
{
    m_state->ready = std::move(ready);
}

GraphSceneBuilder::~GraphSceneBuilder()
{
    // Builds still waiting are skipped; a running one ends without anyone to tell.
    ++*m_state->latest;
}

void GraphSceneBuilder::build(std::shared_ptr<GraphModel> model, std::optional<View> view)
{
    const quint64 generation = ++*m_state->latest;
    if (recordCount(*model) < m_backgroundRecords) {
        // Any build still in flight is stale from here on.
        m_state->pending.reset();
        model->rebuild();
        if (m_state->ready)
            m_state->ready(GraphScene::fromModel(std::shared_ptr<const GraphModel>(std::move(model))), QImage());
        return;
    }
    // The worker must not read the loggers the window goes on changing.
    model->takeSnapshots();
    auto job = std::make_shared<Job>();
    job->generation = generation;
    job->model = std::move(model);
    job->view = view;
    m_state->pending = job;
    std::weak_ptr<State> state = m_state;
    graphBuildThreads()->start([job, state, latest = m_state->latest] {
        if (latest->load() == job->generation) {
            job->model->rebuild();
            GraphScene scene = GraphScene::fromModel(std::shared_ptr<const GraphModel>(job->model));
            QImage curves;
            if (job->view && !job->view->size.isEmpty()) {
                const QList<GraphChip> chips = std::exchange(scene.chips, {});
                curves = GraphCanvas::drawCurves(scene, job->view->size, job->view->devicePixelRatio);
                scene.chips = chips;
            }
            std::lock_guard<std::mutex> lock(job->mutex);
            job->scene = std::move(scene);
            job->curves = std::move(curves);
        }
        {
            std::lock_guard<std::mutex> lock(job->mutex);
            job->done = true;
        }
        job->doneChanged.notify_all();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [job, state] {
                if (const std::shared_ptr<State> alive = state.lock())
                    alive->handOver(job);
            },
            Qt::QueuedConnection);
    });
}

void GraphSceneBuilder::finish()
{
    const std::shared_ptr<Job> job = m_state->pending;
    if (!job)
        return;
    {
        std::unique_lock<std::mutex> lock(job->mutex);
        job->doneChanged.wait(lock, [&] { return job->done; });
    }
    m_state->handOver(job);
}

bool GraphSceneBuilder::isBuilding() const
{
    return m_state->pending != nullptr;
}
