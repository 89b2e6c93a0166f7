#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTimer;

// A message laid over a view: a dark rounded box in the middle of its host holding a main
// line, a smaller detail line that wraps, and in the spinner mode a spinning indicator.
// It covers the whole host and follows its size. A text overlay lets clicks through to the
// host; a spinner overlay holds them until it is hidden. Hiding removes it from the host.
// A text overlay that stays until dismissed takes the clicks on its box, which hide it, and
// says so in a line of its own; clicks beside the box still reach the host.
class HudOverlay : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { Text, Spinner };

    HudOverlay(QWidget *host, Mode mode);

    Mode mode() const { return m_mode; }
    QString labelText() const;
    void setLabelText(const QString &text);
    QString detailsLabelText() const;
    void setDetailsLabelText(const QString &text);
    // The box in the overlay's coordinates.
    QRect boxRect() const;

    // Hides the overlay and removes it from its host (it is deleted).
    void hideOverlay();
    // Hides it after the delay in seconds, unless it was hidden before.
    void hideAfter(double seconds);
    // Keeps it until the user clicks its box.
    void stayUntilDismissed();
    // A spinner's wait the user may end: a "取消" button in the box hides the overlay and
    // then calls `cancelled`. With `cancellingText` (translated by the caller), the overlay
    // stays instead, showing that text over a greyed button and still holding the clicks,
    // until its owner hides it once the work has stopped: a work that cannot stop at once
    // (a logger finishing its exchange) has its end told, and nothing else is started
    // on what it still holds meanwhile.
    void setCancel(std::function<void()> cancelled, const QString &cancellingText = QString());
    // The button was pressed (and the overlay stayed to show the cancelling text).
    bool isCancelling() const { return m_cancelling; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    bool staysUntilDismissed() const { return m_dismissHint != nullptr; }
    // The delay hideAfter set, in milliseconds; nothing before it (or when it stays).
    std::optional<int> hideDelayMs() const { return m_hideDelayMs; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();

    Mode m_mode;
    QLabel *m_label;
    QLabel *m_detailsLabel;
    QLabel *m_dismissHint = nullptr;
    QPushButton *m_cancelButton = nullptr;
    std::optional<int> m_hideDelayMs;
    QTimer *m_spinTimer = nullptr;
    int m_spinStep = 0;
    bool m_hidden = false;
    bool m_cancelling = false;
};
