#pragma once

#include <QMainWindow>

// The program's single window. The toolbar and the page frame hang off it.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};
