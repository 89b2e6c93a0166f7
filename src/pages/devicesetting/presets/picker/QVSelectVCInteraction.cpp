/*
 * Runs the preset picker: builds its widgets, answers what the user does in them and saves changed
 * presets. The choice narrows from sidebar category to sub-category, product and way, and m_state
 * holds what is chosen at these levels. A sub-category click, for instance, checks its index,
 * updates m_state and then reloads the content below. Confirming reads the rows back, has them
 * checked and passes the result to the delegate. modifyPlistContent goes the other way: it carries
 * one changed entry up through the chosen levels and then writes the catalogue.
 */
#include "pages/devicesetting/presets/picker/QVSelectVC.h"

#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/devicesetting/presets/PresetLog.h"
#include "pages/devicesetting/presets/picker/CtySettingView.h"
#include "pages/devicesetting/presets/picker/PresetAlert.h"
#include "pages/devicesetting/presets/picker/TitleCollectionView.h"
#include "pages/devicesetting/presets/typed/TypedPresetCatalogue.h"
#include "pages/devicesetting/presets/typed/TypedPresetJson.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVTextField.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSelectSidebarWidth = 180;
constexpr int kSelectPictureHeight = 110;
constexpr int kSelectMargin = 24;
constexpr int kSelectComboWidth = 260;

// The last position whose title equals `title`, or 0 when none does.
template<typename List, typename Title>
qsizetype selectLastMatch(const List &list, Title title, const std::optional<QString> &wanted)
{
    // Searching backwards makes the last of several equal titles win: for A, B, A and a wanted A
    // the result is 2. An empty list also gives 0, which is no valid position in it, so callers
    // test isEmpty() before indexing. A missing wanted title matches an entry whose title is
    // missing too.
    for (qsizetype k = list.size() - 1; k >= 0; --k) {
        if (title(list.at(k)) == wanted)
            return k;
    }
    return 0;
}

} // namespace

// Makes the widgets; viewDidLoad waits until the first show or an explicit loadViewIfNeeded().
// Changes are saved to m_userCataloguePath, which is held apart from the path passed in.
QVSelectVC::QVSelectVC(QWidget *parent, const QString &cataloguePath)
    : QWidget(parent)
    , m_cataloguePath(cataloguePath)
    , m_userCataloguePath(userPresetCataloguePath())
    , m_state(this)
{
    buildView();
}

QVSelectVC::~QVSelectVC() = default;

void QVSelectVC::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    // Set before viewDidLoad, so a call arriving while that runs returns at once. showEvent comes
    // here at every show, and the flag keeps the loading to a single run.
    m_viewLoaded = true;
    viewDidLoad();
}

void QVSelectVC::showEvent(QShowEvent *event)
{
    loadViewIfNeeded();
    QWidget::showEvent(event);
}

