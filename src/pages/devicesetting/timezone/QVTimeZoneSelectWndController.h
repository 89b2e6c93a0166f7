#pragma once

#include "toolkit/QVDialogWindowController.h"

#include <QStringList>

#include <functional>
#include <optional>

class QListWidget;

// The dialog in which the user picks a logger's time zone from the named zones among the
// application's resources ("zh-cn.txt" for a simplified-Chinese interface, "zh-En.txt"
// otherwise: JSON arrays of {"DisplayName": "(UTC+08:00) Beijing, ..."}). The row holding
// the caller's current choice is selected when the dialog opens. "确定" closes the dialog
// and answers the chosen zone as its hour index, its minutes (quarters x 15) and its name
// cut to 17 characters; with no row chosen, or a row whose label is none of the 96 zones,
// it answers three absent values. "取消" answers nothing.
class QVTimeZoneSelectWndController : public QVDialogWindowController
{
    Q_OBJECT
public:
    using Callback = std::function<void(std::optional<int> hours, std::optional<int> minutes,
                                        std::optional<QString> description)>;

    static constexpr int kDescriptionLength = 17;

    QVTimeZoneSelectWndController(const QString &defineSelect, Callback callback, QWidget *parent = nullptr);

    // Returns at once; the dialog opens modally a moment later.
    static void showWithDefineSelect(const QString &defineSelect, Callback callback);

    // The display names of a resource file in file order; entries without a "DisplayName"
    // text are left out, and a file that is missing or not a JSON array gives none.
    static QStringList displayNamesFrom(const QString &resourcePath);

    const QStringList &timeZoneList() const { return m_timeZoneList; }
    qsizetype selectIndex() const { return m_selectIndex; }
    void setSelectIndex(qsizetype row);
    QListWidget *tableView() const { return m_tableView; }

    struct Choice
    {
        std::optional<int> hours;
        std::optional<int> minutes;
        std::optional<QString> description;
    };
    // What a display name answers: its zone and its name cut to 17 characters, or three
    // absent values for an empty entry or one whose label is none of the 96 zones.
    static Choice decodeEntry(const QString &displayName);

    // Decodes the selection and answers the caller ("确定").
    void selectTimeZone();

protected:
    void windowDidLoad() override;

private:
    void loadData();
    void preselect();

    QString m_defineSelect;
    Callback m_timeZoneSelect;
    QStringList m_timeZoneList;
    qsizetype m_selectIndex = -1;
    QListWidget *m_tableView = nullptr;
};
