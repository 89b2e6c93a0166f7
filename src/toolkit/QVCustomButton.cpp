/*
 * Draws a gradient button by hand and filters its clicks. setCustomState writes a style into the
 * members, and paintEvent reads it back through getters that supply a default for whatever is
 * unset. Qt's clicked signal enters clickAction, which drops it in the inactive state and
 * otherwise calls the owner's callback. changeEvent moves the state along with the button's own
 * enabled flag. A wrapping title is split by the same helper for painting and for heightForWidth,
 * so the height given to the layout matches the lines drawn.
 */
#include "toolkit/QVCustomButton.h"

#include "toolkit/ColorConvert.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/TitleText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

QColor hex(const char *digits)
{
    return colorWithStringForMac(QString::fromLatin1(digits), 1.0);
}

} // namespace

QVCustomButton::QVCustomButton(QWidget *parent)
    : QPushButton(parent)
{
    setup();
}

QVCustomButton::QVCustomButton(const QString &title, QWidget *parent)
    : QPushButton(title, parent)
{
    setup();
}

void QVCustomButton::setup()
{
    setFlat(true);
    // Inside a dialog a push button is auto-default, and Enter could press it; together with the
    // focus policy this leaves the keyboard to the window.
    setAutoDefault(false);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QPushButton::clicked, this, &QVCustomButton::clickAction);
}

QGradientStops QVCustomButton::gradient(const QColor &from, const QColor &to)
{
    return {{0.0, from}, {1.0, to}};
}

QGradientStops QVCustomButton::backgroundGradient() const
{
    return m_backgroundGradient ? *m_backgroundGradient : gradient(hex("EFF0F2"), hex("DBDDE3"));
}

QColor QVCustomButton::boardColor() const
{
    // An invalid colour means that none was set.
    return m_boardColor.isValid() ? m_boardColor : hex("C6C7CE");
}

QColor QVCustomButton::titleColor() const
{
    return m_titleColor.isValid() ? m_titleColor : PZColorManager::sharedManager().mainTextColor();
}

QFont QVCustomButton::titleFont() const
{
    return m_titleFont ? *m_titleFont : OMBFontManeger::sharedInstance().fontPingfangMedium12();
}

void QVCustomButton::setTitleFont(const QFont &font)
{
    m_titleFont = font;
    titleFontChanged();
}

QStringList QVCustomButton::titleLines() const
{
    const QString title = TitleText::displayTitle(text());
    // The 10 points are the free space at both sides of the title; heightForWidth takes off the
    // same amount, and the two must stay equal.
    return m_titleWraps ? TitleText::twoLines(title, titleFont(), width() - 10) : QStringList{title};
}

void QVCustomButton::setTitleWraps(bool wraps)
{
    m_titleWraps = wraps;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wraps);
    // A push button's height is fixed at its size hint, and a layout holds it there whatever
    // its height for the width says: a wrapping button may grow to its second line.
    policy.setVerticalPolicy(wraps ? QSizePolicy::Minimum : QSizePolicy::Fixed);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

bool QVCustomButton::hasHeightForWidth() const
{
    return m_titleWraps || QPushButton::hasHeightForWidth();
}

int QVCustomButton::heightForWidth(int width) const
{
    if (!m_titleWraps)
        return QPushButton::heightForWidth(width);
    const QString title = TitleText::displayTitle(text());
    // Measured for the width the layout offers, which need not be the present one.
    const qsizetype lines = TitleText::twoLines(title, titleFont(), width - 10).size();
    // One line keeps the button's own height; a second adds a line and a margin.
    const int twoLineHeight = int(std::ceil(QFontMetricsF(titleFont()).height() * double(lines))) + 12;
    // With a line height of 17, two lines need 34 + 12 = 46, so a button with a minimum height of
    // 38 grows to 46.
    return lines < 2 ? minimumHeight() : std::max(minimumHeight(), twoLineHeight);
}

// States 0 and 1 overwrite the gradient, colours and font, so an owner's own values have to be set
// after the state.
void QVCustomButton::setCustomState(quint64 state)
{
    m_customState = state;
    switch (state) {
    case kSecondary:
        m_alphaValue = 1.0;
        m_backgroundGradient = gradient(hex("EFF0F2"), hex("DBDDE3"));
        m_titleColor = PZColorManager::sharedManager().mainTextColor();
        m_titleFont = OMBFontManeger::sharedInstance().fontPingfangMedium12();
        m_boardColor = hex("C6C7CE");
        break;
    case kPrimary:
        m_alphaValue = 1.0;
        m_backgroundGradient = gradient(hex("7DA5E9"), hex("5B82E6"));
        m_titleColor = hex("FFFFFF");
        m_titleFont = OMBFontManeger::sharedInstance().fontPingfangMedium14();
        m_boardColor = hex("4372E3");
        break;
    case kInactive:
        // Only the opacity changes: the colours and font of the style before it stay and show
        // through at half strength.
        m_alphaValue = 0.5;
        break;
    default:
        break;
    }
    titleFontChanged();
}

void QVCustomButton::titleFontChanged()
{
    // The lines of a wrapping title, and so its height, follow the face: the layout asks again.
    if (m_titleWraps)
        updateGeometry();
    update();
}

void QVCustomButton::clickAction()
{
    // The state can be set on a button that is still enabled, and Qt goes on sending its clicks.
    if (m_customState == kInactive)
        return;
    if (m_clickCallback)
        m_clickCallback();
}

void QVCustomButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    // Enabling again applies the whole secondary style, so colours or a font set by the owner are
    // replaced as well.
    if (m_enabledWatch.flipped(*this, *event))
        setCustomState(m_enabledWatch.ownEnabled() ? kSecondary : kInactive);
}

void QVCustomButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // Only the face is drawn: outside its rounded corners the button is see-through.
    painter.setOpacity(m_alphaValue);

    // On a button 100 wide the face spans 1 to 99 and the border path below 1.5 to 98.5, so its
    // pen covers the whole pixels from 1 to 2 at the left.
    const QRectF inner = bounds.adjusted(1, 1, -1, -1);
    QPainterPath face;
    face.addRoundedRect(inner, 8, 8);
    QLinearGradient fill(inner.topLeft(), inner.bottomLeft());
    fill.setStops(backgroundGradient());
    painter.fillPath(face, fill);
    // The 1-point border runs along the inside of the face's edge, on whole pixels.
    QPainterPath border;
    border.addRoundedRect(inner.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
    painter.setPen(QPen(boardColor(), 1));
    painter.drawPath(border);

    const QFont font = titleFont();
    const QStringList lines = titleLines();
    if (lines.size() < 2) {
        // value(0) gives an empty title for an empty list, where indexing would be out of range.
        const QString title = lines.value(0);
        const QRectF titleRect = TitleText::centredTitleRect(bounds, TitleText::measure(title, font), 2);
        TitleText::draw(painter, titleRect, title, font, titleColor());
        return;
    }
    const double lineHeight = QFontMetricsF(font).height();
    // Centres the block of lines: at height 54 and line height 17 the first line starts at (54 -
    // 34) / 2 = 10 and the second at 27.
    const double top = (bounds.height() - lineHeight * double(lines.size())) / 2;
    for (qsizetype line = 0; line < lines.size(); ++line) {
        QRectF titleRect = TitleText::centredTitleRect(bounds, TitleText::measure(lines[line], font), 0);
        // Keeps the horizontal centring of this line and replaces only its vertical place.
        titleRect.moveTop(top + lineHeight * double(line));
        TitleText::draw(painter, titleRect, lines[line], font, titleColor());
    }
}
