#include "pages/devicesetting/presets/picker/QVSelectVC.h"

#include "devices/MyTool.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/devicesetting/presets/picker/CtySettingView.h"
#include "pages/devicesetting/presets/picker/MutedSidebarTheme.h"
#include "pages/devicesetting/presets/picker/TitleCollectionView.h"
#include "pages/devicesetting/presets/typed/TypedPresetCatalogue.h"

#include <QComboBox>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// The blue of the chosen sub-category cell tints the sidebar's icons too.
const QColor kSelectSidebarTint = QColor::fromRgbF(33 / 255.0, 151 / 255.0, 216 / 255.0, 1.0);

} // namespace

bool QVSelectVC::darkMode()
{
    return MyTool::sharedSingleton().isDarkMode();
}

void QVSelectVC::viewDidLoad()
{
    m_state.applyTempUnit();
    setWindowTitle(localizedString(u"行业应用"_s));
    m_leftSidebar->setSidebarDelegate(this);
    m_leftSidebar->setTheme(std::make_shared<MutedSidebarTheme>());
    m_leftSidebar->setItemStyle(SidebarListView::ItemStyle::Regular);
    m_leftSidebar->setSidebarSelectionMode(SidebarListView::SelectionMode::ToggleOne);
    // Read once: a later change of the system's appearance leaves the picker as it opened.
    // The text follows the background rather than the palette, so it stays readable when
    // the two disagree.
    const bool dark = darkMode();
    m_bgView->setAutoFillBackground(true);
    QPalette palette = m_bgView->palette();
    palette.setColor(QPalette::Window, dark ? QColor(Qt::black) : QColor(Qt::white));
    palette.setColor(QPalette::WindowText, dark ? QColor(0xE6, 0xE6, 0xE6) : QColor(0x33, 0x33, 0x33));
    m_bgView->setPalette(palette);
    parsePlist();
}

void QVSelectVC::parsePlist()
{
    if (m_cataloguePath.isEmpty())
        m_state.parsePlist();
    else
        m_state.parsePlist(loadTypedPresetCatalogue(m_cataloguePath));
}

void QVSelectVC::selectCollectionIndexInit(qsizetype leftIndex)
{
    m_state.selectCollectionIndexInit(leftIndex);
}

void QVSelectVC::relaodLeftItem(qsizetype i)
{
    m_state.relaodLeftItem(i);
}

void QVSelectVC::replaceSidebarWithModel()
{
    m_leftSidebar->removeAllItems();
    // Catalogue titles are source texts of the translation table, shown translated as the
    // chooser shows them; a title without a translation shows as it stands.
    for (const SavedSearch &row : std::as_const(m_savedSearches)) {
        SidebarItemConfiguration config = row.configuration();
        config.title = localizedString(config.title);
        m_leftSidebar->appendItem(config);
    }
}

void QVSelectVC::appendNewItem(const NewItem &item)
{
    m_savedSearches.append(SavedSearch::fromNewItem(item));
    replaceSidebarWithModel();
    selectSidebarCategory(m_state.selectLeftIndex);
}

// ---- showing the selection ---------------------------------------------------------------

void QVSelectVC::showCategoryImage(const QString &imageName)
{
    const PresetImage image = imageName.isEmpty() ? PresetImage() : PresetImage::named(imageName);
    // No picture leaves no empty band above the sub-categories.
    m_categoryIMGView->setVisible(!image.isNull());
    if (image.isNull()) {
        m_categoryIMGView->clear();
        return;
    }
    // Sized by the band's height: its width is only known once the picker is laid out.
    const qreal ratio = m_categoryIMGView->devicePixelRatioF();
    QPixmap picture = QPixmap::fromImage(image.pixels())
                          .scaledToHeight(qRound(m_categoryIMGView->height() * ratio), Qt::SmoothTransformation);
    picture.setDevicePixelRatio(ratio);
    m_categoryIMGView->setPixmap(picture);
}

void QVSelectVC::reloadSubCategories()
{
    m_collectionView->reloadData();
    m_collectionView->selectItem(0);
}

void QVSelectVC::reloadGoodsBox(qsizetype row)
{
    m_productPopBtn->clear();
    for (const ItemCategoryGoods &goods : std::as_const(m_state.productDatas))
        m_productPopBtn->addItem(goods.name.value_or(QString()));
    m_productPopBtn->setCurrentIndex(int(row));
}

void QVSelectVC::reloadParameterSetBox(qsizetype row)
{
    m_wayPopBtn->clear();
    for (const ItemCategoryGoodDetailModel &set : std::as_const(m_state.wayDatas))
        m_wayPopBtn->addItem(set.useType.value_or(QString()));
    m_wayPopBtn->setCurrentIndex(int(row));
}

void QVSelectVC::buildSidebarOnce(const QList<LeftItem> &categories)
{
    if (!m_savedSearches.isEmpty())
        return;
    for (qsizetype k = 0; k < categories.size(); ++k) {
        const LeftItem &item = categories.at(k);
        m_savedSearches.append(SavedSearch{item.name.value_or(u"error"_s),
                                           SavedSearch::iconImage(item.icon.value_or(QString())), kSelectSidebarTint,
                                           k});
    }
    replaceSidebarWithModel();
}

void QVSelectVC::selectSidebarCategory(qsizetype catalogueIndex)
{
    for (qsizetype row = 0; row < m_savedSearches.size(); ++row) {
        if (m_savedSearches.at(row).catalogueIndex == catalogueIndex) {
            m_leftSidebar->selectItem(row);
            return;
        }
    }
}

void QVSelectVC::showRow(int row, const PresetRowTexts &texts)
{
    CtySettingView *views[] = {m_setView1, m_setView2, m_setView3, m_setView4};
    if (row < 1 || row > 4)
        return;
    views[row - 1]->settingAll(texts.title, texts.firstTx, texts.secTx, texts.midTx, texts.lastTx);
}
