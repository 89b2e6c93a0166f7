#pragma once

#include "toolkit/PZHeightCenterTextFieldCell.h"

#include <QLabel>

// A one-line text display (titles of dialogs, table cells) whose text is placed by
// PZHeightCenterTextFieldCell: leftPading in from the sides, centred by the font's ascender
// and descender, ending in an ellipsis when it does not fit. The translation walk treats
// it as a label.
class PZTextField : public QLabel
{
    Q_OBJECT
public:
    explicit PZTextField(QWidget *parent = nullptr);
    explicit PZTextField(const QString &text, QWidget *parent = nullptr);

    PZHeightCenterTextFieldCell &cell() { return m_cell; }
    const PZHeightCenterTextFieldCell &cell() const { return m_cell; }

    QColor textColor() const;
    void setTextColor(const QColor &color);
    // Where the text is drawn.
    QRectF textRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PZHeightCenterTextFieldCell m_cell;
};
