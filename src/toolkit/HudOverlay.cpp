/*
 * Draws a message box over a host widget and keeps it centred as the host resizes. boxRect
 * computes the box from the current texts, hint, button and mode; relayout places the child
 * widgets inside it, and paintEvent draws the background and spinner from the same rectangle.
 * Whatever changes the content must therefore end in relayout. The ways to close it by delay,
 * click or cancel button meet in hideOverlay, which hides at once and leaves the deletion to the
 * event loop.
 */
#include "toolkit/HudOverlay.h"

#include "toolkit/OMBFontManeger.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

#include <cmath>

namespace {

constexpr int kMargin = 20;
constexpr int kLineGap = 8;
constexpr int kSpinnerSize = 32;
constexpr int kSpinnerSpokes = 12;
constexpr double kBoxRadius = 6;

QLabel *makeLabel(QWidget *parent, const QFont &font)
{
    auto *label = new QLabel(parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    // Plain text keeps markup characters in a message from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

} // namespace

HudOverlay::HudOverlay(QWidget *host, Mode mode)
    : QWidget(host)
    , m_mode(mode)
    , m_label(makeLabel(this, OMBFontManeger::sharedInstance().fontPingfangMedium14()))
    , m_detailsLabel(makeLabel(this, OMBFontManeger::sharedInstance().fontPingfangRegular12()))
{
    m_detailsLabel->setWordWrap(true);
    setAttribute(Qt::WA_TransparentForMouseEvents, mode == Mode::Text);
    if (mode == Mode::Spinner) {
        m_spinTimer = new QTimer(this);
        m_spinTimer->setInterval(80);
        connect(m_spinTimer, &QTimer::timeout, this, [this] {
            // Twelve steps of 80 ms make one turn in 960 ms. Only the box is repainted, as nothing
            // outside it changes.
            m_spinStep = (m_spinStep + 1) % kSpinnerSpokes;
            update(boxRect());
        });
        m_spinTimer->start();
    }
    // The host's resize events reach eventFilter through this; without it the overlay would keep
    // its first size.
    host->installEventFilter(this);
    setGeometry(host->rect());
    relayout();
    raise();
    show();
}

QString HudOverlay::labelText() const
{
    return m_label->text();
}

void HudOverlay::setLabelText(const QString &text)
{
    m_label->setText(text);
    relayout();
}

QString HudOverlay::detailsLabelText() const
{
    return m_detailsLabel->text();
}

void HudOverlay::setDetailsLabelText(const QString &text)
{
    m_detailsLabel->setText(text);
    relayout();
}

QRect HudOverlay::boxRect() const
{
    // Text may take four fifths of the overlay less the box margins, but at least 40 pixels: a
    // width of 500 gives 400 - 40 = 360.
    const int maxTextWidth = std::max(40, width() * 4 / 5 - 2 * kMargin);
    // An absent part is a default QSize, whose width and height are -1. The zero candidates in the
    // width maximum and the part <= 0 test below keep it from counting.
    const QSize label = m_label->text().isEmpty() ? QSize() : m_label->sizeHint().boundedTo({maxTextWidth, 10000});
    const int detailsWidth = m_detailsLabel->text().isEmpty()
                                 ? 0
                                 : std::min(maxTextWidth, m_detailsLabel->fontMetrics().horizontalAdvance(
                                                              m_detailsLabel->text()) + 2);
    const int detailsHeight = detailsWidth > 0 ? m_detailsLabel->heightForWidth(detailsWidth) : 0;
    const QSize hint = m_dismissHint ? m_dismissHint->sizeHint().boundedTo({maxTextWidth, 10000}) : QSize();
    const QSize cancel = m_cancelButton ? m_cancelButton->sizeHint().boundedTo({maxTextWidth, 10000}) : QSize();
    int contentWidth = std::max({label.width(), detailsWidth, hint.width(), cancel.width(), m_mode == Mode::Spinner ? kSpinnerSize : 0});
    int contentHeight = 0;
    for (const int part : {m_mode == Mode::Spinner ? kSpinnerSize : 0, label.height(), detailsHeight, hint.height(), cancel.height()}) {
        if (part <= 0)
            continue;
        // The gap goes only between parts that are present: a spinner of 32 and a label of 20 give
        // 32 + 8 + 20 = 60, and the box is 100 high with its margins.
        contentHeight += (contentHeight > 0 ? kLineGap : 0) + part;
    }
    QRect box(0, 0, contentWidth + 2 * kMargin, contentHeight + 2 * kMargin);
    box.moveCenter(rect().center());
    return box;
}

// Stacks the parts from the top in the order boxRect adds them up: spinner, main line, details,
// hint, button. A new part needs its place in both methods, or it will run out of the box.
void HudOverlay::relayout()
{
    const QRect box = boxRect();
    int y = box.top() + kMargin;
    if (m_mode == Mode::Spinner)
        y += kSpinnerSize + kLineGap;
    const int innerWidth = box.width() - 2 * kMargin;
    if (!m_label->text().isEmpty()) {
        const int h = m_label->sizeHint().height();
        m_label->setGeometry(box.left() + kMargin, y, innerWidth, h);
        y += h + kLineGap;
    }
    m_label->setVisible(!m_label->text().isEmpty());
    if (!m_detailsLabel->text().isEmpty()) {
        const int h = m_detailsLabel->heightForWidth(innerWidth);
        m_detailsLabel->setGeometry(box.left() + kMargin, y, innerWidth, h);
        y += h + kLineGap;
    }
    m_detailsLabel->setVisible(!m_detailsLabel->text().isEmpty());
    if (m_dismissHint) {
        m_dismissHint->setGeometry(box.left() + kMargin, y, innerWidth, m_dismissHint->sizeHint().height());
        // Only the box takes clicks; beside it the page stays usable.
        setMask(QRegion(box));
        y += m_dismissHint->sizeHint().height() + kLineGap;
    }
    if (m_cancelButton) {
        const QSize size = m_cancelButton->sizeHint().boundedTo({innerWidth, 10000});
        m_cancelButton->setGeometry(box.left() + (box.width() - size.width()) / 2, y, size.width(), size.height());
    }
    update();
}

void HudOverlay::hideOverlay()
{
    if (m_hidden)
        return;
    // Deletion is deferred, so a pending timer or a second click can still call this before the
    // object is gone; the flag makes such calls do nothing.
    m_hidden = true;
    hide();
    if (m_spinTimer)
        m_spinTimer->stop();
    deleteLater();
}

void HudOverlay::hideAfter(double seconds)
{
    // Zero, negative and NaN delays become 0, which hides on the next pass of the event loop. The
    // cap keeps the product within int; 1.5 seconds gives 1500.
    const int milliseconds = seconds > 0 ? int(std::min(seconds * 1000.0, 2.0e9)) : 0;
    m_hideDelayMs = milliseconds;
    // With the overlay as context, the call is dropped if the overlay is deleted first.
    QTimer::singleShot(milliseconds, this, &HudOverlay::hideOverlay);
}

void HudOverlay::stayUntilDismissed()
{
    if (m_dismissHint)
        return;
    m_dismissHint = makeLabel(this, OMBFontManeger::sharedInstance().fontPingfangRegular12());
    m_dismissHint->setText(localizedString(QStringLiteral("点击关闭")));
    QPalette palette = m_dismissHint->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255, 170));
    m_dismissHint->setPalette(palette);
    // A child added to a widget that is already visible stays hidden until it is shown explicitly.
    m_dismissHint->show();
    // A text overlay was made transparent to the mouse in the constructor, so without this no
    // click would reach mousePressEvent.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setCursor(Qt::PointingHandCursor);
    relayout();
}

