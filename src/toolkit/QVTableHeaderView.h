#pragma once

#include <QHeaderView>

// A table header with a faint background ("BDBFC7" at alpha 0.2) inside a thin border
// ("979797" at alpha 0.2). Its sections are drawn as QVTableHeaderCell (title 30 points in
// over "EAEBEE"), or by the style when header cells are switched off. Pages set its height
// (41 points for the kit's tables).
class QVTableHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit QVTableHeaderView(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

    bool usesHeaderCells() const { return m_usesHeaderCells; }
    void setUsesHeaderCells(bool uses);

    // How far the header cells' titles stand in from the left (30 unless a page sets it).
    double cellLeftPading() const { return m_cellLeftPading; }
    void setCellLeftPading(double padding);

    static QColor layerBackgroundColor();
    static QColor layerBorderColor();

protected:
    void paintEvent(QPaintEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    bool m_usesHeaderCells = true;
    double m_cellLeftPading = 30;
};
