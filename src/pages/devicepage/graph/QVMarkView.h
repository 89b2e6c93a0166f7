#pragma once

#include "toolkit/PZView.h"

#include <QColor>
#include <QSizeF>
#include <QString>

class QLabel;

// One chip of the legend row above the graph: a small rounded swatch of the series colour
// and its name beside it. The chip itself is transparent; the row lays chips side by side
// at the width widthForName gives.
class QVMarkView : public PZView
{
    Q_OBJECT
public:
    static constexpr int kHeight = 32;

    QVMarkView(const QRect &frame, const QString &name, const QColor &color, QWidget *parent = nullptr);

    // Shows another series in the same chip (the row reuses its chips from graph to graph).
    void setChip(const QString &name, const QColor &color);

    PZView *colorView() const { return m_colorView; }
    QLabel *nameLabel() const { return m_nameLabel; }

    // The size of a name drawn in the chip's font.
    static QSizeF sizeForLabelWithText(const QString &text);
    // Swatch, gap, name and trailing space.
    static int widthForName(const QString &name);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    PZView *m_colorView;
    QLabel *m_nameLabel;
};
