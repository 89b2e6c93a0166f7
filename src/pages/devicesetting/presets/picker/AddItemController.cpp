/*
 * Edits one item in a dialog whose working copy is m_viewModel. The handlers for the title, image
 * and tint change that copy and then call refresh, which writes it back to the widgets. Without a
 * working copy there is nothing to edit, so the handlers leave the item empty. create and cancel
 * both go through closeSheet to QDialog::done, and its finished signal lets showSheet hand the
 * copy, or nothing, to the completion.
 */
#include "pages/devicesetting/presets/picker/AddItemController.h"

#include "foundation/i18n/LocalizedStringManager.h"
#include "toolkit/FileDialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAddItemIconSize = 48;

// Builds the filter from the formats the running Qt can read, so the dialog offers what QImage can
// load. With png and jpg alone, and the label untranslated, the result is "图片 (*.png *.jpg)".
QString addItemImageFilter()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns.append(u"*."_s + QString::fromLatin1(format));
    return localizedString(u"图片"_s) + u" ("_s + patterns.join(u' ') + u')';
}

} // namespace

// A code other than Accepted or Rejected maps to no action, and showSheet then treats it as a
// cancel.
std::optional<AddItemController::Action> AddItemController::actionFromResponse(int response)
{
    if (response == QDialog::Accepted)
        return Action::Create;
    if (response == QDialog::Rejected)
        return Action::Cancel;
    return std::nullopt;
}

AddItemController::AddItemController(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(localizedString(u"添加"_s));
    auto *form = new QFormLayout(this);
    m_titleTextField = new QLineEdit(this);
    // textEdited fires for the user's typing but not for setText, so the title written back by
    // refresh does not call the handler again.
    connect(m_titleTextField, &QLineEdit::textEdited, this, [this] { controlTextDidChange(m_titleTextField); });
    form->addRow(localizedString(u"名称"_s), m_titleTextField);

    auto *iconRow = new QHBoxLayout;
    m_iconImageView = new QLabel(this);
    m_iconImageView->setFixedSize(kAddItemIconSize, kAddItemIconSize);
    m_iconImageView->setAlignment(Qt::AlignCenter);
    m_iconImageView->setFrameShape(QFrame::StyledPanel);
    auto *browse = new QPushButton(localizedString(u"选择图片"_s), this);
    connect(browse, &QPushButton::clicked, this, &AddItemController::browseImage);
    iconRow->addWidget(m_iconImageView);
    iconRow->addWidget(browse);
    iconRow->addStretch(1);
    form->addRow(localizedString(u"图标"_s), iconRow);

    auto *tintRow = new QHBoxLayout;
    m_enableTintCheckBox = new QCheckBox(localizedString(u"着色"_s), this);
    connect(m_enableTintCheckBox, &QCheckBox::toggled, this, &AddItemController::toggleTint);
    m_tintColorWell = new QPushButton(this);
    m_tintColorWell->setFixedSize(40, 22);
    // Starts disabled to match the unchecked box; toggleTint keeps the two in step afterwards.
    m_tintColorWell->setEnabled(false);
    connect(m_tintColorWell, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(m_tintWellColor, this);
        // The colour dialog returns an invalid colour when cancelled, and the old tint is then
        // kept.
        if (chosen.isValid())
            colorChanged(chosen);
    });
    tintRow->addWidget(m_enableTintCheckBox);
    tintRow->addWidget(m_tintColorWell);
    tintRow->addStretch(1);
    form->addRow(QString(), tintRow);

    auto *buttons = new QHBoxLayout;
    auto *cancelButton = new QPushButton(localizedString(u"取消"_s), this);
    auto *createButton = new QPushButton(localizedString(u"创建"_s), this);
    createButton->setDefault(true);
    connect(cancelButton, &QPushButton::clicked, this, &AddItemController::cancel);
    connect(createButton, &QPushButton::clicked, this, &AddItemController::create);
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(createButton);
    form->addRow(buttons);

    // This is the default chooser; setImageFileChooser can replace it, and browseImage only needs
    // a path or an empty string back.
    m_imageFileChooser = [](QWidget *parent) {
        return FileDialogs::askOpenPath(parent, FileDialogKind::PresetImage, QString(), addItemImageFilter());
    };
    // Paints the starting colour here, because displayTintColor leaves the well alone while the
    // item has no tint.
    m_tintColorWell->setStyleSheet(u"background-color: %1;"_s.arg(m_tintWellColor.name()));
}

