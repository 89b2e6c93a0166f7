#pragma once

#include "toolkit/PZTabView.h"
#include "toolkit/QVDialogWindowController.h"

#include <functional>

class QVCustomButton;
class QVDownloadManager;
class QVTableView;
class QVUploadService;
class TransferListModel;

// The transfer list: the transfer manager's upload, downloading and completed lists in three
// tabs whose titles carry the counts, with buttons that resume, pause or cancel every
// transfer, and a folder icon on finished rows that opens the record's report folder.
//
// The manager has a single change callback. Every transfer list fills it with the same relay,
// and every instance follows the relay, so a list the history page keeps stays current after
// the cloud account menu opened another one (and the other way round).
//
// Closing it while uploads or downloads are listed posts "changeCallbackNoti", on which the
// history list reloads.
class QVTransportListViewController : public QVDialogWindowController, private PZTabViewDelegate
{
    Q_OBJECT
public:
    // The buttons' tags.
    static constexpr int kStartTag = 100;
    static constexpr int kStopTag = 200;
    static constexpr int kCancelTag = 300;

    // `manager` and `service` default to the shared transfer manager and upload service.
    explicit QVTransportListViewController(QVDownloadManager *manager = nullptr, QVUploadService *service = nullptr,
                                           QWidget *parent = nullptr);
    ~QVTransportListViewController() override;

    // Called with the empty text when the titles are refreshed while the completed list is
    // not empty (the history page's one-click upload is released by it).
    void setSenderdClickedBlockd(std::function<void(const QString &)> callback);

    PZTabView *tabView();
    QVTableView *tableView();
    TransferListModel *model() const { return m_model; }
    QVCustomButton *startButton();
    QVCustomButton *stopButton();
    QVCustomButton *cancelButton();
    // The current tab titles.
    QStringList titleArray() const { return m_titleArray; }

    void taskButtonClick(QVCustomButton *sender);
    // The folder icon of the completed row `tag`; other rows and tabs do nothing.
    void clickItem(int tag);
    void updateTitles();

    // Posts "changeCallbackNoti" when the upload or downloading list is not empty; run when
    // the window closes.
    void viewWillDisappear();
    // The manager's lists changed: rows, titles and, unless everything was cancelled, the
    // buttons follow.
    void managerChanged();

protected:
    void windowDidLoad() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void tabViewDidClickButtonAtIndex(PZTabView *tabView, quint64 index, PZButton *button) override;
    void tabViewDidHoverAtIndex(PZTabView *, quint64, PZButton *) override {}
    void enableButtonsByQueue();
    void applyColumnWidths();
    void layoutTransferList();
    void layoutTaskButtons();

    QVDownloadManager *m_manager;
    QVUploadService *m_service;
    PZTabView *m_tabView = nullptr;
    QVTableView *m_tableView = nullptr;
    TransferListModel *m_model = nullptr;
    QVCustomButton *m_startButton = nullptr;
    QVCustomButton *m_stopButton = nullptr;
    QVCustomButton *m_cancelButton = nullptr;
    QStringList m_titleArray;
    std::function<void(const QString &)> m_senderdClickedBlockd;
};
