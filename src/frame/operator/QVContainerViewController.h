#pragma once

#include "toolkit/QVBaseViewController.h"

// A column of a page: a card in the theme's container colour with corners of radius 8.
// The left and right columns are plain holders for what the page puts in them.
class QVContainerViewController : public QVBaseViewController
{
    Q_OBJECT
public:
    static constexpr double kCornerRadius = 8;

    explicit QVContainerViewController(QWidget *parent = nullptr);

    // The card's colour; containerBackgroundColor of the theme once the view has loaded.
    QColor backgroundColor() const { return m_backgroundColor; }
    // What the card paints opaque, in its own coordinates: all of it but the squares of its
    // rounded corners; nothing while its colour lets the page show through.
    QRegion opaqueRegion() const;

protected:
    void viewDidLoad() override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_backgroundColor{Qt::transparent};
};
