/*
 * Sets the window's starting size and a title containing the application version, which must be
 * set beforehand.
 */
#include "app/MainWindow.h"

#include <QCoreApplication>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("CorvaneLog V%1").arg(QCoreApplication::applicationVersion()));
    resize(1280, 800);
}
