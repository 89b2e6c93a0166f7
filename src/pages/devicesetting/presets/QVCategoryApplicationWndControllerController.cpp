/*
 * Runs a modal chooser that narrows a catalogue to one parameter set through four levels:
 * category, sub-category, goods and use type. Each level's setter checks its position, stores it
 * or -1, refills the control below and calls the next setter, so a change at one level runs down
 * to setItemModel. That last step fills m_itemModel and the read-only fields, and
 * applySelectCategory passes m_itemModel to the caller's callback. The stored positions index
 * m_dataList and are valid only together, so a level must not be changed without running the
 * setters below it.
 */
#include "pages/devicesetting/presets/QVCategoryApplicationWndControllerController.h"

#include "pages/devicesetting/presets/PresetCatalogue.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "toolkit/PZView.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/QVTextField.h"
#include "toolkit/WindowPlacement.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QApplication>
#include <QScreen>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr int kChooserOpenDelayMs = 100;
constexpr int kLeftWidth = 146;
constexpr int kCategoryLeft = 30;
constexpr int kCategoryTop = 16;
constexpr int kCategoryStep = 43;
constexpr int kCategoryWidth = 86;
constexpr int kCategoryHeight = 27;
constexpr int kTabInset = 27;
constexpr int kTabTop = 16;
constexpr int kTabHeight = 32;
const QColor kChosen(0xEC, 0x6C, 0x00);

// Read-only because the field just mirrors the chosen set: setItemModel writes it and this class
// does not read it back.
QVTextField *numberField(QWidget *parent)
{
    auto *field = new QVTextField(parent);
    field->setReadOnly(true);
    field->setFixedWidth(56);
    field->setAlignment(Qt::AlignCenter);
    return field;
}

// Shown as the dialog always has: 32-bit whole numbers, truncating toward zero.
void showMinutes(QVTextField *hours, QVTextField *minutes, qint64 value)
{
    // A value of 135 shows as 2 and 15, and -90 as -1 and -30, since the remainder takes the sign
    // of the value. The minutes are not padded, so 65 shows as 1 and 5.
    const qint32 v = qint32(value);
    hours->setText(QString::number(v / 60));
    minutes->setText(QString::number(v % 60));
}

} // namespace

QVCategoryApplicationWndControllerController::QVCategoryApplicationWndControllerController(Callback callback,
                                                                                           const QString &cataloguePath,
                                                                                           QWidget *parent)
    : QVDialogWindowController(parent)
    , m_categorySelectCallback(std::move(callback))
    , m_cataloguePath(cataloguePath)
{
    setDialogTitle(u"行业应用标准参数推荐"_s);
    setCancelTitle(u"取消"_s);
    setDefineTitle(u"选择"_s);
    // The stored callback holds a guarded pointer, which turns null when the dialog is destroyed,
    // so a late call does nothing instead of using a dead object.
    QPointer<QVCategoryApplicationWndControllerController> self(this);
    setDefineClickCallback([self] {
        if (self)
            self->applySelectCategory();
    });
    setAutoCloseWithDefineButton(true);
}

void QVCategoryApplicationWndControllerController::showWithDefineCallback(Callback callback,
                                                                         const QString &cataloguePath,
                                                                         std::function<void()> openOtherPicker)
{
    // The lambda is mutable so that both callbacks can be moved on into the dialog; the timer
    // fires once, so the emptied captures are not needed again.
    QTimer::singleShot(kChooserOpenDelayMs, [callback = std::move(callback), cataloguePath,
                                      openOtherPicker = std::move(openOtherPicker)]() mutable {
        // The dialog is a local of this lambda and is destroyed when showDialogWindow returns from
        // its modal loop. Work that must outlast it has to be queued on another object, as
        // openOtherPicker does.
        QVCategoryApplicationWndControllerController dialog(std::move(callback), cataloguePath);
        dialog.setWindowLevel(kStatusWindowLevel);
        if (openOtherPicker)
            dialog.setOtherPickerCallback(std::move(openOtherPicker));
        dialog.showDialogWindow();
    });
}

