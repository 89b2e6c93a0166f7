#pragma once

#include "devices/Device.h"

#include <QObject>
#include <QString>

#include <functional>

// One read of a connected logger on a worker thread, so that the window never waits on a
// logger. The worker reads into a reading copy of its own (the logger's stream is lent to
// it): the pages keep showing the logger object untouched while the records come in, and
// the records, the statistics recomputed from them and how far the read got reach the
// logger object in one step on the main thread, just before `finished` runs.
//
// A cancel set on the logger object (the progress window, an unplug) reaches the worker at
// its next progress report; cancel() reaches it at once, also while the settings and
// statistics are read again or a reply is awaited.
class DeviceReadJob
{
public:
    struct Options
    {
        // Read the settings and statistics blocks again before the records (a refresh after
        // the parameters were written).
        bool settingsFirst = false;
        // A line about the read besides its count (the logger is asked again), translated;
        // empty when it no longer holds. Called on the reading thread.
        std::function<void(const QString &note)> note;
    };

    struct Outcome
    {
        DevicePtr device;
        // The read ran to its end without an exchange failing.
        bool ok = false;
        // Records were promised that the read did not bring (cancelled, unplugged, the
        // logger fell silent, or the read failed part-way).
        bool partial = false;
        // What failed, for the user; empty when nothing did.
        QString error;
        // The read was cancelled: by the user, or because the logger was unplugged.
        bool cancelled = false;
        // The logger was unplugged during the read (the error then says so, naming it).
        bool unplugged = false;
        // The read failed or was cancelled before it brought any record (a re-read whose
        // settings or statistics did not arrive, say): the logger keeps the reading it had,
        // its records, marks, settings and statistics, instead of an empty one.
        bool keptEarlierReading = false;
    };

    // Reports from the reading thread; the receiver hops to its own thread.
    using Progress = std::function<void(qint64 total, qint64 current)>;
    // On the thread of `context`, unless `context` was destroyed first.
    using Finished = std::function<void(const Outcome &outcome)>;

    // Starts reading `device`; the returned handle may be dropped without stopping the read.
    static std::shared_ptr<DeviceReadJob> start(const DevicePtr &device, QObject *context, Options options,
                                                Progress progress, Finished finished);

    void cancel();
    // The logger being read was unplugged: the read ends as cancel() ends it, and its
    // outcome says why.
    void cancelUnplugged();
    DevicePtr device() const;
    // False once the outcome has been delivered.
    bool isRunning() const;

    struct State;
    explicit DeviceReadJob(std::shared_ptr<State> state);

private:
    std::shared_ptr<State> m_state;
};
