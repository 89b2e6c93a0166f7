#pragma once

#include <QIcon>
#include <QString>

// The name under which the install puts the program's icon into the icon theme (hicolor).
inline const QString kApplicationIconName = QStringLiteral("com.corvane.CorvaneLog");

// The program's icon: the installed theme icon, so the desktop's own sizes and the
// scalable one are used; the copy compiled into the program when no theme has it (a build
// run from its folder, an install into a prefix the desktop does not search).
QIcon applicationIcon();