int QVCategoryApplicationWndControllerController::showDialogWindow()
{
    // Loading comes first because windowDidLoad sets the size that size() returns below.
    loadWindowIfNeeded();
    const QScreen *screen = QGuiApplication::primaryScreen();
    // On a work area 1920 wide that starts at 0, the wanted left edge is 960 - 320 = 640. With no
    // primary screen the area is an empty rectangle at the origin, and the position is worked out
    // from that.
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // Centred across, its top a fixed way down the screen, as far as the screen goes.
    const QRect placed(QPoint(area.x() + area.width() / 2 - kWidth / 2, area.y() + kScreenTop), size());
    move(WindowPlacement::keptWithin(placed, area).topLeft());
    return runModal();
}

// The order matters. buildView creates the pop-ups and fields that loadData writes to without null
// checks, and initView needs the loaded list to make one button per category.
void QVCategoryApplicationWndControllerController::windowDidLoad()
{
    QVDialogWindowController::windowDidLoad();
    resize(kWidth, kHeight);
    buildView();
    loadData();
    initView();
}

// Creates the tab strip on first use, since loadData fills it before initView puts it in the right
// panel. Until then the dialog itself is its parent.
PZTabView *QVCategoryApplicationWndControllerController::pzTabView()
{
    if (!m_pzTabView) {
        m_pzTabView = new PZTabView(this);
        // Clicks on a tab come back through tabViewDidClickButtonAtIndex.
        m_pzTabView->setDelegate(this);
        m_pzTabView->setButtonCornerRadius(2);
        m_pzTabView->setBackgroundColor(Qt::transparent);
        m_pzTabView->setButtonBackgroundColor(Qt::transparent);
        m_pzTabView->setButtonSelectedBackgroundColor(Qt::transparent);
        QColor title(0x1B, 0x1B, 0x2B);
        title.setAlphaF(0.5f);
        m_pzTabView->setButtonTitleNormalColor(title);
        m_pzTabView->setButtonTitleSelectedColor(kChosen);
        QFont normal = QGuiApplication::font();
        normal.setPointSizeF(14);
        QFont chosen = normal;
        chosen.setWeight(QFont::DemiBold);
        m_pzTabView->setNormalFont(normal);
        m_pzTabView->setSelectedFont(chosen);
        m_pzTabView->setDistribution(1);
        m_pzTabView->setHasUnderline(true);
        m_pzTabView->setActionType(0);
        m_pzTabView->setButtonTopSpacing(0);
    }
    return m_pzTabView;
}

