#pragma once

#include "toolkit/QVDialogWindowController.h"

#include <QList>

#include <functional>

class QVCustomButton;

// The format chooser of the device page's export: the dialog "导出" with one button per
// format (PDF, spreadsheet, ACVN, CSF) and a cancel button. A format button closes the
// dialog and then reports its index (0 to 3, ExportFormat); cancel and close report nothing.
class QVFileSaveTypeWndController : public QVDialogWindowController
{
    Q_OBJECT
public:
    using TypeSelectCallback = std::function<void(quint64 index)>;

    explicit QVFileSaveTypeWndController(TypeSelectCallback callback, QWidget *parent = nullptr);

    // Opens the chooser a tenth of a second later, above other windows, and runs it modally.
    static void showWithDefineCallback(TypeSelectCallback callback);

    TypeSelectCallback typeSelectCallback() const { return m_typeSelectCallback; }
    void setTypeSelectCallback(TypeSelectCallback callback) { m_typeSelectCallback = std::move(callback); }

    void pdfClick() { choose(0); }
    void xlsClick() { choose(1); }
    void acvnClick() { choose(2); }
    void cvnClick() { choose(3); }

    // The four format buttons in index order.
    const QList<QVCustomButton *> &formatButtons() const { return m_formatButtons; }

protected:
    void windowDidLoad() override;

private:
    void choose(quint64 index);

    TypeSelectCallback m_typeSelectCallback;
    QList<QVCustomButton *> m_formatButtons;
};
