/*
 * Paints a rounded face behind a line edit that hides what is typed. Everything but the face is
 * set once, at construction. The face colours are fixed in the paint code, so unlike QVTextField
 * it looks the same when disabled.
 */
#include "toolkit/QVVerticalSecureTextField.h"

#include "toolkit/ColorConvert.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZColorManager.h"

#include <QPainter>
#include <QPainterPath>

QVVerticalSecureTextField::QVVerticalSecureTextField(QWidget *parent)
    : QLineEdit(parent)
{
    customizedTextField();
}

void QVVerticalSecureTextField::customizedTextField()
{
    setEchoMode(QLineEdit::Password);
    setReadOnly(false);
    clear();
    setFrame(false);
    setFont(OMBFontManeger::sharedInstance().fontPingfangRegular12());
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, PZColorManager::sharedManager().mainTextColor());
    setPalette(p);
    // The margins below are worked out from this value: 10 - 2 gives 8, and the line edit's own 2
    // bring the text back to 10.
    m_cell.leftPading = 10;
    // The line edit keeps 2 pixels of its own on either side.
    setTextMargins(int(m_cell.leftPading) - 2, 0, int(m_cell.leftPading) - 2, 0);
}

void QVVerticalSecureTextField::paintEvent(QPaintEvent *event)
{
    {
        // This painter must be gone before the base class paints the text, hence the inner block.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath face;
        face.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        painter.fillPath(face, colorWithStringForMac(QStringLiteral("FCFDFD"), 1.0));
        painter.setPen(QPen(colorWithStringForMac(QStringLiteral("C0C7D2"), 1.0), 1));
        painter.drawPath(face);
    }
    QLineEdit::paintEvent(event);
}