void QVCategoryApplicationWndControllerController::buildView()
{
    QWidget *body = bodyView();
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_leftContaint = new PZView(body);
    m_leftContaint->setFixedWidth(kLeftWidth);
    m_leftContaint->setBackgroundColor(QColor(0xF5, 0xF6, 0xF8));
    m_rightContaint = new PZView(body);
    // The tab strip belongs to no layout, so eventFilter watches this panel's resizes and sets the
    // strip's geometry again.
    m_rightContaint->installEventFilter(this);
    row->addWidget(m_leftContaint);
    row->addWidget(m_rightContaint, 1);

    auto *form = new QWidget(m_rightContaint);
    // The dialog's panel is white in every palette, so its labels keep dark text.
    QPalette formPalette = form->palette();
    formPalette.setColor(QPalette::WindowText, QColor(0x33, 0x33, 0x33));
    form->setPalette(formPalette);
    auto *grid = new QGridLayout(form);
    // The top margin is 16 + 32 + 16 = 64 pixels, which keeps the form's first row clear of the
    // tab strip that lies over the form.
    grid->setContentsMargins(kTabInset, kTabTop + kTabHeight + 16, kTabInset, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(12);
    // Built after the window's own translation walk, so translated here.
    auto label = [form](const QString &text) { return new QLabel(localizedString(text), form); };
    m_goodSelect = new QVPopUpButton(form);
    m_usedSelect = new QVPopUpButton(form);
    grid->addWidget(label(u"商品"_s), 0, 0);
    // The pop-up spans columns 1 to 4, the same width as the two fields and their unit labels in
    // the rows below.
    grid->addWidget(m_goodSelect, 0, 1, 1, 4);
    grid->addWidget(label(u"用途"_s), 1, 0);
    grid->addWidget(m_usedSelect, 1, 1, 1, 4);
    // Takes the field pointers by reference, so that each call sets two members as well as filling
    // one grid row.
    auto pair = [&](int line, const QString &caption, QVTextField *&first, QVTextField *&second,
                    const QString &firstUnit, const QString &secondUnit) {
        first = numberField(form);
        second = numberField(form);
        grid->addWidget(label(caption), line, 0);
        grid->addWidget(first, line, 1);
        grid->addWidget(label(firstUnit), line, 2);
        grid->addWidget(second, line, 3);
        grid->addWidget(label(secondUnit), line, 4);
    };
    pair(2, u"记录间隔"_s, m_logH, m_logM, u"时"_s, u"分"_s);
    pair(3, u"启动延时"_s, m_startH, m_startM, u"时"_s, u"分"_s);
    pair(4, u"报警延时"_s, m_alertH, m_alertM, u"时"_s, u"分"_s);
    pair(5, u"温度范围"_s, m_wdStart, m_wdEnd, u"~"_s, u"°"_s);
    // Shown only when the caller offers the sidebar picker.
    m_otherPickerButton = new QPushButton(localizedString(u"切换到行业应用视图"_s), form);
    m_otherPickerButton->setFlat(true);
    m_otherPickerButton->setCursor(Qt::PointingHandCursor);
    m_otherPickerButton->setStyleSheet(u"QPushButton { color: #2197D8; border: none; text-decoration: underline; }"_s);
    m_otherPickerButton->hide();
    connect(m_otherPickerButton, &QPushButton::clicked, this,
            &QVCategoryApplicationWndControllerController::openOtherPicker);
    grid->addWidget(m_otherPickerButton, 7, 0, 1, 5, Qt::AlignLeft);
    grid->setColumnStretch(5, 1);
    // Row 6 holds nothing and takes the spare height, which pushes the link in row 7 to the
    // bottom. Column 5 does the same for spare width and keeps the controls to the left.
    grid->setRowStretch(6, 1);
    auto *fill = new QVBoxLayout(m_rightContaint);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(form);
}

void QVCategoryApplicationWndControllerController::setOtherPickerCallback(std::function<void()> open)
{
    m_otherPickerCallback = std::move(open);
    // The link button exists only after buildView has run, so the window must be loaded before the
    // button is touched. An empty function hides the link again.
    loadWindowIfNeeded();
    m_otherPickerButton->setVisible(bool(m_otherPickerCallback));
}

// The chooser's modal loop ends first, so the other picker never opens over it.
void QVCategoryApplicationWndControllerController::openOtherPicker()
{
    // The callback is copied before closing and the queued call is bound to qApp, so neither needs
    // this dialog to exist when the event loop reaches it.
    std::function<void()> open = m_otherPickerCallback;
    closeWindowClick();
    if (open)
        QTimer::singleShot(0, qApp, std::move(open));
}

void QVCategoryApplicationWndControllerController::loadData()
{
    m_dataList = loadPresetCatalogue(m_cataloguePath);
    // Runs the whole chain of choices once. With an empty catalogue position 0 is out of range, so
    // it becomes -1, the lists stay empty and no set is chosen.
    setCategoryModel(0);
}

void QVCategoryApplicationWndControllerController::initView()
{
    for (qsizetype i = 0; i < m_dataList.size(); ++i) {
        auto *button = new QVCustomButton(m_dataList.at(i).name, m_leftContaint);
        // The tag is the category's position in m_dataList, and categoryButtonClick reads it back.
        button->setProperty("tag", int(i));
        // Placed by hand without a layout: the button at index 2 has its top at 16 + 43 * 2 = 102,
        // and a step of 43 with a height of 27 leaves a gap of 16.
        button->setGeometry(kCategoryLeft, kCategoryTop + kCategoryStep * int(i), kCategoryWidth, kCategoryHeight);
        button->setClickCallback([this, button] { categoryButtonClick(button); });
        m_categoryButtons.append(button);
    }
    // Changes the look only; loadData has already chosen category 0, which this button stands for.
    if (!m_categoryButtons.isEmpty())
        markChosen(m_categoryButtons.first());
    // Qt hides a widget when its parent changes, so show() must follow. The placing comes after
    // both, because placeTabView does nothing while the strip has another parent.
    pzTabView()->setParent(m_rightContaint);
    m_pzTabView->show();
    placeTabView();
    // The activated signal comes from the user's choice and not from changes made in code, so
    // refilling a pop-up in the setters does not call them again.
    connect(m_goodSelect, &QComboBox::activated, this, [this] { goodSelect(); });
    connect(m_usedSelect, &QComboBox::activated, this, [this] { usedSelect(); });
}

// The resize is only observed here; the base class still gets the event and decides whether it is
// consumed.
bool QVCategoryApplicationWndControllerController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_rightContaint && event->type() == QEvent::Resize)
        placeTabView();
    return QVDialogWindowController::eventFilter(watched, event);
}

