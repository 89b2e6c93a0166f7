/*
 * Builds one page that shows toolkit controls side by side in fixed states. The constructor makes
 * the controls row by row: sample() puts a caption under each, row() lines them up under a
 * heading, and the page layout takes ownership. Hovering and the overlays need events or final
 * sizes, so settle() adds them afterwards, finding its targets by object name. It has to run once
 * the page is laid out, because it reads panel sizes and row positions.
 */
#include "ToolkitGallery.h"

#include "toolkit/ColorConvert.h"
#include "toolkit/OrvHud.h"
#include "toolkit/PZButton.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/PZCustomFont.h"
#include "toolkit/PZTextField.h"
#include "toolkit/PZView.h"
#include "toolkit/PopUpOptions.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVComboBox.h"
#include "toolkit/QVImageView.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/QVTableHeaderView.h"
#include "toolkit/QVTableView.h"
#include "toolkit/QVTextField.h"
#include "toolkit/QVTextFieldCell.h"
#include "toolkit/QVVerticalSecureTextField.h"
#include "toolkit/ToolkitImages.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    // A size in pixels, not points, keeps the text the same height whatever the screen's DPI.
    font.setPixelSize(11);
    label->setFont(font);
    // palette() gives a read-only reference, so a copy is changed and set back.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x70, 0x74, 0x80));
    label->setPalette(palette);
    return label;
}

// A control with its state written under it.
QWidget *sample(QWidget *control, const QString &state, QSize size)
{
    // Made without a parent: the cell gets one when row() puts it into a layout that belongs to
    // the box.
    auto *cell = new QWidget;
    auto *layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The fixed size keeps the layout from stretching the control, so a caption wider than the
    // control widens the cell alone.
    control->setFixedSize(size);
    layout->addWidget(control, 0, Qt::AlignLeft);
    layout->addWidget(caption(state, cell));
    return cell;
}

QWidget *row(const QString &title, const QList<QWidget *> &samples)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QLabel(title, box);
    QFont font = heading->font();
    font.setBold(true);
    font.setPixelSize(13);
    heading->setFont(font);
    layout->addWidget(heading);
    auto *line = new QHBoxLayout;
    line->setSpacing(18);
    // Top alignment keeps controls of different heights on a common upper edge.
    for (QWidget *s : samples)
        line->addWidget(s, 0, Qt::AlignTop);
    // The stretch takes the spare width, so the samples stay together on the left.
    line->addStretch(1);
    layout->addLayout(line);
    return box;
}

// Sets the selected colours on every button made here, selected or not, so a caller needs just
// setSelected(true) to show that state.
PZButton *pzButton(const QString &title)
{
    auto *button = new PZButton(title);
    button->setSelectedBackgroundColor(PZColorManager::sharedManager().channelSelectedBackgroundColor());
    button->setSelectedTextColor(PZColorManager::sharedManager().channelSelectedTitleColor());
    return button;
}

// Applies one state to a new button. Callers that set another state afterwards show the step from
// the first to the second.
QVCustomButton *customButton(const QString &title, quint64 state)
{
    auto *button = new QVCustomButton(title);
    button->setCustomState(state);
    return button;
}

// Turns a dialog into a still picture. The label holds its own pixmap, so the dialog may be
// destroyed once this returns.
QLabel *dialogPicture(QVDialogWindowController &dialog)
{
    // The window must be loaded before the grab, or its contents might not be in the picture.
    dialog.loadWindowIfNeeded();
    auto *label = new QLabel;
    label->setPixmap(dialog.grab());
    return label;
}

} // namespace

