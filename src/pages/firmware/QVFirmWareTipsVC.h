#pragma once

#include "toolkit/QVDialogWindowController.h"

#include <functional>

class PZTextField;
class QTextEdit;

// The notice announcing a new firmware: version, release date and notes, with Ignore and
// Upgrade. It only shows what it is given and reports the choice: Ignore (and the close
// cross) closes before its callback runs, Upgrade runs its callback and then closes.
class QVFirmWareTipsVC : public QVDialogWindowController
{
    Q_OBJECT
public:
    QVFirmWareTipsVC(const QString &title, const QString &version, const QString &time, const QString &info,
                     const QString &cancelTitle, std::function<void()> cancelCallback, const QString &defineTitle,
                     std::function<void()> defineCallback, QWidget *parent = nullptr);

    PZTextField *versionTF() const { return m_versionTF; }
    PZTextField *timeTF() const { return m_timeTF; }
    QTextEdit *infoTF() const { return m_infoTF; }

    // Notes whose lines are separated by "$" become one line each, trimmed; notes without
    // "$" are shown as they are.
    static QString preparedNotes(const QString &notes);

protected:
    void windowDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutBody();

    PZTextField *m_versionTF = nullptr;
    PZTextField *m_timeTF = nullptr;
    QTextEdit *m_infoTF = nullptr;
};
