#pragma once

#include "pages/devicesetting/presets/picker/SavedSearch.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The sheet in which the user edits a sidebar row: a title, an icon image from disk and an
// optional tint colour. It keeps the last edited item after it closes.
class AddItemController : public QDialog
{
    Q_OBJECT
public:
    enum class Action { Create, Cancel };
    static int modalResponse(Action action) { return action == Action::Create ? QDialog::Accepted : QDialog::Rejected; }
    static std::optional<Action> actionFromResponse(int response);

    using Completion = std::function<void(const std::optional<NewItem> &)>;
    // Picks an image file; an empty path when the user cancels.
    using ImageFileChooser = std::function<QString(QWidget *parent)>;

    explicit AddItemController(QWidget *parent = nullptr);

    // Returns at once; `completion` runs once when the sheet ends, with the edited item after
    // "创建" and nothing after "取消". The sheet lives until then.
    static AddItemController *showSheet(QWidget *host, const std::optional<NewItem> &initialValues,
                                        Completion completion);

    const std::optional<NewItem> &viewModel() const { return m_viewModel; }
    void setViewModel(const std::optional<NewItem> &model);
    void setImageFileChooser(ImageFileChooser chooser) { m_imageFileChooser = std::move(chooser); }

    QLineEdit *titleTextField() const { return m_titleTextField; }
    QLabel *iconImageView() const { return m_iconImageView; }
    QCheckBox *enableTintCheckBox() const { return m_enableTintCheckBox; }
    QColor tintWellColor() const { return m_tintWellColor; }
    bool tintWellEnabled() const;

    void browseImage();
    void controlTextDidChange(QObject *sender);
    void toggleTint();
    // The colour well took a new colour.
    void colorChanged(const QColor &color);
    void create();
    void cancel();

private:
    void displayTitle();
    void displayImage();
    void displayTintColor();
    void refresh();
    void closeSheet(Action action);

    QLineEdit *m_titleTextField = nullptr;
    QLabel *m_iconImageView = nullptr;
    QCheckBox *m_enableTintCheckBox = nullptr;
    QPushButton *m_tintColorWell = nullptr;
    QColor m_tintWellColor{Qt::blue};
    std::optional<NewItem> m_viewModel;
    ImageFileChooser m_imageFileChooser;
    Completion m_completion;
};
