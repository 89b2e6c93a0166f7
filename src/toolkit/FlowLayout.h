#pragma once

#include <QLayout>
#include <QList>

// Lays its items side by side and starts a new row where the next one would not fit, so
// captions keep the width they need in a narrow window or at a large scale factor instead
// of being squeezed or cut. Its height follows its width (heightForWidth), which the box
// layouts above it honour. Rows start at the left edge, or end at the right edge
// (setRowAlignment(Qt::AlignRight)).
class FlowLayout : public QLayout
{
    Q_OBJECT
public:
    explicit FlowLayout(QWidget *parent = nullptr, int horizontalSpacing = 8, int verticalSpacing = 6);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // As wide as the widest item, as high as the items need at that width.
    QSize minimumSize() const override;
    // All items on one row.
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

    Qt::Alignment rowAlignment() const { return m_rowAlignment; }
    void setRowAlignment(Qt::Alignment alignment);
    // The last item keeps to the right edge of its row (a tool bar's tools after its
    // options), also when it shares the row with others.
    bool lastItemTrailing() const { return m_lastItemTrailing; }
    void setLastItemTrailing(bool trailing);
    int horizontalSpacing() const { return m_horizontalSpacing; }
    int verticalSpacing() const { return m_verticalSpacing; }
    // The number of rows the items take at the current geometry.
    int rowCount() const { return m_rows; }

private:
    // Places the items in rect (or only measures them) and answers the height used.
    int arrange(const QRect &rect, bool place, int *rows = nullptr) const;

    QList<QLayoutItem *> m_items;
    int m_horizontalSpacing;
    int m_verticalSpacing;
    Qt::Alignment m_rowAlignment = Qt::AlignLeft;
    bool m_lastItemTrailing = false;
    int m_rows = 0;
};
