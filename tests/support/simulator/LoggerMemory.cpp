#include "support/simulator/LoggerMemory.h"

#include "devices/ModelCatalogue.h"

LoggerMemory LoggerMemory::forModel(const QString &className, int count)
{
    LoggerMemory memory;
    memory.modelClass = className;
    if (const ModelDescriptor *row = ModelCatalogue::find(className)) {
        memory.capacity = row->capacity.value_or(16000);
        memory.hasHumidity = row->hasHumidity;
    }
    // Whole seconds in local time: the loggers' dates carry no zone and no fraction.
    memory.startTime = QDateTime(QDate(2024, 6, 1), QTime(8, 0));
    memory.clock = QDateTime(QDate(2024, 6, 20), QTime(14, 30, 15));
    memory.fill(count, [&](int i) { return rampSample(i, memory.hasHumidity); });
    return memory;
}

void LoggerMemory::fill(int count, const std::function<LoggerSample(int)> &make)
{
    samples.clear();
    samples.reserve(count);
    for (int i = 0; i < count; ++i)
        samples.append(make(i));
}

LoggerSample LoggerMemory::rampSample(int index, bool humidity)
{
    LoggerSample sample;
    // -50.0 to 99.9 degrees in tenths, cycling; never one of the loggers' marker values.
    sample.temperatureTenths = qint16(-500 + index % 1500);
    sample.humidityTenths = humidity ? qint16(index % 1000) : 0;
    return sample;
}