void QVCategoryApplicationWndControllerController::placeTabView()
{
    // setCategoryModel calls this during loadData too, when the strip may not exist or is not yet
    // in the right panel.
    if (!m_pzTabView || !m_rightContaint || m_pzTabView->parentWidget() != m_rightContaint)
        return;
    // A panel 494 wide gives a strip of 494 - 54 = 440. The lower bound of 0 covers a panel
    // narrower than its two insets.
    const int width = qMax(0, m_rightContaint->width() - 2 * kTabInset);
    m_pzTabView->setGeometry(kTabInset, kTabTop, width, kTabHeight);
    // The form fills the same panel, so the strip is raised to stay visible and clickable above
    // it.
    m_pzTabView->raise();
}

// Resets every category button, the chosen one included, before marking that one, so a single
// button stays highlighted. The pointer must not be null.
void QVCategoryApplicationWndControllerController::markChosen(QVCustomButton *chosen)
{
    for (QVCustomButton *button : std::as_const(m_categoryButtons))
        button->setCustomState(QVCustomButton::kSecondary);
    chosen->setCustomState(QVCustomButton::kPrimary);
    chosen->setBackgroundGradient(QVCustomButton::gradient(kChosen, kChosen));
    chosen->setBoardColor(kChosen);
    chosen->update();
}

void QVCategoryApplicationWndControllerController::categoryButtonClick(QVCustomButton *button)
{
    markChosen(button);
    setCategoryModel(button->property("tag").toInt());
}

void QVCategoryApplicationWndControllerController::tabViewDidClickButtonAtIndex(PZTabView *, quint64 index,
                                                                                 PZButton *)
{
    // Tabs skip sub-categories without a name, so a tab index is not a catalogue position. If the
    // middle one of three has no name, m_tabPositions is {0, 2} and tab 1 selects position 2. An
    // index past the end gives -1 and empties the levels below.
    setSubCategoryModel(index < quint64(m_tabPositions.size()) ? m_tabPositions.at(qsizetype(index)) : -1);
}

void QVCategoryApplicationWndControllerController::goodSelect()
{
    // With no current entry the data would convert to 0 and pick the first goods, so that case is
    // turned into -1 explicitly.
    setGoodModel(m_goodSelect->currentIndex() < 0 ? -1 : m_goodSelect->currentData().toLongLong());
}

void QVCategoryApplicationWndControllerController::usedSelect()
{
    setItemModel(m_usedSelect->currentIndex() < 0 ? -1 : m_usedSelect->currentData().toLongLong());
}

// Hands over the set as last chosen, which is an empty optional when no use type could be
// selected.
void QVCategoryApplicationWndControllerController::applySelectCategory()
{
    if (m_categorySelectCallback)
        m_categorySelectCallback(m_itemModel);
}