void HudOverlay::setCancel(std::function<void()> cancelled, const QString &cancellingText)
{
    if (!m_cancelButton) {
        m_cancelButton = new QPushButton(localizedString(QStringLiteral("取消")), this);
        m_cancelButton->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular12());
        m_cancelButton->setCursor(Qt::PointingHandCursor);
        m_cancelButton->show();
    }
    // The button is reused by later calls. Dropping its connections keeps an earlier callback from
    // running beside the new one.
    m_cancelButton->disconnect();
    connect(m_cancelButton, &QPushButton::clicked, this, [this, cancelled = std::move(cancelled), cancellingText] {
        if (m_cancelling)
            return;
        if (cancellingText.isEmpty()) {
            // This only schedules the deletion, so the callback captured by this lambda is still
            // alive when it is called below.
            hideOverlay();
        } else {
            m_cancelling = true;
            m_cancelButton->setEnabled(false);
            setLabelText(cancellingText);
        }
        if (cancelled)
            cancelled();
    });
    relayout();
}

void HudOverlay::mousePressEvent(QMouseEvent *event)
{
    if (m_dismissHint && boxRect().contains(event->position().toPoint())) {
        event->accept();
        hideOverlay();
        return;
    }
    QWidget::mousePressEvent(event);
}

bool HudOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize) {
        // The host already has its new size when the event arrives. The filter does not consume
        // the event, so the host handles it as well.
        setGeometry(parentWidget()->rect());
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

void HudOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect box = boxRect();
    QPainterPath path;
    path.addRoundedRect(QRectF(box), kBoxRadius, kBoxRadius);
    painter.fillPath(path, QColor(0, 0, 0, 204));
    if (m_mode != Mode::Spinner)
        return;
    const QPointF centre(box.center().x() + 0.5, box.top() + kMargin + kSpinnerSize / 2.0);
    for (int i = 0; i < kSpinnerSpokes; ++i) {
        const double angle = 2 * M_PI * i / kSpinnerSpokes;
        // Counts how many steps ago the spinner passed this spoke; adding the spoke count keeps
        // the remainder from going negative. At step 2, spoke 2 has age 0 and is opaque, while
        // spoke 3 has age 11 and an alpha of 0.3125.
        const int age = (m_spinStep - i + kSpinnerSpokes) % kSpinnerSpokes;
        QColor colour = Qt::white;
        colour.setAlphaF(float(1.0 - 0.75 * age / kSpinnerSpokes));
        painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
        // Spoke 0 points straight up and the following ones go clockwise, since y grows downwards.
        const QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(centre + direction * (kSpinnerSize * 0.25), centre + direction * (kSpinnerSize * 0.47));
    }
}
