#pragma once

#include "toolkit/QVCustomButton.h"
#include "toolkit/TitleText.h"

#include <algorithm>
#include <cmath>

// The action buttons under the device page's graph and tables: 38 high and 100 wide, or
// wider where the title needs it (longer translations), so the title shows whole.
inline QVCustomButton *devicePageButton(const QString &title, quint64 state, QWidget *parent)
{
    constexpr int kWidth = 100;
    constexpr int kHeight = 38;
    // The title is centred with 5 points kept free on either side; a little more keeps it
    // off the rounded corners.
    constexpr int kTitleMargin = 14;
    auto *button = new QVCustomButton(title, parent);
    button->setCustomState(state);
    const double titleWidth = TitleText::measure(TitleText::displayTitle(title), button->titleFont()).width();
    button->setFixedSize(std::max(kWidth, int(std::ceil(titleWidth)) + 2 * kTitleMargin), kHeight);
    return button;
}
