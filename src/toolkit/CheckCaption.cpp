#include "toolkit/CheckCaption.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>

namespace {

// The gap between the box and its caption.
constexpr int kCaptionGap = 6;

} // namespace

CheckCaption::CheckCaption(const QString &text, QAbstractButton *box, QWidget *parent)
    : QLabel(text, parent)
    , m_box(box)
    , m_boxObject(box)
{
    setWordWrap(true);
    setFont(box->font());
    setCursor(Qt::PointingHandCursor);
    setEnabled(box->isEnabled());
    box->installEventFilter(this);
}

bool CheckCaption::eventFilter(QObject *watched, QEvent *event)
{
    // Compared as plain objects: the box sends events while it is being destroyed, when it is
    // no longer a button and must not be looked at as one.
    if (event->type() == QEvent::EnabledChange && watched == m_boxObject && m_box)
        setEnabled(m_box->isEnabled());
    return QLabel::eventFilter(watched, event);
}

QWidget *CheckCaption::row(QAbstractButton *box, const QString &text, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kCaptionGap);
    box->setParent(line);
    layout->addWidget(box, 0, Qt::AlignTop);
    layout->addWidget(new CheckCaption(text, box, line), 1);
    return line;
}

void CheckCaption::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_box
        && m_box->isEnabled())
        m_box->click();
}