// Each level chooses its first entry below it; a position outside the list chooses nothing,
// which empties every level below.
void QVCategoryApplicationWndControllerController::setCategoryModel(qsizetype position)
{
    m_category = position >= 0 && position < m_dataList.size() ? position : -1;
    QStringList titles;
    m_tabPositions.clear();
    if (m_category >= 0) {
        const QList<QVSubCategoryModel> &subs = m_dataList.at(m_category).category();
        for (qsizetype i = 0; i < subs.size(); ++i) {
            // Only a null name is skipped; an empty but non-null one still gets a tab. Titles and
            // positions grow together, so a tab's index fits m_tabPositions.
            if (!subs.at(i).name.isNull()) {
                titles.append(subs.at(i).name);
                m_tabPositions.append(i);
            }
        }
    }
    placeTabView();
    pzTabView()->setButtonWithTitleArray(titles, 0);
    setSubCategoryModel(m_tabPositions.isEmpty() ? -1 : m_tabPositions.first());
}

void QVCategoryApplicationWndControllerController::setSubCategoryModel(qsizetype position)
{
    // A pointer is used because there is no list without a category; the check on the next line
    // tests it before reading its size.
    const QList<QVSubCategoryModel> *subs = m_category >= 0 ? &m_dataList.at(m_category).category() : nullptr;
    m_subCategory = subs && position >= 0 && position < subs->size() ? position : -1;
    m_goodSelect->clear();
    m_usedSelect->clear();
    if (m_subCategory >= 0) {
        const QList<QVGoodModel> &goods = subs->at(m_subCategory).goods();
        for (qsizetype i = 0; i < goods.size(); ++i) {
            if (!goods.at(i).name.isNull())
                m_goodSelect->addItem(goods.at(i).name, QVariant::fromValue(qint64(i)));
        }
    }
    // The first entry need not be position 0: if the goods at 0 has no name, the first entry
    // carries 1, and that is what gets chosen.
    setGoodModel(m_goodSelect->count() ? m_goodSelect->itemData(0).toLongLong() : -1);
}

void QVCategoryApplicationWndControllerController::setGoodModel(qsizetype position)
{
    // m_category can be used unchecked here, because m_subCategory is 0 or more only after
    // setSubCategoryModel has found it in the current category.
    const QList<QVGoodModel> *goods =
        m_subCategory >= 0 ? &m_dataList.at(m_category).category().at(m_subCategory).goods() : nullptr;
    m_goods = goods && position >= 0 && position < goods->size() ? position : -1;
    m_usedSelect->clear();
    if (m_goods >= 0) {
        const QList<QVItemModel> &items = goods->at(m_goods).data();
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (!items.at(i).useType.isNull())
                m_usedSelect->addItem(items.at(i).useType, QVariant::fromValue(qint64(i)));
        }
    }
    setItemModel(m_usedSelect->count() ? m_usedSelect->itemData(0).toLongLong() : -1);
}

void QVCategoryApplicationWndControllerController::setItemModel(qsizetype position)
{
    // Cleared first, so a position that matches nothing leaves no earlier set behind for
    // applySelectCategory to hand over.
    m_itemModel.reset();
    if (m_goods >= 0) {
        const QList<QVItemModel> &items = m_dataList.at(m_category).category().at(m_subCategory).goods().at(m_goods).data();
        if (position >= 0 && position < items.size())
            m_itemModel = items.at(position);
    }
    // With nothing chosen the fields show the values of a default-constructed set, while
    // m_itemModel stays empty.
    const QVItemModel shown = m_itemModel.value_or(QVItemModel());
    showMinutes(m_logH, m_logM, shown.interval);
    showMinutes(m_startH, m_startM, shown.startDelay);
    showMinutes(m_alertH, m_alertM, shown.alarmDelay);
    // The narrowing to 32-bit whole numbers affects the display alone; the callback receives the
    // values held in m_itemModel.
    m_wdStart->setText(QString::number(qint32(shown.lowerLimit)));
    m_wdEnd->setText(QString::number(qint32(shown.upperLimit)));
}
