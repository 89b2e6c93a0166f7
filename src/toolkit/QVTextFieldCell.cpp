/*
 * Shows one text through a label that is stretched over the whole widget at every resize. The
 * label's own cell holds the left inset.
 */
#include "toolkit/QVTextFieldCell.h"

#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/PZTextField.h"

QVTextFieldCell::QVTextFieldCell(QWidget *parent)
    : QWidget(parent)
    , m_textLabel(new PZTextField(this))
{
    m_textLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    m_textLabel->setTextColor(PZColorManager::sharedManager().mainTextColor());
    m_textLabel->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular12());
    setLeftPading(30);
}

PZHeightCenterTextFieldCell &QVTextFieldCell::heightCenterCell()
{
    return m_textLabel->cell();
}

// The padding is held twice, here and in the label's cell, and this keeps both equal. Writing
// leftPading through heightCenterCell() instead leaves leftPading() at the old value.
void QVTextFieldCell::setLeftPading(double padding)
{
    m_leftPading = padding;
    m_textLabel->cell().leftPading = padding;
    m_textLabel->update();
}

void QVTextFieldCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_textLabel->setGeometry(rect());
}
