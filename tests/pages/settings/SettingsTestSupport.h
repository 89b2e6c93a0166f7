#pragma once

#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "foundation/QVUserManager.h"
#include "foundation/Relauncher.h"
#include "foundation/store/LocalStore.h"
#include "support/StoreTestProfile.h"

#include <QLabel>
#include <QSettings>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>

// What the settings tests watch: alerts shown, in order with other events.
struct EventLog
{
    QStringList events;
    void add(const QString &event) { events.append(event); }
};

// Runs alerts without a nested loop: logs "alert:<message>", then confirms or closes them.
class AlertRecorder
{
public:
    enum class Answer { Confirm, Close };

    explicit AlertRecorder(EventLog &log, Answer answer = Answer::Confirm)
        : m_runner([&log, answer, this](QVBaseWindowController &window) {
            auto *alert = qobject_cast<QVAlertWndController *>(&window);
            if (!alert)
                return -1;
            log.add(QStringLiteral("alert:") + alert->infoView()->text());
            if (m_onAlert)
                m_onAlert();
            alert->open();
            QTest::mouseClick(answer == Answer::Confirm ? static_cast<QWidget *>(alert->defineButton())
                                                        : static_cast<QWidget *>(alert->closeButton()),
                              Qt::LeftButton);
            return alert->result();
        })
    {
    }
    // Runs while the alert shows, before it is answered.
    void setOnAlert(std::function<void()> onAlert) { m_onAlert = std::move(onAlert); }

private:
    std::function<void()> m_onAlert;
    ScopedModalRunner m_runner;
};

// Stands in for starting the program again: logs "relaunch" and runs a check of the state
// at that moment.
class RecordingRelauncher : public Relauncher
{
public:
    RecordingRelauncher(EventLog &log, bool succeeds = true)
        : m_log(log)
        , m_succeeds(succeeds)
    {
    }
    bool relaunch() override
    {
        m_log.add(QStringLiteral("relaunch"));
        if (onRelaunch)
            onRelaunch();
        return m_succeeds;
    }
    std::function<void()> onRelaunch;

private:
    EventLog &m_log;
    bool m_succeeds;
};

// A fresh settings folder and store for one case, with QVUserManager reloaded from it.
class SettingsProfile
{
public:
    explicit SettingsProfile(bool compliance = false)
    {
        if (compliance)
            QSettings().setValue(QStringLiteral("fda"), true);
        QVUserManager::shareInstance()->reload();
    }
    ~SettingsProfile() { QVUserManager::shareInstance()->reload(); }

    static int auditEntries() { return int(LocalStore::shared().count<UserLog>().value); }

private:
    StoreTestProfile m_profile;
};