ToolkitGallery::ToolkitGallery(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Widget kit"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, PZColorManager::sharedManager().containerBackgroundColor());
    setPalette(palette);
    // As a child of another widget the page would not paint its palette's window colour without
    // this.
    setAutoFillBackground(true);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(24, 18, 24, 18);
    page->setSpacing(14);

    // PZButton
    const QSize tab(96, 40);
    PZButton *selected = pzButton(QStringLiteral("保存"));
    selected->setSelected(true);
    PZButton *hovered = pzButton(QStringLiteral("保存"));
    // settle() looks this name up to send the enter event; until then the button looks like the
    // normal one.
    hovered->setObjectName(QStringLiteral("hoveredButton"));
    PZButton *disabled = pzButton(QStringLiteral("保存"));
    disabled->setEnabled(false);
    PZButton *disabledSelected = pzButton(QStringLiteral("保存"));
    // Selected and disabled at once, to show how the two states combine.
    disabledSelected->setSelected(true);
    disabledSelected->setEnabled(false);
    PZButton *withImage = pzButton(QStringLiteral("提示"));
    // Scaled to at most 40 device pixels a side; with the ratio of 2 set below, that is drawn as
    // 20 logical pixels and stays sharp on a high-density screen.
    QPixmap small = pz_imageNamed(QStringLiteral("dialog_info")).scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    small.setDevicePixelRatio(2);
    withImage->setNorImage(small);
    // The empty title leaves the image as the button's sole content.
    PZButton *imageOnly = pzButton(QString());
    imageOnly->setNorImage(small);
    // Shown 70 wide instead of 96, so that the long title does not fit.
    PZButton *longTitle = pzButton(QStringLiteral("数据开始记录时间"));
    PZButton *rounded = pzButton(QStringLiteral("确定"));
    rounded->setCornerRadius(8);
    rounded->setBackgroundColor(colorWithStringForMac(QStringLiteral("DBDDE3")));
    page->addWidget(row(QStringLiteral("PZButton"),
                        {sample(pzButton(QStringLiteral("保存")), QStringLiteral("normal"), tab),
                         sample(selected, QStringLiteral("selected"), tab),
                         sample(hovered, QStringLiteral("hovered"), tab),
                         sample(disabled, QStringLiteral("disabled"), tab),
                         sample(disabledSelected, QStringLiteral("disabled, selected"), tab),
                         sample(withImage, QStringLiteral("image and title"), QSize(96, 48)),
                         sample(imageOnly, QStringLiteral("image only"), tab),
                         sample(longTitle, QStringLiteral("title cut"), QSize(70, 40)),
                         sample(rounded, QStringLiteral("face, radius 8"), tab)}));

    // QVCustomButton
    const QSize action(100, 38);
    // Reaches kInactive by way of kPrimary, whereas secondaryInactive comes by way of kSecondary;
    // together they show what the earlier state leaves behind.
    QVCustomButton *primaryInactive = customButton(QStringLiteral("确定"), QVCustomButton::kPrimary);
    primaryInactive->setCustomState(QVCustomButton::kInactive);
    QVCustomButton *secondaryInactive = customButton(QStringLiteral("取消"), QVCustomButton::kSecondary);
    secondaryInactive->setCustomState(QVCustomButton::kInactive);
    QVCustomButton *disabledAction = customButton(QStringLiteral("保存"), QVCustomButton::kPrimary);
    // Disabled as a widget, with the custom state left at kPrimary, unlike the inactive samples
    // above.
    disabledAction->setEnabled(false);
    QVCustomButton *warning = customButton(QStringLiteral("确定"), QVCustomButton::kPrimary);
    // The gradient and border colour come after customButton() has set kPrimary, so that they are
    // applied on top of that state.
    warning->setBackgroundGradient(QVCustomButton::gradient(colorWithStringForMac(QStringLiteral("E99F7D")),
                                                            colorWithStringForMac(QStringLiteral("E67E5B"))));
    warning->setBoardColor(colorWithStringForMac(QStringLiteral("E37643")));
    QVCustomButton *error = customButton(QStringLiteral("确定"), QVCustomButton::kPrimary);
    error->setBackgroundGradient(QVCustomButton::gradient(colorWithStringForMac(QStringLiteral("#E97D7D")),
                                                          colorWithStringForMac(QStringLiteral("#E65B5B"))));
    error->setBoardColor(colorWithStringForMac(QStringLiteral("#E34343")));
    // The first sample is constructed directly and never gets a setCustomState() call; the second
    // gets an explicit 0. Any difference between the two is the effect of that call.
    page->addWidget(row(QStringLiteral("QVCustomButton"),
                        {sample(new QVCustomButton(QStringLiteral("取消")), QStringLiteral("never styled"), QSize(68, 38)),
                         sample(customButton(QStringLiteral("取消"), 0), QStringLiteral("state 0"), QSize(68, 38)),
                         sample(customButton(QStringLiteral("保存"), 1), QStringLiteral("state 1"), action),
                         sample(primaryInactive, QStringLiteral("1 then 2"), action),
                         sample(secondaryInactive, QStringLiteral("0 then 2"), QSize(68, 38)),
                         sample(disabledAction, QStringLiteral("disabled"), action),
                         sample(warning, QStringLiteral("warning alert"), action),
                         sample(error, QStringLiteral("error alert"), action),
                         sample(customButton(QStringLiteral("数据开始记录时间"), 1), QStringLiteral("title cut"),
                                QSize(80, 38))}));

    // Pop-ups and combo boxes
    const QSize field(150, 30);
    auto *popUp = new QVPopUpButton;
    setDictOptions(popUp, QStringLiteral("StartType"));
    auto *popUpDisabled = new QVPopUpButton;
    setDictOptions(popUpDisabled, QStringLiteral("StoreModeUSB"));
    popUpDisabled->setEnabled(false);
    auto *popUpLong = new QVPopUpButton;
    setDictOptions(popUpLong, QStringLiteral("SensorType"));
    // Selects the option that is selected already: the choice stays the same, but the title passes
    // through setSelectOption() as it would in use.
    setSelectOption(popUpLong, getSelectOption(popUpLong));
    auto *popUpRound = new QVPopUpButton;
    setDictOptions(popUpRound, QStringLiteral("TempUnits"));
    popUpRound->setCornerRadius(10);
    auto *combo = new QVComboBox;
    combo->addItems({QStringLiteral("admin"), QStringLiteral("operator")});
    auto *comboDisabled = new QVComboBox;
    comboDisabled->addItem(QStringLiteral("admin"));
    comboDisabled->setEnabled(false);
    page->addWidget(row(QStringLiteral("QVPopUpButton, QVComboBox"),
                        {sample(popUp, QStringLiteral("pop-up"), field),
                         sample(popUpDisabled, QStringLiteral("pop-up disabled"), field),
                         sample(popUpLong, QStringLiteral("long title"), QSize(110, 30)),
                         sample(popUpRound, QStringLiteral("face radius 10"), field),
                         sample(combo, QStringLiteral("combo box"), field),
                         sample(comboDisabled, QStringLiteral("combo disabled"), field)}));

    // Text fields
    auto *text = new QVTextField;
    text->setText(QStringLiteral("CorvaneLog"));
    auto *empty = new QVTextField;
    // With no text set, the field shows its placeholder.
    empty->setPlaceholderText(QStringLiteral("--"));
    auto *textDisabled = new QVTextField;
    textDisabled->setText(QStringLiteral("300"));
    textDisabled->setEnabled(false);
    auto *secure = new QVVerticalSecureTextField;
    secure->setText(QStringLiteral("secret"));
    auto *title = new PZTextField(localizedString(QStringLiteral("提示")));
    title->setFont(pz_systemFontOfSize(16, 0.3));
    // Changes the padding on the field's own cell, leaving other text fields alone.
    title->cell().leftPading = 10;
    title->setAutoFillBackground(true);
    auto *cell = new QVTextFieldCell;
    cell->textLabel()->setText(QStringLiteral("25.3"));
    cell->setAutoFillBackground(true);
    auto *imageView = new QVImageView;
    imageView->setWmimage(pz_imageNamed(QStringLiteral("dialog_ask")));
    auto *swatch = new PZView;
    swatch->setBackgroundColor(PZColorManager::sharedManager().blueBackgroundColor());
    swatch->setCornerRadius(6);
    page->addWidget(row(QStringLiteral("QVTextField, QVVerticalSecureTextField, PZTextField, QVTextFieldCell, QVImageView, PZView"),
                        {sample(text, QStringLiteral("text field"), field), sample(empty, QStringLiteral("empty"), field),
                         sample(textDisabled, QStringLiteral("disabled"), field),
                         sample(secure, QStringLiteral("password"), field),
                         sample(title, QStringLiteral("title field"), QSize(120, 54)),
                         sample(cell, QStringLiteral("table cell"), QSize(120, 40)),
                         sample(imageView, QStringLiteral("image view"), QSize(48, 48)),
                         sample(swatch, QStringLiteral("panel, radius 6"), QSize(60, 40))}));

    // Table, panel, overlays
    auto *table = new QVTableView;
    // settle() finds the table by this name to hover its second row.
    table->setObjectName(QStringLiteral("table"));
    auto *header = new QVTableHeaderView(Qt::Horizontal, table);
    table->setHorizontalHeader(header);
    // The same 41 enters the height of the table sample below; change both together.
    header->setFixedHeight(41);
    header->setStretchLastSection(true);
    // setModel() does not take ownership, so the table is made the model's parent to have it
    // deleted along with the view.
    auto *model = new QStandardItemModel(6, 3, table);
    model->setHorizontalHeaderLabels({localizedString(QStringLiteral("保存数据")), localizedString(QStringLiteral("读取数据")),
                                      localizedString(QStringLiteral("校准"))});
    // The index is zero-based: r = 5 gives number 6, minute 06 and value 25.5. arg() fills both
    // places of the text, and the zero written before each keeps two digits for up to nine rows.
    for (int r = 0; r < 6; ++r) {
        model->setItem(r, 0, new QStandardItem(QString::number(r + 1)));
        model->setItem(r, 1, new QStandardItem(QStringLiteral("2024-05-0%1 10:0%1:00").arg(r + 1)));
        model->setItem(r, 2, new QStandardItem(QString::number(20.5 + r, 'f', 1)));
    }
    table->setModel(model);
    // Widths can be set only now, as the columns do not exist before the model is attached. The
    // third column has none, because the last section stretches.
    table->setColumnWidth(0, 110);
    table->setColumnWidth(1, 200);
    table->verticalHeader()->setDefaultSectionSize(34);
    // Row 3 is the fourth row, the one the heading calls selected row 4.
    table->selectRow(3);
    auto *tableHolder = new PZView;
    tableHolder->setBackgroundColor(Qt::white);
    auto *holderLayout = new QVBoxLayout(tableHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    // The holder takes the fixed size from sample(), and with zero margins the table fills it.
    holderLayout->addWidget(table);

    auto *messagePanel = new PZView;
    // Stays empty here; settle() covers it with two messages once its size is known.
    messagePanel->setObjectName(QStringLiteral("messagePanel"));
    messagePanel->setCornerRadius(8);
    auto *loadingPanel = new PZView;
    loadingPanel->setObjectName(QStringLiteral("loadingPanel"));
    loadingPanel->setCornerRadius(8);
    // The table sample is 41 + 6 * 34 + 2 = 247 high: the header, six rows at the section size set
    // above and 2 to spare, so the rows fit without scrolling.
    page->addWidget(row(QStringLiteral("QVTableView (odd, even, hovered row 2, selected row 4) with QVTableHeaderView; "
                                       "PZView with OrvHud message and waiting overlay"),
                        {sample(tableHolder, QStringLiteral("table"), QSize(460, 41 + 6 * 34 + 2)),
                         sample(messagePanel, QStringLiteral("showSuccess, showError"), QSize(260, 245)),
                         sample(loadingPanel, QStringLiteral("showLoading"), QSize(200, 245))}));

    // Dialogs
    const QString message = localizedString(QStringLiteral("数据开始记录时间"));
    // The four alerts live on the stack and are gone when the constructor ends; the page keeps
    // just their pictures.
    QVAlertWndController info(QStringLiteral("提示"), message, {}, {}, QStringLiteral("确定"), {},
                              QVAlertWndController::kInformation);
    QVAlertWndController warningAlert(QStringLiteral("提示"), message, {}, {}, QStringLiteral("确定"), {},
                                      QVAlertWndController::kWarning);
    QVAlertWndController errorAlert(QStringLiteral("提示"), message, {}, {}, QStringLiteral("确定"), {},
                                    QVAlertWndController::kError);
    QVAlertWndController question(QStringLiteral("提示"), message, QStringLiteral("取消"), {},
                                  QStringLiteral("确定"), {}, QVAlertWndController::kQuestion);
    // A grid instead of sample(), since the pictures keep the size each dialog was grabbed at.
    auto *dialogs = new QWidget;
    auto *grid = new QGridLayout(dialogs);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(18);
    int column = 0;
    // std::pair deduces const char * for the texts, whatever their length, so the entries share
    // one type, as the list requires.
    for (auto [dialog, state] : {std::pair{&info, "type 2 information"}, std::pair{&warningAlert, "type 0 warning"},
                                 std::pair{&errorAlert, "type 1 error"}, std::pair{&question, "type 3 question, two buttons"}}) {
        grid->addWidget(dialogPicture(*dialog), 0, column);
        grid->addWidget(caption(QString::fromLatin1(state), dialogs), 1, column);
        ++column;
    }
    // After the loop `column` is 4, one past the last picture; that empty column takes the spare
    // width.
    grid->setColumnStretch(column, 1);
    page->addWidget(row(QStringLiteral("QVAlertWndController on QVDialogWindowController"), {dialogs}));
    // Spare height goes to the bottom, keeping the rows at the top.
    page->addStretch(1);
}

// Brings about the states that need a laid-out page. A target that is not found is skipped. Each
// call puts further overlays on the panels, so one call per gallery is enough.
void ToolkitGallery::settle()
{
    if (auto *hovered = findChild<PZButton *>(QStringLiteral("hoveredButton"))) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), hovered->mapToGlobal(QPointF(5, 5)));
        // sendEvent() delivers at once and does not take ownership, so an event on the stack will
        // do and the real pointer need not move.
        QApplication::sendEvent(hovered, &enter);
    }
    if (auto *table = findChild<QVTableView *>(QStringLiteral("table"))) {
        // Row 1 is the second row. A point 10 below its top lies inside the 34-high row, and x =
        // 40 inside the first column, which is 110 wide.
        const QPoint inRow(40, table->rowViewportPosition(1) + 10);
        QMouseEvent move(QEvent::MouseMove, inRow, table->viewport()->mapToGlobal(inRow), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // Sent to the viewport, because that is the widget of a scroll area that receives mouse
        // events, and the position is in its coordinates.
        QApplication::sendEvent(table->viewport(), &move);
    }
    if (auto *panel = findChild<PZView *>(QStringLiteral("messagePanel"))) {
        // Each message gets a half of its own so that neither covers the other. At a height of 245
        // the integer division gives two halves of 122 and leaves one pixel row free.
        auto *top = new QWidget(panel);
        top->setGeometry(0, 0, panel->width(), panel->height() / 2);
        auto *bottom = new QWidget(panel);
        bottom->setGeometry(0, panel->height() / 2, panel->width(), panel->height() / 2);
        // Children added to a parent that is already visible stay hidden until shown.
        top->show();
        bottom->show();
        OrvHud::showSuccess(localizedString(QStringLiteral("保存数据")), top, 3600);
        OrvHud::showError(localizedString(QStringLiteral("无法启动")), bottom, 3600);
    }
    // One overlay, so the panel itself serves as its parent, without halves.
    if (auto *panel = findChild<PZView *>(QStringLiteral("loadingPanel")))
        OrvHud::showLoading(localizedString(QStringLiteral("读取数据")), panel);
}
