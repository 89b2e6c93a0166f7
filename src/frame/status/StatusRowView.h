#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

// One line of the status panel: "caption: value", the value in red when it calls for
// attention, everything up to and including the colon in the theme's text colour. A line
// too long for the column puts its value on a second line (the row's height follows its
// width); only a value too long for a line of its own is cut short with an ellipsis. The
// whole line is the tool tip.
class StatusRowView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 21;
    static constexpr double kLeftPadding = 1.0;
    // How far a value on its own second line stands in.
    static constexpr int kValueIndent = 12;

    explicit StatusRowView(QWidget *parent = nullptr);

    void setTexts(const QString &caption, const QString &value, bool red);

    QString caption() const { return m_caption; }
    QString value() const { return m_value; }
    // "caption: value", as shown.
    QString text() const;
    bool isRed() const { return m_red; }
    QColor valueColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Whether "caption: value" fits one line at the width.
    bool fitsOneLine(int width) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The width of "caption: value" in the row's font, measured once per text.
    int textAdvance() const;

    QString m_caption;
    QString m_value;
    bool m_red = false;
    mutable std::optional<int> m_textAdvance;
};
