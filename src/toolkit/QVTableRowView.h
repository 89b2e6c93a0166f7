#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The look of one table row: its own background, a hover colour while the mouse is over it
// and a selection fill, each painted 1 point short of the row's top and bottom so the
// table's background shows between rows. Selecting a row paints it in the hover colour
// wherever the mouse is; deselecting returns it to its normal colour even under the mouse,
// until the mouse leaves and enters again. QVTableView keeps one per row and feeds it the
// mouse and the selection.
class QVTableRowView
{
public:
    QVTableRowView();

    // The usual rule: "C1C3CB" at alpha 0.2 on odd rows, clear on even rows (from 0).
    static QColor standardBackgroundForRow(int row);

    bool mouseIn() const { return m_mouseIn; }
    bool isSelected() const { return m_selected; }
    void mouseEntered() { m_mouseIn = true; }
    void mouseExited() { m_mouseIn = false; }
    void setSelected(bool selected);

    QColor normalBackgroundColor;
    QColor selectedColor;
    QColor hoverColor;

    // The colour drawBackgroundInRect uses now.
    QColor backgroundColor() const;
    static QRectF narrowed(const QRectF &rect);
    void drawBackgroundInRect(QPainter &painter, const QRectF &rect) const;
    void drawSelectionInRect(QPainter &painter, const QRectF &rect) const;

private:
    bool m_mouseIn = false;
    bool m_selected = false;
};
