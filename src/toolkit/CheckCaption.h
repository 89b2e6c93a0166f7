#pragma once

#include <QLabel>
#include <QPointer>

class QAbstractButton;

// The caption of a check box as a label beside it, so that a long caption wraps onto further
// lines where the form is narrow (a check box's own text never does). A click on the caption
// toggles the box, as a click on the box's own text would, and the caption looks disabled
// while the box is.
class CheckCaption : public QLabel
{
    Q_OBJECT
public:
    CheckCaption(const QString &text, QAbstractButton *box, QWidget *parent = nullptr);

    // The box (which keeps no text of its own) and its caption on one row, made a child of
    // parent; hiding the row hides both.
    static QWidget *row(QAbstractButton *box, const QString &text, QWidget *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<QAbstractButton> m_box;
    const QObject *m_boxObject;
};
