/*
 * Tests the picker's smaller widgets and value types one by one: sidebar rows, the sheet for
 * adding an item, the parameter row, the title cell and the sidebar theme. Rows are built from a
 * new item and turned into a sidebar configuration, where the tint is applied. The sheet keeps its
 * input in a view model and hands it to a completion on create, or hands over nothing on cancel.
 * Colours are read back from pixels and palettes, one of them under a dark application palette.
 */
#include "pages/devicesetting/presets/picker/AddItemController.h"
#include "pages/devicesetting/presets/picker/CtySettingView.h"
#include "pages/devicesetting/presets/picker/MutedSidebarTheme.h"
#include "pages/devicesetting/presets/picker/SavedSearch.h"
#include "pages/devicesetting/presets/picker/TitleItem.h"
#include "toolkit/QVTextField.h"
#include "support/SuiteMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QColor kBlue = QColor::fromRgbF(33 / 255.0, 151 / 255.0, 216 / 255.0, 1.0);

// An opaque 4x4 square at pixels 2 to 5 in a transparent 8x8 image. Tests read (3, 3) as inside
// the shape and (0, 0) as outside it.
QImage opaqueSquare(const QColor &colour)
{
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            image.setPixelColor(x, y, colour);
    return image;
}

// A sheet on a host window, with its completion's answer kept.
struct SheetRig
{
    QWidget host;
    // Two levels of optional tell three cases apart: the outer one is empty until the completion
    // runs, and the inner one is empty after a cancel.
    std::optional<std::optional<NewItem>> answer;
    AddItemController *sheet = nullptr;

    explicit SheetRig(const std::optional<NewItem> &initial = std::nullopt)
    {
        host.show();
        // The completion captures this rig, so the rig must not be copied or moved while the sheet
        // can still answer.
        sheet = AddItemController::showSheet(&host, initial, [this](const std::optional<NewItem> &item) { answer = item; });
    }
};

} // namespace

class TestPresetPickerWidgets : public QObject
{
    Q_OBJECT
private slots:
    void rowFromNewItem();
    void rowConfigurationTintsTemplatesOnly();
    void sheetCreateAndCancel();
    void sheetTintSwitchAndForeignNotice();
    void sheetBrowseKeepsModelOnBadFile();
    void parameterRowFields();
    void titleCellLook();
    void mutedThemeColours();
    void mutedThemeLabelReadableInDarkPalette();
};

void TestPresetPickerWidgets::rowFromNewItem()
{
    const SavedSearch plain = SavedSearch::fromNewItem(NewItem{u"Own"_s, std::nullopt, std::nullopt});
    QCOMPARE(plain.description(), u"Own"_s);
    QVERIFY(!plain.image.isNull());
    QVERIFY(plain.image.isTemplate());
    // A row the user added points to no catalogue entry, which -1 stands for.
    QCOMPARE(plain.catalogueIndex, -1);
    // The way back is not an exact reverse: the item came without an image, but the row's default
    // picture is now part of it.
    const NewItem back = plain.newItem();
    QVERIFY(back.image.has_value());
    QCOMPARE(back.image->pixels(), plain.image.pixels());

    // An icon the application does not have still gives the row a picture.
    QVERIFY(!SavedSearch::iconImage(u"no_such_icon"_s).isNull());
    QVERIFY(SavedSearch::iconImage(u"no_such_icon"_s).isTemplate());

    const PresetImage own(opaqueSquare(Qt::red));
    const SavedSearch withImage = SavedSearch::fromNewItem(NewItem{u"Pic"_s, own, QColor(Qt::green)});
    QCOMPARE(withImage.image.pixels(), own.pixels());
    QCOMPARE(withImage.tintColor, std::optional<QColor>(QColor(Qt::green)));
}

void TestPresetPickerWidgets::rowConfigurationTintsTemplatesOnly()
{
    SavedSearch row{u"Row"_s, PresetImage(opaqueSquare(Qt::red)), kBlue, 0};
    SidebarItemConfiguration config = row.configuration();
    // The row has a tint, yet the square stays red because its picture is not a template.
    QCOMPARE(config.image.pixelColor(3, 3), QColor(Qt::red));
    QCOMPARE(config.title, u"Row"_s);
    QVERIFY(config.animated);
    QVERIFY(!config.callback);
    QCOMPARE(config.shadow, SavedSearch::sharedShadow());
    QCOMPARE(config.shadow->offset, QPointF(0, -1));

    row.image = templated(PresetImage(opaqueSquare(Qt::red)));
    config = row.configuration();
    // Both sides are reduced to 8-bit RGB, since the blue was built from fractions and the pixel
    // was read from an image.
    QCOMPARE(config.image.pixelColor(3, 3).rgb(), kBlue.rgb());
    QCOMPARE(config.image.pixelColor(0, 0).alpha(), 0);
    // The configuration gets a tinted copy; the row keeps its template, so another tint can be
    // applied later.
    QVERIFY(row.image.isTemplate());

    // A template without a tint is passed on in its own colours.
    row.tintColor.reset();
    QCOMPARE(row.configuration().image.pixelColor(3, 3), QColor(Qt::red));
}

