#pragma once

#include "foundation/store/StoreEntities.h"
#include "toolkit/QVDialogWindowController.h"

#include <functional>
#include <optional>

class QVTextField;

// Adds a sign meaning, or edits the text of one (`label` set). The text is trimmed and
// checked (SignMeanings::textProblem); a refused text leaves the dialog open as typed. A
// stored meaning closes the dialog, runs successCallback and tells the user.
class QVSignLabelWndController : public QVDialogWindowController
{
    Q_OBJECT
public:
    explicit QVSignLabelWndController(QWidget *parent = nullptr);

    const std::optional<SignLabel> &label() const { return m_label; }
    void setLabel(std::optional<SignLabel> label) { m_label = std::move(label); }
    void setSuccessCallback(std::function<void()> callback) { m_successCallback = std::move(callback); }
    QVTextField *signLabel() const { return m_signLabel; }

    void save();

protected:
    void windowDidLoad() override;

private:
    void finish(const QString &message);

    std::optional<SignLabel> m_label;
    std::function<void()> m_successCallback;
    QVTextField *m_signLabel = nullptr;
};
