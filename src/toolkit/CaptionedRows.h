#pragma once

#include <QObject>
#include <QList>

class QGridLayout;
class QWidget;
class QWidgetItem;

// Rows of a caption and its field on a form, laid out in a grid that fits the form's width:
// side by side, the captions in a column of their own as wide as the widest of them (at
// least `captionWidth` where there is room), where every field fits beside it at its least
// width; otherwise each field under its caption. Where the form is wide enough, up to
// pairsPerLine() pairs share a line. Fields are left-aligned at their preferred
// width (their maximum width) and narrow down to their minimum width, never below. Captions
// are never squeezed below their text. The grid follows the width of the widget it lays out
// (resizes, shows and changes of the texts).
class CaptionedRows : public QObject
{
    Q_OBJECT
public:
    // Lays out `host`, which must have no layout yet; margins and spacing as given.
    CaptionedRows(QWidget *host, int captionWidth, int horizontalSpacing, int verticalSpacing);

    QGridLayout *grid() const { return m_grid; }

    // A row at the end; caption may be nullptr (the field then starts where a caption would).
    void addRow(QWidget *caption, QWidget *field);
    // A row on a line of its own, its field taking the rest of the line.
    void addWideRow(QWidget *caption, QWidget *field);
    // The next row starts a new line also where the last one left room on its line.
    void endLine();
    // Where the captions stand in their column side by side (left, and level with the middle
    // of their fields, unless set); under one another they keep to the left.
    void setCaptionAlignment(Qt::Alignment alignment);
    // Shows or hides a row, its caption with its field.
    void setRowVisible(QWidget *field, bool visible);
    // The pairs on one line where there is room for them (1 unless set), `gap` apart.
    int pairsPerLine() const { return m_pairsPerLine; }
    void setPairsPerLine(int pairs, int gap = 0);
    // The least height of the host, where its rows need less (0: none).
    void setLeastHeight(int height);
    // Whether the fields stand under their captions at the current width.
    bool stacked() const { return m_pairs == 0; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row
    {
        QWidget *caption = nullptr;
        QWidget *field = nullptr;
        QWidgetItem *captionItem = nullptr;
        QWidgetItem *fieldItem = nullptr;
        bool wide = false;
        bool endsLine = false;
    };

    // Picks the arrangement for the host's width and applies it where it changed.
    void fit();
    // pairs: how many pairs a line holds, 0 for fields under their captions.
    void place(int pairs);

    QWidget *m_host;
    QGridLayout *m_grid;
    int m_captionWidth;
    QList<Row> m_rows;
    int m_stretchRow = -1;
    int m_pairsPerLine = 1;
    int m_pairGap = 0;
    int m_leastHeight = 0;
    Qt::Alignment m_captionAlignment = Qt::AlignLeft;
    int m_pairs = 1;
    bool m_placed = false;
    bool m_fitting = false;
};