void TestPresetPickerWidgets::sheetCreateAndCancel()
{
    {
        SheetRig rig;
        QCOMPARE(rig.sheet->titleTextField()->text(), QString());
        QVERIFY(rig.sheet->iconImageView()->pixmap().isNull());
        rig.sheet->create();
        QVERIFY(rig.answer.has_value());
        // Creating from an untouched sheet still answers with an item, the empty one, and so
        // differs from a cancel.
        QCOMPARE(*rig.answer, std::optional<NewItem>(NewItem::empty()));
    }
    {
        SheetRig rig(NewItem{u"Start"_s, std::nullopt, std::nullopt});
        QCOMPARE(rig.sheet->titleTextField()->text(), u"Start"_s);
        rig.sheet->titleTextField()->setText(u"Edited"_s);
        // Setting the text from code does not reach the view model here, so the change notice is
        // sent by hand.
        rig.sheet->controlTextDidChange(rig.sheet->titleTextField());
        rig.sheet->cancel();
        QVERIFY(rig.answer.has_value());
        QVERIFY(!rig.answer->has_value());
        // Cancelling withholds the item but does not undo the edit, and the sheet still exists
        // right after it.
        QCOMPARE(rig.sheet->viewModel()->title, u"Edited"_s);
    }
}

void TestPresetPickerWidgets::sheetTintSwitchAndForeignNotice()
{
    SheetRig rig;
    rig.sheet->enableTintCheckBox()->setChecked(true);
    rig.sheet->colorChanged(Qt::red);
    QCOMPARE(rig.sheet->viewModel()->tintColor, std::optional<QColor>(QColor(Qt::red)));
    // Switching the tint off clears it in the model, while the disabled colour well still
    // remembers red.
    rig.sheet->enableTintCheckBox()->setChecked(false);
    QVERIFY(!rig.sheet->viewModel()->tintColor.has_value());
    QCOMPARE(rig.sheet->tintWellColor(), QColor(Qt::red));
    QVERIFY(!rig.sheet->tintWellEnabled());

    QLineEdit other;
    other.setText(u"elsewhere"_s);
    rig.sheet->titleTextField()->setText(u"typed"_s);
    // The sheet must check which field a notice comes from. This one is from another field, so the
    // title stays empty although the sheet's own field already holds new text.
    rig.sheet->controlTextDidChange(&other);
    QCOMPARE(rig.sheet->viewModel()->title, QString());

    rig.sheet->create();
    // Checks both levels, that the completion ran and that it got an item, before the next line
    // dereferences them.
    QVERIFY(rig.answer && *rig.answer);
    QVERIFY(!(*rig.answer)->tintColor.has_value());
}

void TestPresetPickerWidgets::sheetBrowseKeepsModelOnBadFile()
{
    QTemporaryDir dir;
    // The name ends in .png but the content is plain text, so the file has to be rejected by its
    // content.
    const QString bad = dir.filePath(u"not-an-image.png"_s);
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("no picture here");
    file.close();
    const QString good = dir.filePath(u"icon.png"_s);
    QVERIFY(opaqueSquare(Qt::red).save(good));

    SheetRig rig;
    QString next = bad;
    // The chooser reads next by reference, so each browse gets the path set just before it.
    rig.sheet->setImageFileChooser([&next](QWidget *) { return next; });
    rig.sheet->browseImage();
    QVERIFY(!rig.sheet->viewModel()->image.has_value());
    // An empty path is what the chooser gives when no file was picked; the model must stay as it
    // is.
    next.clear();
    rig.sheet->browseImage();
    QVERIFY(!rig.sheet->viewModel()->image.has_value());
    next = good;
    rig.sheet->browseImage();
    QVERIFY(rig.sheet->viewModel()->image.has_value());
    // A picture from a file keeps its own colours, so a tint will not recolour it.
    QVERIFY(!rig.sheet->viewModel()->image->isTemplate());
    QVERIFY(!rig.sheet->iconImageView()->pixmap().isNull());
}

