#include "frame/progress/ProgressView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

ProgressView::ProgressView(QWidget *parent)
    : QWidget(parent)
{
    m_titleLabel = new QLabel(this);
    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(false);
    m_progressLabel = new QLabel(this);
    auto *row = new QHBoxLayout(this);
    row->addWidget(m_titleLabel);
    row->addWidget(m_progress, 1);
    row->addWidget(m_progressLabel);
}

void ProgressView::setDevice(const DevicePtr &device)
{
    m_device = device;
    m_titleLabel->setText(device ? device->deviceName().value_or(QString()) : QString());
    // An empty level: nothing to show until the row's transfer reports (a range of 0 to 0
    // would make the bar run as busy).
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progressLabel->clear();
}

QSize ProgressParentView::sizeHint() const
{
    int rows = 0;
    for (QObject *child : children()) {
        if (child->isWidgetType())
            ++rows;
    }
    return {600, 300 * rows};
}
