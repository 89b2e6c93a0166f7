#pragma once

#include "toolkit/QVCustomButton.h"

// The 100 x 38 action buttons under the device page's graph and tables.
inline QVCustomButton *devicePageButton(const QString &title, quint64 state, QWidget *parent)
{
    auto *button = new QVCustomButton(title, parent);
    button->setCustomState(state);
    button->setFixedSize(100, 38);
    return button;
}