void QVSelectVC::buildView()
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_leftSidebar = new SidebarListView(this);
    m_leftSidebar->setFixedWidth(kSelectSidebarWidth);
    m_bgView = new QWidget(this);
    outer->addWidget(m_leftSidebar);
    outer->addWidget(m_bgView, 1);

    auto *column = new QVBoxLayout(m_bgView);
    column->setContentsMargins(kSelectMargin, kSelectMargin, kSelectMargin, kSelectMargin);
    column->setSpacing(14);
    m_categoryIMGView = new QLabel(m_bgView);
    m_categoryIMGView->setFixedHeight(kSelectPictureHeight);
    m_categoryIMGView->setAlignment(Qt::AlignCenter);
    column->addWidget(m_categoryIMGView);
    m_collectionView = new TitleCollectionView(m_bgView);
    // The strip calls these two functions when it reloads, so they can be set before a category is
    // open; until then the count is 0 and no cells are made.
    m_collectionView->setSource(
        [this] { return m_state.categorys ? m_state.categorys->size() : 0; },
        [this](qsizetype i) {
            if (!m_state.categorys || i < 0 || i >= m_state.categorys->size())
                return QString();
            return localizedString(m_state.categorys->at(i).name.value_or(QString()));
        });
    connect(m_collectionView, &TitleCollectionView::didSelectItem, this, &QVSelectVC::collectionViewDidSelectItem);
    column->addWidget(m_collectionView);

    auto *boxes = new QGridLayout;
    boxes->setHorizontalSpacing(8);
    boxes->setVerticalSpacing(10);
    m_productPopBtn = new QComboBox(m_bgView);
    m_wayPopBtn = new QComboBox(m_bgView);
    for (QComboBox *box : {m_productPopBtn, m_wayPopBtn}) {
        box->setMinimumWidth(kSelectComboWidth);
        // QComboBox emits activated for the user's choices and not for changes made in code, so
        // refilling a box does not come back into the handler.
        connect(box, &QComboBox::activated, this, [this, box] { comboBoxSelectionDidChange(box); });
    }
    boxes->addWidget(new QLabel(localizedString(u"商品"_s), m_bgView), 0, 0);
    boxes->addWidget(m_productPopBtn, 0, 1);
    boxes->addWidget(new QLabel(localizedString(u"用途"_s), m_bgView), 1, 0);
    boxes->addWidget(m_wayPopBtn, 1, 1);
    // The empty third column takes the spare width, which keeps the labels and boxes together on
    // the left.
    boxes->setColumnStretch(2, 1);
    column->addLayout(boxes);

    // The order matters to currentRows: the first three rows are interval, start delay and alarm
    // delay, and the fourth holds the lower and upper limits.
    m_setView1 = new CtySettingView(m_bgView);
    m_setView2 = new CtySettingView(m_bgView);
    m_setView3 = new CtySettingView(m_bgView);
    m_setView4 = new CtySettingView(m_bgView);
    for (CtySettingView *row : {m_setView1, m_setView2, m_setView3, m_setView4})
        column->addWidget(row);
    column->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QVCustomButton(localizedString(u"取消"_s), m_bgView);
    cancel->setCustomState(QVCustomButton::kSecondary);
    cancel->setFixedSize(88, 34);
    cancel->setClickCallback([this] { cancelAction(); });
    auto *confirm = new QVCustomButton(localizedString(u"确定"_s), m_bgView);
    confirm->setCustomState(QVCustomButton::kPrimary);
    confirm->setFixedSize(100, 34);
    confirm->setClickCallback([this] { comfirmAction(); });
    buttons->addWidget(cancel);
    buttons->addSpacing(16);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    m_cancelButton = cancel;
    m_confirmButton = confirm;
}

// ---- confirmation ------------------------------------------------------------------------

PresetRows QVSelectVC::currentRows() const
{
    PresetRows rows;
    rows.interval = m_setView1->gettingAll();
    rows.startDelay = m_setView2->gettingAll();
    rows.alarmDelay = m_setView3->gettingAll();
    // The limits row is read field by field, since its two text fields are separate values and not
    // parts of one duration.
    rows.lowerLimit = presetLimitFieldValue(m_setView4->firstTF()->text());
    rows.upperLimit = presetLimitFieldValue(m_setView4->secondTF()->text());
    return rows;
}

void QVSelectVC::comfirmAction()
{
    // The variant holds either the accepted choice or a message for the user. A message leaves the
    // picker open with the entries as they were, so they can be corrected.
    const std::variant<PresetChoice, QString> checked = confirmPresetRows(currentRows(), m_state.isFahrenheit);
    if (const QString *message = std::get_if<QString>(&checked)) {
        alert(*message);
        return;
    }
    // The delegate gets the choice before the picker announces its dismissal.
    if (m_delegate)
        m_delegate->getdataWithInterval(std::get<PresetChoice>(checked));
    dismissController();
}

void QVSelectVC::cancelAction()
{
    dismissController();
}

// Confirm and cancel both end here, and an enclosing QDialog finishes with Accepted in both cases.
// The delegate call, not the dialog's result code, therefore tells whether a preset was chosen.
// When the window is no QDialog, emitting the signal is all that happens.
void QVSelectVC::dismissController()
{
    emit dismissed();
    if (auto *dialog = qobject_cast<QDialog *>(window()); dialog)
        dialog->done(QDialog::Accepted);
}

// ---- sidebar -----------------------------------------------------------------------------

void QVSelectVC::sidebarDidMoveItem(qsizetype from, qsizetype to)
{
    if (from == to || from < 0 || from >= m_savedSearches.size() || to < 0 || to >= m_savedSearches.size())
        return;
    // The view has already reordered its own rows; this keeps m_savedSearches in step, because
    // later callbacks use row positions as indexes into it. Moving 0 to 2 turns A, B, C into B, C,
    // A.
    m_savedSearches.move(from, to);
}

void QVSelectVC::sidebarSelectionDidChange(qsizetype index)
{
    if (index >= 0 && index < m_savedSearches.size())
        qCDebug(lcPresets).noquote() << "Selected" << m_savedSearches.at(index).description();
}

