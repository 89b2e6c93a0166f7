#pragma once

#include "pages/devicesetting/presets/PresetModels.h"
#include "toolkit/PZTabView.h"
#include "toolkit/QVDialogWindowController.h"

#include <functional>
#include <optional>

class PZView;
class QVCustomButton;
class QVPopUpButton;
class QVTextField;
class QPushButton;

// The modal dialog "行业应用标准参数推荐": a category from the buttons on the left, a
// sub-category from the tab strip, goods and a use type from two pop-ups; the chosen
// parameter set shows below them and "选择" hands it to the caller. Every opening reads the
// catalogue afresh. Choices map back to the catalogue by position (carried by each tab and
// pop-up entry), never by title, so duplicate or missing titles cannot pick another set.
class QVCategoryApplicationWndControllerController : public QVDialogWindowController, public PZTabViewDelegate
{
    Q_OBJECT
public:
    // Receives the chosen set, or nothing when the catalogue offered none.
    using Callback = std::function<void(const std::optional<QVItemModel> &)>;

    static constexpr int kWidth = 640;
    static constexpr int kHeight = 470;
    static constexpr int kScreenTop = 260;

    // Reads the shipped catalogue unless given another (tests).
    explicit QVCategoryApplicationWndControllerController(Callback callback, const QString &cataloguePath = {},
                                                          QWidget *parent = nullptr);

    // Returns at once; the dialog opens modally a moment later, reading `cataloguePath`.
    static void showWithDefineCallback(Callback callback, const QString &cataloguePath = {},
                                       std::function<void()> openOtherPicker = {});

    int showDialogWindow() override;

    // Offers the link to the sidebar picker ("切换到行业应用视图"): following it closes this
    // dialog without a choice and then calls `open`.
    void setOtherPickerCallback(std::function<void()> open);
    QPushButton *otherPickerButton() const { return m_otherPickerButton; }
    void openOtherPicker();

    // The user's choices.
    void categoryButtonClick(QVCustomButton *button);
    void goodSelect();
    void usedSelect();
    void tabViewDidClickButtonAtIndex(PZTabView *tabView, quint64 index, PZButton *button) override;
    void tabViewDidHoverAtIndex(PZTabView *, quint64, PZButton *) override {}
    // "选择".
    void applySelectCategory();

    const QList<QVCategoryModel> &dataList() const { return m_dataList; }
    const std::optional<QVItemModel> &itemModel() const { return m_itemModel; }
    PZView *leftContaint() const { return m_leftContaint; }
    PZView *rightContaint() const { return m_rightContaint; }
    PZTabView *pzTabView();
    QList<QVCustomButton *> categoryButtons() const { return m_categoryButtons; }
    QVPopUpButton *goodSelectButton() const { return m_goodSelect; }
    QVPopUpButton *usedSelectButton() const { return m_usedSelect; }
    QVTextField *logH() const { return m_logH; }
    QVTextField *logM() const { return m_logM; }
    QVTextField *startH() const { return m_startH; }
    QVTextField *startM() const { return m_startM; }
    QVTextField *alertH() const { return m_alertH; }
    QVTextField *alertM() const { return m_alertM; }
    QVTextField *wdStart() const { return m_wdStart; }
    QVTextField *wdEnd() const { return m_wdEnd; }

protected:
    void windowDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildView();
    void loadData();
    void initView();
    void placeTabView();
    void markChosen(QVCustomButton *button);

    void setCategoryModel(qsizetype position);
    void setSubCategoryModel(qsizetype position);
    void setGoodModel(qsizetype position);
    void setItemModel(qsizetype position);

    Callback m_categorySelectCallback;
    std::function<void()> m_otherPickerCallback;
    QPushButton *m_otherPickerButton = nullptr;
    QString m_cataloguePath;
    QList<QVCategoryModel> m_dataList;
    qsizetype m_category = -1;
    qsizetype m_subCategory = -1;
    qsizetype m_goods = -1;
    std::optional<QVItemModel> m_itemModel;
    QList<qsizetype> m_tabPositions;

    PZView *m_leftContaint = nullptr;
    PZView *m_rightContaint = nullptr;
    PZTabView *m_pzTabView = nullptr;
    QList<QVCustomButton *> m_categoryButtons;
    QVPopUpButton *m_goodSelect = nullptr;
    QVPopUpButton *m_usedSelect = nullptr;
    QVTextField *m_logH = nullptr;
    QVTextField *m_logM = nullptr;
    QVTextField *m_startH = nullptr;
    QVTextField *m_startM = nullptr;
    QVTextField *m_alertH = nullptr;
    QVTextField *m_alertM = nullptr;
    QVTextField *m_wdStart = nullptr;
    QVTextField *m_wdEnd = nullptr;
};
