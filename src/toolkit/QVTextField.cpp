/*
 * Draws a rounded, bordered face and lets QLineEdit paint its text over it on a transparent base.
 * Colours, radius and margins are set together, in the constructor and again when the watch
 * reports that the enabled flag flipped. Painting only reads what was stored then.
 */
#include "toolkit/QVTextField.h"

#include "toolkit/ColorConvert.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZColorManager.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

QVTextField::QVTextField(QWidget *parent)
    : QLineEdit(parent)
{
    setFrame(false);
    setFont(OMBFontManeger::sharedInstance().fontPingfangRegular12());
    // textEdited comes from the user's typing and not from setText, so text set by code does not
    // reach the callback.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_editCallback)
            m_editCallback(text);
    });
    setup();
}

void QVTextField::setup()
{
    m_cornerRadius = 5;
    m_borderColor = colorWithStringForMac(QStringLiteral("C0C7D2"), 1.0);
    m_backgroundColor = colorWithStringForMac(isEnabled() ? QStringLiteral("#FCFDFD") : QStringLiteral("#F2F3F4"), 1.0);
    m_leftPading = 10;
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, PZColorManager::sharedManager().mainTextColor());
    setPalette(p);
    // The line edit keeps 2 pixels of its own on either side.
    setTextMargins(int(m_leftPading) - 2, 0, int(m_leftPading) - 2, 0);
    update();
}

void QVTextField::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    update();
}

void QVTextField::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (m_enabledWatch.flipped(*this, *event))
        setup();
}

void QVTextField::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before QLineEdit opens its own, since a widget takes
        // one active painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath face;
        // Half a pixel in, the 1-wide pen stays inside the widget: at width 100 the outline runs
        // from 0.5 to 99.5.
        face.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_cornerRadius, m_cornerRadius);
        painter.fillPath(face, m_backgroundColor);
        painter.setPen(QPen(m_borderColor, 1));
        painter.drawPath(face);
    }
    QLineEdit::paintEvent(event);
}
