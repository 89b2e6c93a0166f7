#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// One line of the status panel: "caption: value", the value in red when it calls for
// attention, everything up to and including the colon in the theme's text colour. A value
// too long for the column is cut short with an ellipsis; the whole line is the tool tip.
class StatusRowView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 21;
    static constexpr double kLeftPadding = 1.0;

    explicit StatusRowView(QWidget *parent = nullptr);

    void setTexts(const QString &caption, const QString &value, bool red);

    QString caption() const { return m_caption; }
    QString value() const { return m_value; }
    // "caption: value", as shown.
    QString text() const;
    bool isRed() const { return m_red; }
    QColor valueColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
    QString m_value;
    bool m_red = false;
};
