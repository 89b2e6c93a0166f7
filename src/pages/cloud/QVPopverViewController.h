#pragma once

#include <QFrame>

class QCheckBox;
class QPushButton;

// The logged-in cloud user's pop-up below the toolbar's account button: user centre and
// data home page (in the browser), the transfer list, remember password, password change,
// logout. It closes
// when the user clicks elsewhere.
class QVPopverViewController : public QFrame
{
    Q_OBJECT
public:
    // The tags of the menu items.
    static constexpr int kUserCenter = 1000;
    static constexpr int kSavePassword = 2000;
    static constexpr int kLogout = 3000;
    static constexpr int kTransferList = 5000;
    static constexpr int kDataHome = 6000;
    static constexpr int kModifyPassword = 7000;

    explicit QVPopverViewController(QWidget *parent = nullptr);

    QCheckBox *savePassBtn() const { return m_savePassBtn; }
    QPushButton *itemWithTag(int tag) const;

    // Shows the pop-up with its top edge below `anchor`, right-aligned to it.
    void showBelow(QWidget *anchor);
    // The action of the item with that tag.
    void itemClick(int tag);

private:
    QPushButton *addItem(const QString &title, int tag);
    void confirmLogout();

    QCheckBox *m_savePassBtn = nullptr;
    QList<QPushButton *> m_items;
};
