#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

// One sample as a logger keeps it, before any transport's byte form: values in tenths and
// the event and fault flags. The HID and the serial simulators encode it their own way.
struct LoggerSample
{
    enum Flag : quint16 {
        Sign = 1u << 0,
        Pause = 1u << 1,
        Stop = 1u << 2,
        Light = 1u << 3,
        Shake = 1u << 4,
        TemperatureFault = 1u << 5,
        HumidityFault = 1u << 6,
        PauseMarker = 1u << 7, // Pro form: stands for `pauseIntervals` paused intervals
    };

    qint16 temperatureTenths = 0;
    qint16 humidityTenths = 0;
    quint16 flags = 0;
    qint16 pauseIntervals = 0;

    bool has(Flag flag) const { return (flags & flag) != 0; }
};

// What a logger holds, whatever bus it is reached by: its model, clock and password, and the
// recording (samples at a fixed interval from a start time, plus the samples it kept before
// the start). Tests change it freely; the simulators answer from it.
struct LoggerMemory
{
    // A logger of the catalogue model `className` (capacity and humidity channel from its
    // catalogue row) holding `count` samples of a slow temperature ramp.
    static LoggerMemory forModel(const QString &className, int count = 0);

    QString modelClass;
    int capacity = 16000;
    bool hasHumidity = false;
    bool fahrenheit = false;
    QString password;
    // Local times of this computer, or dates at a fixed offset from UTC: a logger's clock
    // that was set before summer time began or ended and shows its own wall clock since.
    QDateTime clock;
    QDateTime startTime;
    qint64 intervalSeconds = 60;
    QList<LoggerSample> samples;
    QList<LoggerSample> preShadow;

    QDateTime sampleTime(qsizetype index) const { return startTime.addSecs(index * intervalSeconds); }
    // Replaces the samples with `count` made by `make` (index → sample).
    void fill(int count, const std::function<LoggerSample(int)> &make);
    // The default ramp: every sample distinct, so that a repeated or skipped one shows.
    static LoggerSample rampSample(int index, bool humidity);
};
