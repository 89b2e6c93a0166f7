#pragma once

#include "toolkit/QVDialogWindowController.h"

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;

// The question "云服务" after a reading: upload the data set about to be saved ("是", 1) or
// not ("否" or the close button, 0). Its check box stops the question for later readings
// ("showUploadAlert" of the settings), at once, whichever answer follows.
class QVUploadPDFWndController : public QVDialogWindowController
{
    Q_OBJECT
public:
    explicit QVUploadPDFWndController(std::function<void(int)> callback, QWidget *parent = nullptr);

    // Runs the prompt modally; the answer is given exactly once before this returns.
    static void showWithDefineCallback(std::function<void(int)> callback);

    QCheckBox *checkBox() const { return m_checkBox; }
    QLabel *iconView() const { return m_iconView; }
    void uploadAlert(bool ticked);

protected:
    void windowDidLoad() override;

private:
    void answer(int value);

    std::function<void(int)> m_tempCallback;
    QLabel *m_iconView = nullptr;
    QLabel *m_question = nullptr;
    QCheckBox *m_checkBox = nullptr;
    std::optional<int> m_answer;
};
