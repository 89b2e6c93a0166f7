#pragma once

#include "toolkit/QVSecureTextFieldCell.h"

#include <QLineEdit>

// The password field: the look of QVTextField while enabled (rounded 5, 1-point "C0C7D2"
// border, "FCFDFD" background, text 10 points in), the typed text hidden. It starts empty.
class QVVerticalSecureTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit QVVerticalSecureTextField(QWidget *parent = nullptr);

    const QVSecureTextFieldCell &cell() const { return m_cell; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void customizedTextField();

    QVSecureTextFieldCell m_cell;
};
