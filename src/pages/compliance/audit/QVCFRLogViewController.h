#pragma once

#include "pages/compliance/audit/AuditTrailExport.h"
#include "toolkit/QVBaseViewController.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

class AuditTrailModel;
class QVCRFLogRightVC;
class QVTableView;

// Tab 6: the audit trail of the chosen range, categories, operation and user, newest
// first, and its export as a PDF. The trail is only ever shown here: nothing on this tab
// changes or removes an entry, and the tab writes no entries of its own.
class QVCFRLogViewController : public QVBaseViewController
{
    Q_OBJECT
public:
    // Asks where to save; an empty answer cancels. Tests put a chooser of their own in place.
    using SavePathChooser = std::function<std::optional<QString>(QWidget *parent, const QString &proposedPath)>;
    static void setSavePathChooser(SavePathChooser chooser);

    explicit QVCFRLogViewController(QWidget *parent = nullptr);

    // The filter panel in the right column; set before the view loads.
    void setRightVC(QVCRFLogRightVC *rightVC);
    QVCRFLogRightVC *rightVC() const;
    QVTableView *tableView() const { return m_tableView; }
    AuditTrailModel *model() const { return m_model; }

    // Lists the entries the panel chooses.
    void refresh();
    // Asks for a file and exports the listed entries to it.
    void exportLog();
    // Exports the listed entries to `path` and tells the user how it went.
    void exportTo(const QString &path);

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;

    void resizeEvent(QResizeEvent *event) override;

private:
    // Measures the titles and the rows on screen (from nothing again when fresh: a new list)
    // and widens the columns to what they need.
    void measureColumns(bool fresh);
    // The columns at their widths at least, wider where the texts measured need more; the
    // details take what is left of the table's width.
    void applyColumnWidths();
    void reloadUsers();

    QVTableView *m_tableView = nullptr;
    AuditTrailModel *m_model = nullptr;
    QPointer<QVCRFLogRightVC> m_rightVC;
    // The widest text met in each column since the list was last made.
    QList<int> m_neededWidths;
};
