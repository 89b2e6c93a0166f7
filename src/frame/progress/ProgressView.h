#pragma once

#include "devices/Device.h"

#include <QWidget>

class QLabel;
class QProgressBar;

// One row of a per-logger progress list: the logger's name, a level bar and a percentage.
class ProgressView : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressView(QWidget *parent = nullptr);

    // Shows the logger's name and an empty bar; the logger is not kept alive by the row.
    void setDevice(const DevicePtr &device);
    DevicePtr device() const { return m_device.lock(); }

    QLabel *titleLabel() const { return m_titleLabel; }
    QProgressBar *progress() const { return m_progress; }
    QLabel *progressLabel() const { return m_progressLabel; }

private:
    std::weak_ptr<Device> m_device;
    QLabel *m_titleLabel = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_progressLabel = nullptr;
};

// The list holding the rows: 600 wide and 300 high per row.
class ProgressParentView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    QSize sizeHint() const override;
};
