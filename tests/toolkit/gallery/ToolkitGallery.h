#pragma once

#include <QWidget>

// Every control of the widget kit in each of its states, and the dialogs, laid out in one
// window for looking at and for screenshots.
class ToolkitGallery : public QWidget
{
    Q_OBJECT
public:
    explicit ToolkitGallery(QWidget *parent = nullptr);

    // Puts hover and overlay states in place; call once the window is shown.
    void settle();
};
