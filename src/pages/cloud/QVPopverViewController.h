#pragma once

#include <QDateTime>
#include <QFrame>

#include <functional>

class QCheckBox;
class QPushButton;
class QVADVC;
class QVCloundUserVC;

// The logged-in cloud user's pop-up below the toolbar's account button: user centre (in the
// program's web page window), data home page (in the browser), the transfer list, remember
// password, password change, logout; at its foot the platform's advert while "showAD" is
// on. It closes when the user clicks elsewhere.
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
    // The advert panel; nothing while adverts are switched off.
    QVADVC *advert() const { return m_advert; }

    // Opens the user centre in a web page window over owner's window; a visit of more
    // than 5 s refreshes the session through the older interface's login (login()). clock
    // times the visit (tests; the wall clock when empty).
    static QVCloundUserVC *goCenter(QWidget *owner, std::function<QDateTime()> clock = {});
    // The older interface's login with the remembered name and password; its failure is
    // shown over `over` for a second.
    static void login(QWidget *over);

private:
    QPushButton *addItem(const QString &title, int tag);
    void confirmLogout();

    QCheckBox *m_savePassBtn = nullptr;
    QVADVC *m_advert = nullptr;
    QList<QPushButton *> m_items;
};
