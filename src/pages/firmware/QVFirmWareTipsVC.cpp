/*
 * Fills and lays out a dialog that shows a version, a time and release notes, with two buttons.
 * The constructor creates the three text fields, has the window loaded, and only then puts in the
 * texts and hands both button callbacks to the base dialog. windowDidLoad styles the fields, and
 * layoutBody places them by hand, at load and again on each resize.
 */
#include "pages/firmware/QVFirmWareTipsVC.h"

#include "toolkit/ColorConvert.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/PZCustomFont.h"
#include "toolkit/PZTextField.h"

#include <QTextEdit>

namespace {

constexpr int kNoticeWidth = 520;
constexpr int kNoticeHeight = 440;
constexpr int kSide = 40;
constexpr int kLineHeight = 18;
constexpr int kNotesHeight = 200;

} // namespace

QVFirmWareTipsVC::QVFirmWareTipsVC(const QString &title, const QString &version, const QString &time,
                                   const QString &info, const QString &cancelTitle,
                                   std::function<void()> cancelCallback, const QString &defineTitle,
                                   std::function<void()> defineCallback, QWidget *parent)
    : QVDialogWindowController(parent)
{
    // The fields must exist before loadWindowIfNeeded, because windowDidLoad dereferences all
    // three without a check.
    m_versionTF = new PZTextField(bodyView());
    m_timeTF = new PZTextField(bodyView());
    m_infoTF = new QTextEdit(bodyView());
    loadWindowIfNeeded();
    setDialogTitle(title);
    m_versionTF->setText(version);
    m_timeTF->setText(time);
    m_infoTF->setPlainText(preparedNotes(info));
    setCancelTitle(cancelTitle);
    setDefineTitle(defineTitle);
    setCancelClickCallback(std::move(cancelCallback));
    setDefineClickCallback(std::move(defineCallback));
    setAutoCloseWithDefineButton(true);
}

QString QVFirmWareTipsVC::preparedNotes(const QString &notes)
{
    if (!notes.contains(u'$'))
        return notes;
    // For example "a $ b" splits into "a " and " b" and comes back as two lines, "a" and "b". Line
    // breaks already in such a text split it too, and "$$" leaves an empty line.
    QStringList lines = QString(notes).replace(u'$', u'\n').split(u'\n');
    for (QString &line : lines)
        line = line.trimmed();
    return lines.join(u'\n');
}

void QVFirmWareTipsVC::windowDidLoad()
{
    QVDialogWindowController::windowDidLoad();
    resize(kNoticeWidth, kNoticeHeight);
    m_versionTF->setTextInteractionFlags(Qt::NoTextInteraction);
    m_versionTF->setFont(pz_systemFontOfSize(16, 0.3));
    m_versionTF->setTextColor(colorWithStringForMac(QStringLiteral("13161B"), 1.0));
    m_timeTF->setTextInteractionFlags(Qt::NoTextInteraction);
    m_timeTF->setFont(pz_systemFontOfSize(14, 0));
    m_timeTF->setTextColor(PZColorManager::sharedManager().mainTextColor());
    m_infoTF->setReadOnly(true);
    m_infoTF->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_infoTF->setFrameShape(QFrame::NoFrame);
    m_infoTF->setFont(pz_systemFontOfSize(12, 0));
    m_infoTF->setTextColor(PZColorManager::sharedManager().mainTextColor());
    m_infoTF->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_infoTF->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    m_infoTF->document()->setDocumentMargin(0);
    m_infoTF->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_infoTF->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layoutBody();
}

void QVFirmWareTipsVC::resizeEvent(QResizeEvent *event)
{
    QVDialogWindowController::resizeEvent(event);
    layoutBody();
}

void QVFirmWareTipsVC::layoutBody()
{
    // m_infoTF is created last, so once it is set the other two fields exist as well.
    if (!m_infoTF)
        return;
    const int w = bodyView()->width();
    m_versionTF->setGeometry(kSide, 30, std::max(0, w - 2 * kSide), kLineHeight);
    m_timeTF->setGeometry(kSide, 60, std::max(0, w - 2 * kSide), kLineHeight);
    const int notesTop = 100;
    // The notes take the height left under notesTop less 10, capped at 200: a body 250 high gives
    // 140, one 400 high gives 200, and one under 110 gives 0 instead of a negative height.
    m_infoTF->setGeometry(kSide, notesTop, std::max(0, w - 2 * kSide),
                          std::min(kNotesHeight, std::max(0, bodyView()->height() - notesTop - 10)));
}