AddItemController *AddItemController::showSheet(QWidget *host, const std::optional<NewItem> &initialValues,
                                                Completion completion)
{
    auto *sheet = new AddItemController(host);
    // The sheet deletes itself after closing, so the returned pointer must not be used beyond that
    // point.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Without a host there is no window to block, so the sheet blocks the whole application.
    sheet->setWindowModality(host ? Qt::WindowModal : Qt::ApplicationModal);
    sheet->setViewModel(initialValues.value_or(NewItem::empty()));
    sheet->m_completion = std::move(completion);
    connect(sheet, &QDialog::finished, sheet, [sheet](int response) {
        const Action action = actionFromResponse(response).value_or(Action::Cancel);
        // Taking the completion out of the member before calling it ensures that it runs at most
        // once.
        Completion done = std::exchange(sheet->m_completion, {});
        if (done)
            done(action == Action::Create ? sheet->m_viewModel : std::nullopt);
    });
    // open() returns immediately, unlike exec(), so the result can only arrive through the
    // finished handler above.
    sheet->open();
    return sheet;
}

void AddItemController::setViewModel(const std::optional<NewItem> &model)
{
    m_viewModel = model;
    refresh();
}

bool AddItemController::tintWellEnabled() const
{
    return m_tintColorWell && m_tintColorWell->isEnabled();
}

void AddItemController::refresh()
{
    displayTitle();
    displayImage();
    displayTintColor();
}

void AddItemController::displayTitle()
{
    const QString title = m_viewModel ? m_viewModel->title : QString();
    // Setting equal text would still move the cursor to the end and clear the undo history, which
    // would disturb the user on each keystroke, since typing leads back here through refresh.
    if (m_titleTextField && m_titleTextField->text() != title)
        m_titleTextField->setText(title);
}

void AddItemController::displayImage()
{
    if (!m_iconImageView)
        return;
    if (m_viewModel && m_viewModel->image && !m_viewModel->image->isNull())
        m_iconImageView->setPixmap(QPixmap::fromImage(m_viewModel->image->pixels())
                                       .scaled(kAddItemIconSize, kAddItemIconSize, Qt::KeepAspectRatio,
                                               Qt::SmoothTransformation));
    else
        m_iconImageView->clear();
}

// Without a tint the well keeps whatever it showed last.
void AddItemController::displayTintColor()
{
    if (!m_viewModel || !m_viewModel->tintColor || !m_tintColorWell)
        return;
    m_tintWellColor = *m_viewModel->tintColor;
    m_tintColorWell->setStyleSheet(u"background-color: %1;"_s.arg(m_tintWellColor.name()));
}

void AddItemController::browseImage()
{
    if (!m_imageFileChooser || !m_viewModel)
        return;
    const QString path = m_imageFileChooser(this);
    if (path.isEmpty())
        return;
    const QImage image(path);
    // A cancelled choice or a file that cannot be decoded leaves the item's present image in
    // place.
    if (image.isNull())
        return;
    m_viewModel->image = PresetImage(image);
    refresh();
}

void AddItemController::controlTextDidChange(QObject *sender)
{
    // Ignores other senders, so only the title field can change the title.
    if (!m_viewModel || !m_titleTextField || sender != m_titleTextField)
        return;
    m_viewModel->title = m_titleTextField->text();
    refresh();
}

void AddItemController::toggleTint()
{
    if (!m_tintColorWell)
        return;
    m_tintColorWell->setEnabled(m_enableTintCheckBox->isChecked());
    if (!m_viewModel)
        return;
    // Switching the tint off removes it from the item but leaves m_tintWellColor alone, so
    // switching it on again brings back the same colour.
    m_viewModel->tintColor = tintWellEnabled() ? std::optional<QColor>(m_tintWellColor) : std::nullopt;
    refresh();
}

void AddItemController::colorChanged(const QColor &color)
{
    // The well is updated directly, since refresh runs only when there is an item to show.
    m_tintWellColor = color;
    if (m_tintColorWell)
        m_tintColorWell->setStyleSheet(u"background-color: %1;"_s.arg(color.name()));
    if (m_viewModel) {
        m_viewModel->tintColor = color;
        refresh();
    }
}

void AddItemController::create()
{
    closeSheet(Action::Create);
}

void AddItemController::cancel()
{
    closeSheet(Action::Cancel);
}

void AddItemController::closeSheet(Action action)
{
    // A sheet that is not on screen is left alone, so a second create or cancel after closing does
    // not emit finished again.
    if (isVisible())
        done(modalResponse(action));
}
