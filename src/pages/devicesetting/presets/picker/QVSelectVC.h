#pragma once

#include "pages/devicesetting/presets/picker/PresetConfirmation.h"
#include "pages/devicesetting/presets/picker/PresetPickerState.h"
#include "pages/devicesetting/presets/picker/SavedSearch.h"
#include "pages/devicesetting/presets/picker/SidebarListView.h"
#include "pages/devicesetting/presets/typed/TypedPresetModels.h"

#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <optional>
#include <utility>

class CtySettingView;
class QComboBox;
class QLabel;
class TitleCollectionView;

// Receives what the user confirmed in the sidebar picker: times in whole minutes, limits in
// the unit the picker showed, to a tenth of a degree.
class QVSelectVCDelegate
{
public:
    virtual ~QVSelectVCDelegate() = default;
    virtual void getdataWithInterval(const PresetChoice &choice) = 0;
};

// The sidebar form of the preset picker: the catalogue's categories in a sidebar, a picture
// of the chosen one, its sub-categories as a strip of cells, goods and parameter set in two
// combo boxes, and four editable parameter rows. The creator sets the temperature unit and the
// delegate before the view is loaded (loadViewIfNeeded, or showing it); confirming checks the
// rows and hands them to the delegate.
//
// The selection itself is PresetPickerState's; QVSelectVC.cpp shows it in the controls, and
// QVSelectVCInteraction.cpp holds the user's work on them and the confirmation.
class QVSelectVC : public QWidget, public SidebarListViewDelegate, private PresetPickerView
{
    Q_OBJECT
public:
    // Reads the catalogue the picker offers (the user's copy when there is one) unless given
    // a file (tests).
    explicit QVSelectVC(QWidget *parent = nullptr, const QString &cataloguePath = {});
    ~QVSelectVC() override;

    QVSelectVCDelegate *delegate() const { return m_delegate; }
    void setDelegate(QVSelectVCDelegate *delegate) { m_delegate = delegate; }
    // 0 Celsius, anything else Fahrenheit; Celsius when never set.
    std::optional<qint64> tempUnit() const { return m_state.tempUnit; }
    void setTempUnit(std::optional<qint64> unit) { m_state.setTempUnit(unit); }

    // Builds the controls and loads the catalogue, once.
    void loadViewIfNeeded();
    bool isViewLoaded() const { return m_viewLoaded; }

    // The views.
    SidebarListView *leftSidebar() const { return m_leftSidebar; }
    QWidget *bgView() const { return m_bgView; }
    TitleCollectionView *collectionView() const { return m_collectionView; }
    QLabel *categoryIMGView() const { return m_categoryIMGView; }
    QComboBox *productPopBtn() const { return m_productPopBtn; }
    QComboBox *wayPopBtn() const { return m_wayPopBtn; }
    CtySettingView *setView1() const { return m_setView1; }
    CtySettingView *setView2() const { return m_setView2; }
    CtySettingView *setView3() const { return m_setView3; }
    CtySettingView *setView4() const { return m_setView4; }
    QWidget *confirmButton() const { return m_confirmButton; }
    QWidget *cancelButton() const { return m_cancelButton; }

    // The state.
    bool isFahrenheit() const { return m_state.isFahrenheit; }
    const QString &unit() const { return m_state.unit; }
    qsizetype selectLeftIndex() const { return m_state.selectLeftIndex; }
    const QList<LeftItem> &datas() const { return m_state.datas; }
    const std::optional<LeftItem> &selectItem() const { return m_state.selectItem; }
    const std::optional<QList<ItemCategory>> &categorys() const { return m_state.categorys; }
    const std::optional<ItemCategory> &selectCty() const { return m_state.selectCty; }
    const std::optional<ItemCategoryGoods> &selectGood() const { return m_state.selectGood; }
    const std::optional<ItemCategoryGoodDetailModel> &selectMode() const { return m_state.selectMode; }
    const QList<SavedSearch> &savedSearches() const { return m_savedSearches; }
    const QList<ItemCategoryGoods> &productDatas() const { return m_state.productDatas; }
    const QList<ItemCategoryGoodDetailModel> &wayDatas() const { return m_state.wayDatas; }

    // Loading and refreshing.
    static bool darkMode();
    void parsePlist();
    void selectCollectionIndexInit(qsizetype leftIndex);
    void relaodLeftItem(qsizetype i);
    void appendNewItem(const NewItem &item);
    void reloadComBoxContent(const ItemCategory &category, qsizetype goodInx, qsizetype wayInt)
    {
        m_state.reloadComBoxContent(category, goodInx, wayInt);
    }
    static std::pair<qint64, qint64> intToHourMin(qint64 value) { return PresetPickerState::intToHourMin(value); }
    void reloadCtyView(const ItemCategoryGoodDetailModel &model) { m_state.reloadCtyView(model); }
    void reloadContent() { m_state.reloadContent(); }

    // The user's work.
    void comfirmAction();
    void cancelAction();
    // An edited parameter set goes into the chosen goods and from there into the user's copy
    // of the catalogue; false with the reason in `error` when it could not be written.
    bool modifyPlistContent(const ItemCategoryGoodDetailModel &model, QString *error = nullptr);
    static std::optional<QJsonObject> getJsonData(const LeftItem &item);

    void sidebarDidMoveItem(qsizetype from, qsizetype to) override;
    void sidebarSelectionDidChange(qsizetype index) override;
    void sidebarDidPushItem(qsizetype index) override;
    void sidebarDidRemoveItem(qsizetype index) override;
    void collectionViewDidSelectItem(qsizetype index);
    void comboBoxSelectionDidChange(QComboBox *box);

    // Where the catalogue rewrite goes; the user's copy unless set (tests).
    void setUserCataloguePath(const QString &path) { m_userCataloguePath = path; }

signals:
    // The picker is done, after a confirmation that passed or a cancel.
    void dismissed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void viewDidLoad();
    void buildView();
    void replaceSidebarWithModel();
    PresetRows currentRows() const;
    void dismissController();

    void showCategoryImage(const QString &imageName) override;
    void reloadSubCategories() override;
    void reloadGoodsBox(qsizetype row) override;
    void reloadParameterSetBox(qsizetype row) override;
    void buildSidebarOnce(const QList<LeftItem> &categories) override;
    void selectSidebarCategory(qsizetype catalogueIndex) override;
    void showRow(int row, const PresetRowTexts &texts) override;

    QWidget *m_bgView = nullptr;
    SidebarListView *m_leftSidebar = nullptr;
    TitleCollectionView *m_collectionView = nullptr;
    QLabel *m_categoryIMGView = nullptr;
    QComboBox *m_productPopBtn = nullptr;
    QComboBox *m_wayPopBtn = nullptr;
    CtySettingView *m_setView1 = nullptr;
    CtySettingView *m_setView2 = nullptr;
    CtySettingView *m_setView3 = nullptr;
    CtySettingView *m_setView4 = nullptr;
    QWidget *m_confirmButton = nullptr;
    QWidget *m_cancelButton = nullptr;

    QVSelectVCDelegate *m_delegate = nullptr;
    QString m_cataloguePath;
    QString m_userCataloguePath;
    bool m_viewLoaded = false;
    PresetPickerState m_state;
    QList<SavedSearch> m_savedSearches;
};
