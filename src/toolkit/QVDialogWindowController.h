#pragma once

#include "toolkit/QVBaseWindowController.h"

#include <functional>

class PZTextField;
class PZView;
class QPushButton;
class QVCustomButton;

// The frame of the program's modal dialogs: a borderless window whose content is a white
// panel with 12-point corners, a 54-point title line with a close button, two thin
// separator lines, and at the bottom right at most two buttons (grey cancel 68 x 38, blue
// confirm 100 x 38, 31 points in from the right, the confirm button 20 points left of the
// cancel button when both show). A subclass places its own controls in bodyView(), the
// area between the two lines, and sets its size with resize().
//
// Button rules (autoCloseWithDefineButton is true from the moment the window is built):
//  - confirm: runs defineClickCallback, then closes unless autoCloseWithDefineButton is
//    false; without a callback it simply closes;
//  - cancel (cancel button, close button, Escape, the window manager's close): without
//    cancelClickCallback it closes; with one it closes first when autoCloseWithDefineButton
//    is true, then runs the callback.
// A dialog that validates its input turns autoCloseWithDefineButton off after the window is
// built and calls windowModelClose() once the input is accepted.
//
// The dialog takes the keyboard focus when shown; Return confirms when the confirm button
// shows and is not inactive, Escape cancels.
//
// Subclasses set, in their constructor after the base has been constructed (or in their
// windowDidLoad after calling the base): setDialogTitle, setCancelTitle, setDefineTitle,
// then the callbacks. A title setter builds the window first when it is not built yet.
class QVDialogWindowController : public QVBaseWindowController
{
    Q_OBJECT
public:
    // Levels: 0 a normal window; kStatusWindowLevel keeps the window above the others.
    static constexpr int kStatusWindowLevel = 25;

    explicit QVDialogWindowController(QWidget *parent = nullptr);

    PZTextField *titleTF();
    QPushButton *closeButton();
    PZView *topLine();
    PZView *bottonLine();
    QVCustomButton *cancelButton();
    QVCustomButton *defineButton();
    // The white rounded panel that holds everything.
    PZView *contentView();
    // The area between the separator lines, for the subclass's own controls.
    QWidget *bodyView();

    // Shows the translated text in the title field (the text itself is not kept).
    void setDialogTitle(const QString &title);
    // Set the translated title and show the button; an empty text changes nothing.
    void setCancelTitle(const QString &title);
    void setDefineTitle(const QString &title);
    QString cancelTitle() const { return m_cancelTitle; }
    QString defineTitle() const { return m_defineTitle; }

    void setCancelClickCallback(std::function<void()> callback) { m_cancelClickCallback = std::move(callback); }
    void setDefineClickCallback(std::function<void()> callback) { m_defineClickCallback = std::move(callback); }
    bool autoCloseWithDefineButton() const { return m_autoCloseWithDefineButton; }
    void setAutoCloseWithDefineButton(bool autoClose) { m_autoCloseWithDefineButton = autoClose; }

    int windowLevel() const { return m_windowLevel; }
    // Takes effect when the window is next shown.
    void setWindowLevel(int level);

    // Centres the window and runs it application-modal; returns when it has closed.
    virtual int showDialogWindow();

    // The cancel rule: the close button and the cancel button.
    void closeWindowClick();
    // The confirm rule: the confirm button.
    void defineButtonClick();

protected:
    void windowDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void layoutFrame();

    PZView *m_contentView = nullptr;
    QWidget *m_bodyView = nullptr;
    PZTextField *m_titleTF = nullptr;
    QPushButton *m_closeButton = nullptr;
    PZView *m_topLine = nullptr;
    PZView *m_bottonLine = nullptr;
    QVCustomButton *m_cancelButton = nullptr;
    QVCustomButton *m_defineButton = nullptr;
    QString m_cancelTitle;
    QString m_defineTitle;
    std::function<void()> m_cancelClickCallback;
    std::function<void()> m_defineClickCallback;
    bool m_autoCloseWithDefineButton = false;
    int m_windowLevel = 0;
};
