/*
 * Builds a frameless modal window of caption and value rows and fills it from the certificate
 * model and the device. The widgets are made in windowDidLoad(), which fillValues() brings about
 * when needed, so a new model or device reaches the labels only at the next
 * showCalibrationCerWindow(). The download button closes the window first and passes the serial
 * number to the callback after a pause. The length of that pause is shared by all these windows.
 */
#include "frame/status/certificate/QVCalibrationCerWindownVC.h"

#include "foundation/i18n/LocalizedStringManager.h"
#include "toolkit/ColorConvert.h"
#include "toolkit/PZButton.h"
#include "toolkit/PZCustomFont.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/RoundedWindowMask.h"
#include "toolkit/ToolkitImages.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 360;
// Read when a download is requested, so a change does not affect a pause already running.
int g_downloadDelayMs = 1000;

// The order is tied to values[] in fillValues(), where row i takes values[i]. A caption added,
// removed or moved here needs the same change there.
const char *const kCaptions[] = {"证书编号", "客户名称", "器具名称", "型号/规格", "器具编号", "验证日期", "有效日期"};

} // namespace

QVCalibrationCerWindownVC::QVCalibrationCerWindownVC(QWidget *parent)
    : QVBaseWindowController(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("QVCalibrationCerWindownVC"));
    resize(kWidth, kHeight);
}

void QVCalibrationCerWindownVC::setDownloadDelayMs(int ms)
{
    g_downloadDelayMs = ms;
}

void QVCalibrationCerWindownVC::windowDidLoad()
{
    const QColor orange = colorWithStringForMac(QStringLiteral("EC6C00"), 1.0);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, orange);
    // The labels below set no colour of their own and take their white text from this entry.
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 16, 16, 24);
    auto *top = new QHBoxLayout;
    m_titleLabel = new QLabel(QStringLiteral("校准证书信息"), this);
    m_titleLabel->setFont(pz_systemFontOfSize(18, 0.3));
    auto *close = new PZButton(this);
    close->setNorImage(pz_imageNamed(QStringLiteral("编组 6备份")));
    close->setFixedSize(20, 20);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, &QVCalibrationCerWindownVC::closeWnd);
    m_closeButton = close;
    top->addWidget(m_titleLabel, 1);
    top->addWidget(close, 0, Qt::AlignTop);
    outer->addLayout(top);
    outer->addSpacing(12);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    int row = 0;
    for (const char *caption : kCaptions) {
        auto *label = new QLabel(QString::fromUtf8(caption), this);
        label->setFont(pz_systemFontOfSize(14, 0));
        auto *value = new QLabel(this);
        value->setFont(pz_systemFontOfSize(14, 0.3));
        // Lets the user select and copy a value, such as the certificate number.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(label, row, 0);
        grid->addWidget(value, row, 1);
        // The untranslated caption is kept as the key, so valueLabel() finds a row whatever
        // language its label shows.
        m_values.append({QString::fromUtf8(caption), value});
        ++row;
    }
    auto *viewLabel = new QLabel(QStringLiteral("查看证书"), this);
    viewLabel->setFont(pz_systemFontOfSize(14, 0));
    m_downCerButton = new QVCustomButton(QStringLiteral("下载证书"), this);
    m_downCerButton->setCustomState(QVCustomButton::kSecondary);
    m_downCerButton->setFixedHeight(32);
    m_downCerButton->setClickCallback([this] { downloadCER(); });
    // After the loop row is 7, one past the seven captions, so the button gets a line of its own
    // below them.
    grid->addWidget(viewLabel, row, 0);
    grid->addWidget(m_downCerButton, row, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    outer->addLayout(grid);
    outer->addStretch(1);

    // Translates the captions; the values are filled afterwards, as they are.
    QVBaseWindowController::windowDidLoad();
    // Sized for its translated title.
    m_downCerButton->setFixedWidth(std::max(120, QFontMetrics(m_downCerButton->titleFont()).horizontalAdvance(m_downCerButton->text()) + 40));
    applyRoundedWindowMask(this, 12);
}

QLabel *QVCalibrationCerWindownVC::valueLabel(const QString &caption) const
{
    // The list is filled in windowDidLoad(), so before the window is loaded every caption gives
    // null.
    for (const auto &[name, label] : m_values) {
        if (name == caption)
            return label;
    }
    return nullptr;
}

void QVCalibrationCerWindownVC::fillValues()
{
    // Without the labels made here m_values would be empty, and the loop below would fill nothing
    // on the first showing.
    loadWindowIfNeeded();
    // The kind comes from the device, not from the certificate. With no device the row reads as
    // for a logger that is not disposable.
    const QString kind = m_device && m_device->isDisposable() ? localizedString(QStringLiteral("一次性记录仪"))
                                                              : localizedString(QStringLiteral("重复性记录仪"));
    const QString values[] = {m_model.certificate_number, m_model.customer_name, kind,
                              m_model.model, m_model.serial_number, m_model.validation_at,
                              m_model.expiration_at};
    for (qsizetype i = 0; i < m_values.size(); ++i)
        m_values[i].second->setText(values[i]);
}

void QVCalibrationCerWindownVC::showCalibrationCerWindow()
{
    // Comes first because it may still have to load the window, whose contents should be complete
    // before it is centred and run.
    fillValues();
    centerOnScreen();
    runModal();
}

void QVCalibrationCerWindownVC::downloadCER()
{
    windowModelClose();
    // Copied now, since setModel() may put another certificate in the window during the pause.
    const QString serial = m_model.serial_number;
    QPointer<QVCalibrationCerWindownVC> self(this);
    // With the window as context the timer does not fire once the window is destroyed. The
    // callback is looked up only when the pause ends, so one set in the meantime is the one
    // called.
    QTimer::singleShot(g_downloadDelayMs, this, [self, serial] {
        if (self && self->m_downCB)
            self->m_downCB(serial);
    });
}

void QVCalibrationCerWindownVC::closeWnd()
{
    windowModelClose();
}
