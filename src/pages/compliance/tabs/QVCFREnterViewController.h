#pragma once

#include "toolkit/QVBaseViewController.h"

class QCheckBox;
class QTextEdit;
class QVCustomButton;

// Tab 0: what the compliance mode means, in the interface language.
class QVCFREnterViewController : public QVBaseViewController
{
    Q_OBJECT
public:
    explicit QVCFREnterViewController(QWidget *parent = nullptr);
    QTextEdit *textView() const { return m_textView; }

    // The text shown for an interface language, chosen as the strings tables are: resource
    // "fda-zh" for simplified Chinese (`chinese`), "fda-es" for both Spanish types and
    // "fda-pt" (Brazil's) for both Portuguese types (LocalizedStringManager::type()), else
    // "fda-en"; empty when the resource is missing.
    static QString enableText(bool chinese, qint32 languageType);

protected:
    void viewDidLoad() override;

private:
    QTextEdit *m_textView = nullptr;
};

// The right panel of tab 0: the switch, on only after the relaunch, and the button that
// goes on to the user's own information once the mode is on.
//
// Turning the switch on asks once ("cannot be undone"); on confirm the mode is switched on,
// the sign meanings and the audit entry are stored, and after the notice the program
// relaunches. A refusal or a failure leaves the switch off.
class QVEnterRightVC : public QVBaseViewController
{
    Q_OBJECT
public:
    explicit QVEnterRightVC(QWidget *parent = nullptr);

    QCheckBox *fdaEnableSwitch() const { return m_fdaEnableSwitch; }
    QVCustomButton *configFDAButton() const { return m_configFDAButton; }

    void enableFDA();

protected:
    void viewDidLoad() override;

private:
    QCheckBox *m_fdaEnableSwitch = nullptr;
    QVCustomButton *m_configFDAButton = nullptr;
};
