/*
 * Puts a ComDevice and a simulated logger on one virtual clock and decides the fate of chosen
 * replies. connect() creates the line and installs the lookup that counts replies per request code
 * and fetches the planned fate, or a default one that changes nothing. Each advance of the clock
 * also checks the cancel condition, which is dropped once it has fired.
 */
#include "support/serial/VirtualSerialRig.h"

VirtualSerialRig::VirtualSerialRig(const QString &className)
    : simulator(className)
{
    clock.onAdvance = [this] {
        if (m_cancelWhen && device && !device->cancelReadData && m_cancelWhen()) {
            device->cancelReadData = true;
            m_cancelWhen = {};
        }
    };
}

bool VirtualSerialRig::connect()
{
    auto port = std::make_unique<VirtualSerialLine>(simulator, clock);
    line = port.get();
    line->fate = [this](const QByteArray &frame, const QByteArray &) {
        const quint8 code = frame.size() > 2 ? quint8(frame[2]) : 0;
        const int occurrence = m_asked[code]++;
        return m_plans.value(code).value(occurrence);
    };
    device = ComDevice::initWithHandle(simulator.loggerModel().typeByte, std::move(port));
    if (!device)
        return false;
    device->setSleeper(sleeper);
    return true;
}

bool VirtualSerialRig::connectAndIdentify()
{
    return connect() && device->readSetting() && device->readStatistics();
}

void VirtualSerialRig::plan(quint8 code, int occurrence, const ReplyFate &fate)
{
    // Plans are kept under the running count, so `occurrence` is shifted by what was already
    // counted: after two replies for a code, occurrence 0 is stored under 2, the key the next one
    // looks up.
    m_plans[code].insert(m_asked.value(code) + occurrence, fate);
}

void VirtualSerialRig::cancelWhen(std::function<bool()> when)
{
    m_cancelWhen = std::move(when);
}

std::optional<VirtualSerialRig::Clock::time_point> VirtualSerialRig::lastAsked(quint8 code) const
{
    if (!line)
        return std::nullopt;
    std::optional<Clock::time_point> at;
    for (const VirtualSerialLine::Answer &answer : line->answers()) {
        if (answer.frame.size() > 2 && quint8(answer.frame[2]) == code)
            at = answer.asked;
    }
    return at;
}

std::chrono::milliseconds VirtualSerialRig::elapsed() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now.time_since_epoch());
}
