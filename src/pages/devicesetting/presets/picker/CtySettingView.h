#pragma once

#include <QWidget>

#include <utility>

class QLabel;
class QVTextField;

// One labelled row of the preset picker: a title, two value fields and the labels after each
// (hours "时" and minutes "分", or the lower limit, "至", the upper limit and the unit).
class CtySettingView : public QWidget
{
    Q_OBJECT
public:
    explicit CtySettingView(QWidget *parent = nullptr);

    // Writes the title, the two fields and the two labels, in this order.
    void settingAll(const QString &title, const QString &firstTx, const QString &secTx, const QString &midTx,
                    const QString &lastTx);
    // The two fields as whole numbers: a decimal text loses its fraction toward zero, and a
    // text that is no number counts as 0.
    std::pair<qint64, qint64> gettingAll() const;

    QLabel *titleLabels() const { return m_titleLabels; }
    QVTextField *firstTF() const { return m_firstTF; }
    QVTextField *secondTF() const { return m_secondTF; }
    QLabel *midLabels() const { return m_midLabels; }
    QLabel *lastLabels() const { return m_lastLabels; }

private:
    QLabel *m_titleLabels = nullptr;
    QVTextField *m_firstTF = nullptr;
    QVTextField *m_secondTF = nullptr;
    QLabel *m_midLabels = nullptr;
    QLabel *m_lastLabels = nullptr;
};
