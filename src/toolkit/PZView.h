#pragma once

#include <QColor>
#include <QWidget>

// A plain panel with a background colour (white when created; an invalid colour paints
// nothing) and rounded corners. Used for dialog frames, separator lines and colour swatches.
class PZView : public QWidget
{
    Q_OBJECT
public:
    explicit PZView(QWidget *parent = nullptr);

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    bool debugModel() const { return m_debugModel; }
    void setDebugModel(bool debug) { m_debugModel = debug; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_backgroundColor{Qt::white};
    double m_cornerRadius = 0;
    bool m_debugModel = false;
};