// A row opens the category it was made from, wherever it has moved since; a row the user
// added stands for no category and changes nothing below the sidebar.
void QVSelectVC::sidebarDidPushItem(qsizetype index)
{
    if (index < 0 || index >= m_savedSearches.size())
        return;
    m_leftSidebar->selectItem(index);
    const qsizetype category = m_savedSearches.at(index).catalogueIndex;
    if (category < 0 || category >= m_state.datas.size())
        return;
    // Clicking the category that is already open keeps the current sub-category, product and way.
    // The index alone does not prove that a category is open, hence the test of selectItem.
    if (m_state.selectItem && m_state.selectLeftIndex == category)
        return;
    // modifyPlistContent later writes the category back at this position, so it has to follow
    // every category change made here.
    m_state.selectLeftIndex = category;
    selectCollectionIndexInit(category);
}

void QVSelectVC::sidebarDidRemoveItem(qsizetype index)
{
    if (index < 0 || index >= m_savedSearches.size())
        return;
    m_savedSearches.removeAt(index);
    // The view does not drop the row itself, so it is rebuilt from the shortened model. The
    // catalogue data in m_state.datas is left alone.
    replaceSidebarWithModel();
    if (m_state.selectItem)
        selectSidebarCategory(m_state.selectLeftIndex);
}

// ---- sub-categories and combo boxes ------------------------------------------------------

void QVSelectVC::collectionViewDidSelectItem(qsizetype index)
{
    if (!m_state.categorys || index < 0 || index >= m_state.categorys->size())
        return;
    // Later changes to the chosen sub-category are made on selectCty and reach the categorys list
    // when modifyPlistContent puts it back.
    m_state.selectCty = m_state.categorys->at(index);
    reloadContent();
}

void QVSelectVC::comboBoxSelectionDidChange(QComboBox *box)
{
    // currentIndex() is -1 when nothing is chosen; it is treated as the first entry, and the
    // checks below still catch an empty way list.
    const qsizetype index = qMax(0, box->currentIndex());
    if (box == m_productPopBtn) {
        if (!m_state.selectCty)
            return;
        reloadComBoxContent(*m_state.selectCty, index, 0);
        // Read after the boxes are reloaded, so the rows show the mode that belongs to the new
        // product.
        if (m_state.selectMode)
            reloadCtyView(*m_state.selectMode);
    } else if (box == m_wayPopBtn) {
        if (!m_state.selectGood || !m_state.selectGood->data || index >= m_state.selectGood->data->size())
            return;
        m_state.selectMode = m_state.selectGood->data->at(index);
        reloadCtyView(*m_state.selectMode);
    } else {
        return;
    }
    qCDebug(lcPresets).noquote() << "selectedIndex =" << index << "selectedContent =" << box->currentText();
}

// ---- catalogue rewrite -------------------------------------------------------------------

bool QVSelectVC::modifyPlistContent(const ItemCategoryGoodDetailModel &model, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // With use types A, B, A and a model of type A, position 2 is replaced; a type not in the list
    // replaces position 0.
    if (!m_state.wayDatas.isEmpty())
        m_state.wayDatas[selectLastMatch(m_state.wayDatas, [](const auto &m) { return m.useType; }, model.useType)] = model;
    if (m_state.selectGood)
        m_state.selectGood->data = m_state.wayDatas;
    if (!m_state.selectGood || !m_state.selectCty || !m_state.selectCty->goods)
        return fail(localizedString(QStringLiteral("没有选择货物")));
    QList<ItemCategoryGoods> goods = *m_state.selectCty->goods;
    if (!goods.isEmpty())
        goods[selectLastMatch(goods, [](const auto &g) { return g.name; }, m_state.selectGood->name)] = *m_state.selectGood;
    m_state.selectCty->goods = goods;
    if (!m_state.categorys || !m_state.selectItem)
        return fail(localizedString(QStringLiteral("没有选择类别")));
    if (!m_state.categorys->isEmpty())
        (*m_state.categorys)[selectLastMatch(*m_state.categorys, [](const auto &c) { return c.name; }, m_state.selectCty->name)] =
            *m_state.selectCty;
    m_state.selectItem->category = m_state.categorys;
    // The chosen category is the one the sidebar opened, not merely the last with its name.
    if (m_state.selectLeftIndex >= 0 && m_state.selectLeftIndex < m_state.datas.size())
        m_state.datas[m_state.selectLeftIndex] = *m_state.selectItem;
    QString reason;
    // The whole catalogue is written, not just the changed entry, and it goes to the user's path
    // rather than m_cataloguePath.
    if (!writeTypedPresetCatalogue(m_state.datas, m_userCataloguePath, &reason)) {
        qCWarning(lcPresets).noquote() << "the preset catalogue was not written:" << reason;
        return fail(reason);
    }
    return true;
}

std::optional<QJsonObject> QVSelectVC::getJsonData(const LeftItem &item)
{
    return encodeJson(item);
}
