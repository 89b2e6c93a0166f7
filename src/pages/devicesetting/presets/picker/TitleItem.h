#pragma once

#include <QPointer>
#include <QWidget>

#include <QLabel>

// A cell of the picker's sub-category strip: the sub-category's name, blue and a point larger
// while it is the chosen one.
class TitleItem : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 28;

    explicit TitleItem(QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_titleLabel; }
    void setTitleLabel(QLabel *label) { m_titleLabel = label; }

    bool isSelected() const { return m_selected; }
    // Applies the look every time, whether or not the state changed.
    void setSelected(bool selected);

    // The cell width that fits `title` in the chosen look.
    static int widthForTitle(const QString &title);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPointer<QLabel> m_titleLabel;
    bool m_selected = false;
};
