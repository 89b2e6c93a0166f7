#pragma once

#include <QWidget>

class PZTextField;
class PZHeightCenterTextFieldCell;

// A table cell showing one text: a PZTextField filling the cell, in the theme's text colour
// and fontPingfangRegular12, 30 points in from the left and centred vertically. For tables
// of many rows QVTableView paints the same look without a widget per cell.
class QVTextFieldCell : public QWidget
{
    Q_OBJECT
public:
    explicit QVTextFieldCell(QWidget *parent = nullptr);

    PZTextField *textLabel() const { return m_textLabel; }
    PZHeightCenterTextFieldCell &heightCenterCell();

    double leftPading() const { return m_leftPading; }
    // Also moves the label's text.
    void setLeftPading(double padding);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    PZTextField *m_textLabel;
    double m_leftPading = 30;
};
