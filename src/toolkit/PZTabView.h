#pragma once

#include "toolkit/PZButton.h"
#include "toolkit/PZView.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QStringList>

#include <optional>

class PZTabView;
class QPropertyAnimation;

// Told about clicks on the strip's buttons. Both are called also for the tab already
// selected.
class PZTabViewDelegate
{
public:
    virtual ~PZTabViewDelegate() = default;
    virtual void tabViewDidClickButtonAtIndex(PZTabView *tabView, quint64 index, PZButton *button) = 0;
    virtual void tabViewDidHoverAtIndex(PZTabView *tabView, quint64 index, PZButton *button) = 0;
};

// A row of flat tab buttons made from titles, one of them selected, with a 2-point underline
// that slides under the selected button. It owns no content: its owner switches what is
// shown when told of a click. y grows downwards from the strip's top edge.
//
// The styling properties are read when the buttons are built; changing them later does not
// restyle existing buttons. Each button carries the view tag 1000 + its index.
class PZTabView : public PZView
{
    Q_OBJECT
public:
    static constexpr int kButtonTagBase = 1000;
    static constexpr double kButtonHeight = 25;
    static constexpr double kUnderlineHeight = 2;
    static constexpr int kUnderlineAnimationMs = 250;

    explicit PZTabView(QWidget *parent = nullptr);
    ~PZTabView() override;

    // Removes the old buttons and, for button type 0, builds one per title (translated), the
    // first one selected. Answers the total width of buttons that fit their titles (0 when
    // they share the width equally); any other button type builds nothing.
    double setButtonWithTitleArray(const QStringList &titles, quint64 buttonType);
    // Selects the button at index: with shouldPerformDelegate exactly like a click, otherwise
    // silently (nothing happens when it is already selected). An index beyond the buttons is
    // ignored.
    void selectAtIndex(quint64 index, bool shouldPerformDelegate);
    // Gives the existing buttons new titles (untranslated); a button whose title is missing
    // or empty is hidden. Buttons are neither added nor removed.
    void updateButtonWithTitleArray(const QStringList &titles);

    void buttonClicked(PZButton *button);
    void buttonHover(PZButton *button);

    const QList<PZButton *> &buttons() const { return m_buttons; }
    PZButton *selectedButton() const { return m_selectedButton; }
    PZView *underLineView();
    // Where the underline is going (its frame once an animated move has ended).
    QRect underLineTargetFrame() const { return m_underLineTarget; }

    PZTabViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(PZTabViewDelegate *delegate) { m_delegate = delegate; }

    double buttonSpacing() const { return m_buttonSpacing; }
    void setButtonSpacing(double spacing) { m_buttonSpacing = spacing; }
    double buttonTopSpacing() const { return m_buttonTopSpacing; }
    void setButtonTopSpacing(double spacing) { m_buttonTopSpacing = spacing; }
    quint64 actionType() const { return m_actionType; }
    void setActionType(quint64 type) { m_actionType = type; }
    QFont buttonTitleFont() const { return m_buttonTitleFont; }
    void setButtonTitleFont(const QFont &font) { m_buttonTitleFont = font; }
    // 0: the buttons share the strip's width equally; otherwise each is as wide as its title,
    // and with 1 the strip takes the width of its buttons.
    quint64 distribution() const { return m_distribution; }
    void setDistribution(quint64 distribution) { m_distribution = distribution; }
    double buttonCornerRadius() const { return m_buttonCornerRadius; }
    void setButtonCornerRadius(double radius) { m_buttonCornerRadius = radius; }
    QColor buttonTitleNormalColor() const { return m_buttonTitleNormalColor; }
    void setButtonTitleNormalColor(const QColor &color) { m_buttonTitleNormalColor = color; }
    // Also the underline's colour, taken when the underline is made.
    QColor buttonTitleSelectedColor() const { return m_buttonTitleSelectedColor; }
    void setButtonTitleSelectedColor(const QColor &color) { m_buttonTitleSelectedColor = color; }
    QColor buttonBackgroundColor() const { return m_buttonBackgroundColor; }
    void setButtonBackgroundColor(const QColor &color) { m_buttonBackgroundColor = color; }
    QColor buttonSelectedBackgroundColor() const { return m_buttonSelectedBackgroundColor; }
    void setButtonSelectedBackgroundColor(const QColor &color) { m_buttonSelectedBackgroundColor = color; }
    std::optional<QFont> normalFont() const { return m_normalFont; }
    void setNormalFont(std::optional<QFont> font) { m_normalFont = std::move(font); }
    std::optional<QFont> selectedFont() const { return m_selectedFont; }
    void setSelectedFont(std::optional<QFont> font) { m_selectedFont = std::move(font); }
    bool changeCursorWhenHover() const { return m_changeCursorWhenHover; }
    void setChangeCursorWhenHover(bool change);
    bool hasUnderline() const { return m_hasUnderline; }
    void setHasUnderline(bool has) { m_hasUnderline = has; }
    // With a row height, buttons that fit their titles and do not all fit the strip's width
    // flow onto further rows of that height, each with its underline at the bottom of its
    // row, and heightForWidth tells a layout how high the strip then is; with 0 (the
    // default) they stay on one row, squeezed alike.
    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int height);

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    // The width a button needs for its title; the button is made 8 points wider.
    virtual double fittingWidth(const PZButton &button) const;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutEqualButtons();
    // Buttons at their fitting widths; when they do not all fit the strip, on further rows
    // (with a row height) or squeezed alike (titles cut, full title in the tool tip).
    void layoutFittingButtons();
    // The frames of the fitted buttons flowing in rows across the width; answers the rows.
    int flowButtons(double width, QList<QRectF> *frames) const;
    void updateUnderLineViewPosition(const QRect &alignFrame, bool animated);
    quint64 indexOf(const PZButton *button) const;

    QList<PZButton *> m_buttons;
    QList<double> m_fittingWidths;
    QPointer<PZButton> m_selectedButton;
    PZView *m_underLineView = nullptr;
    QPropertyAnimation *m_underLineAnimation = nullptr;
    QRect m_underLineTarget;
    PZTabViewDelegate *m_delegate = nullptr;
    double m_buttonSpacing = 0;
    double m_buttonTopSpacing = 0;
    quint64 m_actionType = 0;
    QFont m_buttonTitleFont;
    quint64 m_distribution = 1;
    double m_buttonCornerRadius = 0;
    QColor m_buttonTitleNormalColor{Qt::white};
    QColor m_buttonTitleSelectedColor{Qt::black};
    QColor m_buttonBackgroundColor{Qt::black};
    QColor m_buttonSelectedBackgroundColor{Qt::white};
    std::optional<QFont> m_normalFont;
    std::optional<QFont> m_selectedFont;
    bool m_changeCursorWhenHover = false;
    bool m_hasUnderline = false;
    int m_rowHeight = 0;
};
