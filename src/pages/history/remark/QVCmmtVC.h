#pragma once

#include "pages/history/list/HistoryRow.h"
#include "toolkit/QVDialogWindowController.h"

#include <functional>

class QVTextField;

// The remark editor of one history row. A row whose report files are in the cloud has its
// cloud record changed first; the save callback runs only once the cloud accepted, so a
// refused remark changes nothing anywhere. Other rows reach the callback at once.
class QVCmmtVC : public QVDialogWindowController
{
    Q_OBJECT
public:
    // The row and the new remark, to be stored.
    using SaveCallback = std::function<void(const HistoryRow &row, const QString &remark)>;

    explicit QVCmmtVC(const HistoryRow &vo, SaveCallback block, QWidget *parent = nullptr);

    const HistoryRow &vo() const { return m_vo; }
    QVTextField *cmt() const { return m_cmt; }
    QVTextField *deviceTypeTF() const { return m_deviceTypeTF; }
    QVTextField *snTF() const { return m_snTF; }
    QVTextField *dataTF() const { return m_dataTF; }

    // The confirm button: an empty remark leaves the editor open and changes nothing.
    void save();

private:
    HistoryRow m_vo;
    SaveCallback m_block;
    QVTextField *m_cmt = nullptr;
    QVTextField *m_deviceTypeTF = nullptr;
    QVTextField *m_snTF = nullptr;
    QVTextField *m_dataTF = nullptr;
};
