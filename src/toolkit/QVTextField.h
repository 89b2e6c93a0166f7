#pragma once

#include "toolkit/OwnEnabledWatch.h"

#include <QColor>
#include <QLineEdit>

#include <functional>

// The form text field: rounded (cornerRadius 5), a 1-point "C0C7D2" border, background
// "#FCFDFD" while enabled and "#F2F3F4" while disabled, text 10 points in from the sides.
// The look is set again whenever the field's own enabled flag changes, which also puts the
// radius back to 5. Every change the user makes to the text is reported to editCallback
// with the whole current text.
class QVTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit QVTextField(QWidget *parent = nullptr);

    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    QColor backgroundColor() const { return m_backgroundColor; }
    QColor borderColor() const { return m_borderColor; }
    double leftPading() const { return m_leftPading; }

    std::function<void(const QString &)> editCallback() const { return m_editCallback; }
    void setEditCallback(std::function<void(const QString &)> callback) { m_editCallback = std::move(callback); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setup();

    double m_cornerRadius = 5;
    double m_leftPading = 10;
    QColor m_backgroundColor;
    QColor m_borderColor;
    std::function<void(const QString &)> m_editCallback;
    OwnEnabledWatch m_enabledWatch;
};
