#pragma once

#include <QString>

#include <functional>

class QWidget;

// Alert and translation helpers for widgets that are not built on QVBaseViewController
// (which brings its own): `controller` is the widget that acts as the page.
namespace ViewControllerAlert {

// The codes showConfirmAlert hands its handler.
inline constexpr int kFirstButtonReturn = 1000;  // "确定"
inline constexpr int kSecondButtonReturn = 1001; // "取消"

// The information alert with one "确定" button; returns when it has closed.
void showAlert(const QString &title, const QString &message);
// The same titled "提示".
void showAlert(const QString &message);
// A question over the controller's window ("确定", then "取消"; title as the main text,
// message below), window-modal and not blocking: the handler gets kFirstButtonReturn or
// kSecondButtonReturn when the user answers.
void showConfirmAlert(QWidget *controller, const QString &title, const QString &message,
                      std::function<void(int response)> handler);

// Fills every empty text field (QLabel, QLineEdit, editable QComboBox) inside view with the
// default text, depth first; fields that hold text, blanks included, stay as they are;
// fields, pop-ups and spin boxes are not searched inside.
void findTextField(QWidget *view, const QString &defaultValue);
void textFieldNullValue(QWidget *controller, const QString &defaultValue);

// A top-level controller's window gets the translated title (also in Chinese); then, unless
// the interface is simplified Chinese, the widgets inside the controller are translated
// (the plain walk of LocalizedSubView.h).
void localized(QWidget *controller, const QString &title);

} // namespace ViewControllerAlert