void TestPresetPickerWidgets::parameterRowFields()
{
    CtySettingView row;
    // The order is title, first field, second field, middle label, last label.
    row.settingAll(u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s);
    QCOMPARE(row.titleLabels()->text(), u"A"_s);
    QCOMPARE(row.firstTF()->text(), u"B"_s);
    QCOMPARE(row.secondTF()->text(), u"C"_s);
    QCOMPARE(row.midLabels()->text(), u"D"_s);
    QCOMPARE(row.lastLabels()->text(), u"E"_s);

    row.firstTF()->setText(u"12.9"_s);
    row.secondTF()->setText(u"-3.7"_s);
    // Fractions are cut toward zero, so -3.7 gives -3. Text that is no number, like abc below,
    // reads as 0 without any error.
    QCOMPARE(row.gettingAll(), (std::pair<qint64, qint64>{12, -3}));
    row.firstTF()->setText(u"+7"_s);
    row.secondTF()->setText(u"abc"_s);
    QCOMPARE(row.gettingAll(), (std::pair<qint64, qint64>{7, 0}));
}

void TestPresetPickerWidgets::titleCellLook()
{
    TitleItem cell;
    cell.setSelected(true);
    // Selecting twice must have the same result as once: the font is set to 14 points and not
    // enlarged again.
    cell.setSelected(true);
    QCOMPARE(cell.titleLabel()->palette().color(QPalette::WindowText), kBlue);
    QCOMPARE(cell.titleLabel()->font().pointSizeF(), 14.0);
    cell.setSelected(false);
    QCOMPARE(cell.titleLabel()->palette().color(QPalette::WindowText), QColor(Qt::black));
    QCOMPARE(cell.titleLabel()->font().pointSizeF(), 13.0);
    QVERIFY(TitleItem::widthForTitle(u"药品"_s) > 15);

    TitleItem bare;
    // The cell has to notice that its label is gone. It still records the selection and must not
    // touch the deleted label.
    delete bare.titleLabel();
    bare.setSelected(true);
    QVERIFY(bare.isSelected());
}

void TestPresetPickerWidgets::mutedThemeColours()
{
    const MutedSidebarTheme theme;
    QCOMPARE(theme.sidebarBackground().rgb(), QColor(202, 209, 209).rgb());
    const SidebarItemStyle style = theme.itemStyle();
    QCOMPARE(style.background.forState(SidebarItemState::Normal), theme.sidebarBackground());
    QCOMPARE(style.background.forState(SidebarItemState::Selected).rgb(), QColor(230, 238, 238).rgb());
    QCOMPARE(style.background.forState(SidebarItemState::Highlighted).rgb(), QColor(174, 174, 174).rgb());
    QVERIFY(!style.topBorder && !style.leftBorder);
    QVERIFY(style.bottomBorder && style.rightBorder);
    // The bottom border looks the same in all three states, while the right border below changes
    // with the selection.
    for (SidebarItemState state : {SidebarItemState::Normal, SidebarItemState::Selected, SidebarItemState::Highlighted})
        QCOMPARE(style.bottomBorder->forState(state), MutedSidebarTheme::recessedColor());
    QCOMPARE(style.rightBorder->forState(SidebarItemState::Selected), MutedSidebarTheme::selectedColor());
    QCOMPARE(style.rightBorder->forState(SidebarItemState::Normal), MutedSidebarTheme::recessedColor());
    // The font is optional, so it is checked before it is dereferenced.
    QVERIFY(style.font);
    QCOMPARE(style.font->pointSizeF(), 11.0);
    QCOMPARE(style.labelColor.forState(SidebarItemState::Selected), style.labelColor.forState(SidebarItemState::Normal));
}

void TestPresetPickerWidgets::mutedThemeLabelReadableInDarkPalette()
{
    // The palette belongs to the whole application, so it is saved here and put back before the
    // checks. A failing check leaves the function at once and would otherwise pass the dark
    // palette on to later tests.
    const QPalette saved = QApplication::palette();
    QPalette dark = saved;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    QApplication::setPalette(dark);
    // Theme and cell are both created after the palette changes, so they see the dark colours.
    const QColor label = MutedSidebarTheme().itemStyle().labelColor.forState(SidebarItemState::Normal);
    TitleItem cell;
    cell.setSelected(false);
    const QColor resting = cell.titleLabel()->palette().color(QPalette::WindowText);
    QApplication::setPalette(saved);
    // The theme's background is a fixed light grey, so its label has to stay dark even when the
    // palette's text is white. The resting title cell follows the palette instead.
    QVERIFY(label.lightnessF() < 0.5);
    QCOMPARE(resting, QColor(Qt::white));
}

// The test class is defined in this source file, so its moc output has to be included here after
// the class.
CORVANE_TEST_MAIN(TestPresetPickerWidgets)
#include "tst_presetpickerwidgets.moc"
