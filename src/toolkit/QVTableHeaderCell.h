#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// A column header's look: the theme's header background ("EAEBEE") over the whole frame,
// the title 30 points in, centred like PZHeightCenterTextFieldCell; a title too wide for
// the column takes two lines (TitleText::twoLines). Headers are neither
// editable nor selectable.
class QVTableHeaderCell
{
public:
    explicit QVTableHeaderCell(QString title = {});

    QString title;
    double leftPading = 30;

    bool isEditable() const { return false; }
    bool isSelectable() const { return false; }

    QRectF adjustedFrameToVerticallyCenterText(const QRectF &frame, const QFont &font) const;
    // Covers the frame with the background, then draws the title.
    void drawWithFrame(QPainter &painter, const QRectF &frame, const QFont &font) const;
};
