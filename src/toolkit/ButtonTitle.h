#pragma once

#include <QString>

class QAbstractButton;

// Qt takes an "&" in a button's text as the mark of a keyboard mnemonic: the "&" vanishes and
// the next letter is underlined ("Temp. & humidity" shows as "Temp. _humidity"). Texts from
// the translations are titles, not mnemonic markup, so they go in with every "&" doubled.

// The text with every "&" doubled, for a title Qt draws itself (push, radio and check
// buttons, tab labels, group box titles).
QString mnemonicFreeTitle(const QString &text);

// Sets the button's title so that it shows as written. The kit's own buttons draw their
// titles themselves, without mnemonics, and get the text unchanged.
void setButtonTitle(QAbstractButton *button, const QString &title);
