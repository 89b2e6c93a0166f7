#pragma once

#include <QColor>
#include <QWidget>

// A horizontal progress bar drawn as two strokes across the middle of the view: the track
// over the whole length and the bar over the done part, each barThickness wide with flat
// ends, kept half a thickness in from either side. A thickness above the view's height
// fills the view from top to bottom.
class QVGGProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit QVGGProgressBar(QWidget *parent = nullptr);

    QColor barColor() const { return m_barColor; }
    void setBarColor(const QColor &color) { m_barColor = color; }
    QColor trackColor() const { return m_trackColor; }
    void setTrackColor(const QColor &color) { m_trackColor = color; }
    double barThickness() const { return m_barThickness; }
    void setBarThickness(double thickness) { m_barThickness = thickness; }
    // Percent, held within 0 to 100; setting it asks for a redraw.
    double progressValue() const { return m_progressValue; }
    void setProgressValue(double percent);

    // Where the bar's stroke ends, in the view's coordinates.
    double barEndX() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_barColor;
    QColor m_trackColor;
    double m_barThickness = 10.0;
    double m_progressValue = 0.0;
};
