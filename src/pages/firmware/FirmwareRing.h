#pragma once

#include <QWidget>

// A circular progress ring: the share of the circle drawn is the fraction (0 to 1), with
// the percentage in the middle, and a check mark once it is full.
class FirmwareRing : public QWidget
{
    Q_OBJECT
public:
    explicit FirmwareRing(QWidget *parent = nullptr);

    double fraction() const { return m_fraction; }
    void setFraction(double fraction);
    // A full ring shows the check mark only when the work it stands for succeeded.
    void setShowsCheckMark(bool shows);

    QSize sizeHint() const override { return {120, 120}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction = 0.0;
    bool m_showsCheckMark = true;
};
