#include "pages/devicepage/graph/QVDeviceInfoDataBoardViewController.h"

#include "devices/DeviceConfig.h"
#include "devices/DeviceDict.h"
#include "devices/MyTool.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/i18n/SystemErrorText.h"
#include "graph/GraphPicture.h"
#include "pages/devicepage/PageButton.h"
#include "pages/devicepage/dialogs/QVAlertEditWndController.h"
#include "pages/devicepage/graph/GraphHostView.h"
#include "pages/devicepage/graph/GraphToolIcons.h"
#include "pages/devicepage/graph/QVMarkView.h"
#include "toolkit/ButtonTitle.h"
#include "toolkit/FileDialogs.h"
#include "toolkit/FlowLayout.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/OrvHud.h"
#include "toolkit/QVCustomButton.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>
#include <QTemporaryFile>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcGraphView, "corvane.devicepage.graph")

namespace {

// A graph that was never laid out (a picture asked for before the tab was shown) is drawn
// at the size of a typical graph tab.
constexpr QSize kFallbackHostSize(1200, 560);
constexpr int kPictureMargin = 20;

QVDeviceInfoDataBoardViewController::SavePathChooser &boardSavePathChooser()
{
    static QVDeviceInfoDataBoardViewController::SavePathChooser chooser;
    return chooser;
}

std::optional<QString> askForPicturePath(QWidget *parent)
{
    const QString path = FileDialogs::askSavePath(parent, FileDialogKind::GraphPicture,
                                                  localizedString(QStringLiteral("保存图片")),
                                                  QStringLiteral("graph.jpg"), QStringLiteral("JPEG (*.jpg)"));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

QToolButton *toolButton(GraphToolIcons::Kind kind, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(GraphToolIcons::icon(kind));
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setFixedSize(32, 32);
    return button;
}

QRadioButton *radio(const QString &title, QWidget *parent)
{
    auto *button = new QRadioButton(parent);
    setButtonTitle(button, title);
    button->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular14());
    return button;
}

} // namespace

QVDeviceInfoDataBoardViewController::QVDeviceInfoDataBoardViewController(QWidget *parent)
    : QVBaseViewController(parent)
    , m_builder([this](GraphScene scene, QImage curves) { showScene(std::move(scene), std::move(curves)); })
{
    buildView();
    NotificationCenter::sharedInstance().observe(NotificationName::SystemSettingChange, this,
                                                 [this](const Notification &) { settingChange(); });
}

QVDeviceInfoDataBoardViewController::~QVDeviceInfoDataBoardViewController() = default;

void QVDeviceInfoDataBoardViewController::setSavePathChooser(SavePathChooser chooser)
{
    boardSavePathChooser() = std::move(chooser);
}

void QVDeviceInfoDataBoardViewController::buildView()
{
    // Where even the wrapped rows leave the graph too little height (a small screen at a
    // large scale factor), the tab scrolls rather than squeezing the graph or its captions;
    // the page's buttons stay below, in sight.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 0, 20, 10);
    outer->setSpacing(6);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    scroll->setWidget(content);
    // The page's background shows through (setWidget makes the widget fill its own).
    content->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto *root = new QVBoxLayout(content);
    root->setContentsMargins(0, 10, 0, 0);
    root->setSpacing(6);

    // The radios, the zoom tools, the chips and the page's buttons flow onto further rows
    // where the column is too narrow for them (a small screen, a large scale factor, long
    // translations), so every caption keeps the width it needs.
    auto *toolBar = new FlowLayout(nullptr, 16, 6);
    toolBar->setLastItemTrailing(true);
    auto *tools = new QWidget(content);
    auto *toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->setSpacing(4);
    m_timeRadio = radio(localizedString(QStringLiteral("时间")), content);
    m_snRadio = radio(localizedString(QStringLiteral("序号")), content);
    m_tempRadio = radio(localizedString(QStringLiteral("温度")), content);
    m_humiRadio = radio(localizedString(QStringLiteral("湿度")), content);
    m_tempAndHumiRadio = radio(localizedString(QStringLiteral("温湿度")), content);
    m_axisGroup = new QButtonGroup(this);
    m_axisGroup->addButton(m_timeRadio);
    m_axisGroup->addButton(m_snRadio);
    m_plotGroup = new QButtonGroup(this);
    m_plotGroup->addButton(m_tempRadio);
    m_plotGroup->addButton(m_humiRadio);
    m_plotGroup->addButton(m_tempAndHumiRadio);
    m_timeRadio->setChecked(true);
    m_tempAndHumiRadio->setChecked(true);
    for (QRadioButton *radio : {m_timeRadio, m_snRadio, m_tempRadio, m_humiRadio, m_tempAndHumiRadio})
        toolBar->addWidget(radio);

    using Kind = GraphToolIcons::Kind;
    m_xZoomOutButton = toolButton(Kind::XStretch, localizedString(QStringLiteral("横轴拉伸")), tools);
    m_xZoomInButton = toolButton(Kind::XCompress, localizedString(QStringLiteral("横轴压缩")), tools);
    m_zoomOutButton = toolButton(Kind::ZoomIn, localizedString(QStringLiteral("放大")), tools);
    m_zoomInButton = toolButton(Kind::ZoomOut, localizedString(QStringLiteral("缩小")), tools);
    m_zoomFitButton = toolButton(Kind::Fit, localizedString(QStringLiteral("还原")), tools);
    m_editButton = toolButton(Kind::EditLimits, localizedString(QStringLiteral("阈值编辑")), tools);
    m_saveImageButton = toolButton(Kind::SavePicture, localizedString(QStringLiteral("导出曲线图")), tools);
    for (QToolButton *button : {m_xZoomOutButton, m_xZoomInButton, m_zoomOutButton, m_zoomInButton, m_zoomFitButton,
                                m_editButton, m_saveImageButton})
        toolRow->addWidget(button);
    toolBar->addWidget(tools);
    root->addLayout(toolBar);

    m_markView = new QWidget(content);
    m_markView->setMinimumHeight(QVMarkView::kHeight);
    new FlowLayout(m_markView, 0, 0);
    root->addWidget(m_markView);

    m_hostView = new GraphHostView(content);
    m_hostView->setPressHandler([this](const QPointF &position) { pointingDeviceDown(position); });
    root->addWidget(m_hostView, 1);

    auto *buttons = new FlowLayout(nullptr, 16, 8);
    buttons->setRowAlignment(Qt::AlignRight);
    m_tempFilterBtn = new QPushButton(this);
    m_tempExportBtn = new QPushButton(this);
    m_tempSignBtn = new QPushButton(this);
    for (QPushButton *companion : {m_tempFilterBtn, m_tempExportBtn, m_tempSignBtn}) {
        companion->setFlat(true);
        companion->hide();
        buttons->addWidget(companion);
    }
    m_cancelFilterButton =
        devicePageButton(localizedString(QStringLiteral("取消筛选")), QVCustomButton::kSecondary, this);
    m_cancelFilterButton->hide();
    m_filterButton = devicePageButton(localizedString(QStringLiteral("数据筛选")), QVCustomButton::kSecondary, this);
    m_exportButton = devicePageButton(localizedString(QStringLiteral("导出")), QVCustomButton::kPrimary, this);
    m_signButton = devicePageButton(localizedString(QStringLiteral("数字签名")), QVCustomButton::kSecondary, this);
    buttons->addWidget(m_cancelFilterButton);
    buttons->addWidget(m_filterButton);
    buttons->addWidget(m_exportButton);
    buttons->addWidget(m_signButton);
    outer->addLayout(buttons);

    connect(m_xZoomOutButton, &QToolButton::clicked, this, [this] { xZoomOut(); });
    connect(m_xZoomInButton, &QToolButton::clicked, this, [this] { xZoomIn(); });
    connect(m_zoomOutButton, &QToolButton::clicked, this, [this] { zoomOut(); });
    connect(m_zoomInButton, &QToolButton::clicked, this, [this] { zoomIn(); });
    connect(m_zoomFitButton, &QToolButton::clicked, this, [this] { sizeFit(); });
    connect(m_editButton, &QToolButton::clicked, this, [this] { alertEdit(); });
    connect(m_saveImageButton, &QToolButton::clicked, this, [this] { savePNG(m_saveImageButton); });
    for (QRadioButton *axis : {m_timeRadio, m_snRadio})
        connect(axis, &QRadioButton::clicked, this, [this, axis] { axisTypeChange(axis); });
    for (QRadioButton *plot : {m_tempRadio, m_humiRadio, m_tempAndHumiRadio})
        connect(plot, &QRadioButton::clicked, this, [this, plot] { plotTypeChange(plot); });
}

void QVDeviceInfoDataBoardViewController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    // The page may have handed the logger before the tab was first shown.
    if (device())
        settingChange();
}

QList<DevicePtr> QVDeviceInfoDataBoardViewController::drawnDevices() const
{
    QList<DevicePtr> list = deviceList();
    list.removeAll(nullptr);
    // The live page may hand only the logger: it is drawn alone.
    if (list.isEmpty() && device())
        list.append(device());
    return list;
}

void QVDeviceInfoDataBoardViewController::setSecondChannelTitles(bool secondIsTemperature)
{
    // The titles follow the logger shown, so a humidity logger after a dual-temperature one
    // reads "湿度" again.
    setButtonTitle(m_humiRadio, secondIsTemperature ? localizedString(QStringLiteral("温度2"))
                                                    : localizedString(QStringLiteral("湿度")));
    setButtonTitle(m_tempAndHumiRadio, secondIsTemperature ? localizedString(QStringLiteral("双温度"))
                                                           : localizedString(QStringLiteral("温湿度")));
}

void QVDeviceInfoDataBoardViewController::setDevice(DevicePtr device)
{
    QVBaseViewController::setDevice(device);
    if (!device)
        return;
    setSecondChannelTitles(GraphModel::secondChannelIsTemperature(*device));
    const qint32 code = qint32(device->config->TempUnits.value_or(0));
    m_tempUnits = code > 1 ? DeviceDict::sharedInstance()->getComTempUnits(code)
                           : DeviceDict::sharedInstance()->getTempUnits(code);
    m_model.setDevice(device); // a new logger starts unfiltered
    m_model.setTempUnits(m_tempUnits);
    m_model.setDeviceList(drawnDevices());
    settingChange();
}

void QVDeviceInfoDataBoardViewController::setDeviceList(QList<DevicePtr> devices)
{
    QVBaseViewController::setDeviceList(std::move(devices));
    m_model.setDeviceList(drawnDevices());
    // The history page hands the list after the first data set: draw the list, filter kept.
    if (device())
        settingChange();
}

void QVDeviceInfoDataBoardViewController::setLiveDevice(const DevicePtr &device)
{
    QVBaseViewController::setDeviceList(device ? QList<DevicePtr>{device} : QList<DevicePtr>{});
    setDevice(device);
}

void QVDeviceInfoDataBoardViewController::setFromHistoryPage(bool fromHistory)
{
    m_fromHistoryPage = fromHistory;
    m_editButton->setHidden(fromHistory);
}

void QVDeviceInfoDataBoardViewController::settingChange()
{
    setupView();
}

void QVDeviceInfoDataBoardViewController::setupView()
{
    m_editButton->setHidden(m_fromHistoryPage);
    m_humiRadio->show();
    m_tempAndHumiRadio->show();
    m_tempRadio->show();
    m_tempAndHumiRadio->setChecked(true);

    const QList<DevicePtr> list = drawnDevices();
    if (list.size() == 1) {
        const Device &only = *list.first();
        const Device &shown = device() ? *device() : only;
        if (only.isDoubleTemp() || !MyTool::supportHumidity(shown)) {
            m_humiRadio->hide();
            m_tempAndHumiRadio->hide();
            m_tempRadio->setChecked(true);
        }
    } else {
        // Both channels on one graph are offered for a single logger only.
        const bool anyHumidity = std::any_of(list.cbegin(), list.cend(),
                                             [](const DevicePtr &d) { return MyTool::supportHumidity(*d); });
        m_humiRadio->setVisible(anyHumidity);
        m_tempAndHumiRadio->hide();
        m_tempRadio->setChecked(true);
    }
    const std::optional<QDateTime> start = m_model.startTime();
    const std::optional<QDateTime> end = m_model.endTime();
    filterData(start, end);
}

GraphChannels QVDeviceInfoDataBoardViewController::channelsFromRadios() const
{
    if (m_tempRadio->isChecked())
        return GraphChannels::Temperature;
    if (m_humiRadio->isChecked())
        return GraphChannels::Humidity;
    return GraphChannels::Both;
}

void QVDeviceInfoDataBoardViewController::filterData(const std::optional<QDateTime> &start,
                                                     const std::optional<QDateTime> &end)
{
    const std::optional<QDateTime> from = start;
    const std::optional<QDateTime> to = end;
    m_model.setChannels(channelsFromRadios());
    m_model.setFilter(from, to);
    reloadPlotView();
}

void QVDeviceInfoDataBoardViewController::cancelFilter(bool force)
{
    const QList<DevicePtr> list = drawnDevices();
    // Both channels only where that radio is offered: a dual-temperature logger shows its
    // two temperatures through the temperature radio.
    if (force && list.size() == 1 && MyTool::supportHumidity(*list.first()) && !m_tempAndHumiRadio->isHidden())
        m_tempAndHumiRadio->setChecked(true);
    if (!force && !m_model.startTime() && !m_model.endTime())
        return;
    m_model.clearFilter();
    m_model.setChannels(channelsFromRadios());
    reloadPlotView();
}

void QVDeviceInfoDataBoardViewController::refilter()
{
    const std::optional<QDateTime> start = m_model.startTime();
    const std::optional<QDateTime> end = m_model.endTime();
    filterData(start, end);
}

void QVDeviceInfoDataBoardViewController::reloadPlotView()
{
    // A graph in sight gets its curves drawn on the worker too, at the size it has now.
    std::optional<GraphSceneBuilder::View> view;
    if (m_hostView->isVisible())
        view = GraphSceneBuilder::View{QSizeF(m_hostView->size()), m_hostView->devicePixelRatioF()};
    m_builder.build(std::make_shared<GraphModel>(m_model), view);
}

void QVDeviceInfoDataBoardViewController::showScene(GraphScene scene, QImage curves)
{
    m_markMArray = scene.chips;
    // The chips are the row of widgets above the graph; the picture draws them itself.
    scene.chips.clear();
    m_hostView->canvas().setScene(std::move(scene), std::move(curves));
    m_hostView->updateGeometry(); // a legend of several recordings asks for more height
    markviewReload();
    m_hostView->update();
}

void QVDeviceInfoDataBoardViewController::markviewReload()
{
    // The chips run from the left and wrap onto further rows: every chip stays in sight,
    // whatever the width and the language. The chip widgets of the graph before are given
    // the new series: making and showing widgets anew held the window on every hand-over.
    QLayout *row = m_markView->layout();
    const QList<GraphChip> chips = GraphRenderer::uniqueChips(m_markMArray);
    for (qsizetype i = 0; i < chips.size(); ++i) {
        const GraphChip &chip = chips.at(i);
        const int width = QVMarkView::widthForName(chip.name);
        if (i == m_chipViews.size()) {
            auto *view = new QVMarkView(QRect(0, 0, width, QVMarkView::kHeight), chip.name, chip.color, m_markView);
            row->addWidget(view);
            m_chipViews.append(view);
        } else {
            m_chipViews.at(i)->setChip(chip.name, chip.color);
        }
        m_chipViews.at(i)->setFixedSize(width, QVMarkView::kHeight);
        m_chipViews.at(i)->show();
    }
    // Chips left over wait hidden, taking no room in the row.
    for (qsizetype i = chips.size(); i < m_chipViews.size(); ++i)
        m_chipViews.at(i)->hide();
    row->activate();
}

QList<QVMarkView *> QVDeviceInfoDataBoardViewController::chipViews() const
{
    QList<QVMarkView *> shown;
    for (QVMarkView *view : m_chipViews) {
        if (!view->isHidden())
            shown.append(view);
    }
    return shown;
}

const GraphModel &QVDeviceInfoDataBoardViewController::model() const
{
    static const GraphModel nothingShown;
    const std::shared_ptr<const GraphModel> &shown = m_hostView->scene().model;
    return shown ? *shown : nothingShown;
}

bool QVDeviceInfoDataBoardViewController::hasFaultData(const Device &device, bool isTemp)
{
    finishBuilding();
    // The model shown holds the loggers in the order they were handed in, as snapshots when
    // it was built on the worker.
    const QList<DevicePtr> drawn = drawnDevices();
    const GraphModel &shown = model();
    for (qsizetype i = 0; i < drawn.size() && i < shown.deviceList().size(); ++i) {
        if (drawn.at(i).get() == &device)
            return shown.hasFaultData(*shown.deviceList().at(i), isTemp);
    }
    return shown.hasFaultData(device, isTemp);
}

const QList<GraphSeries> &QVDeviceInfoDataBoardViewController::plotArr() const
{
    return m_hostView->scene().plots;
}

const GraphScene &QVDeviceInfoDataBoardViewController::scene() const
{
    return m_hostView->scene();
}

const std::optional<GraphMarkerHit> &QVDeviceInfoDataBoardViewController::marker() const
{
    return m_hostView->scene().marker;
}

void QVDeviceInfoDataBoardViewController::zoomOut()
{
    m_hostView->canvas().editScene().space.scaleBy(1.1);
    m_hostView->update();
}

void QVDeviceInfoDataBoardViewController::zoomIn()
{
    m_hostView->canvas().editScene().space.scaleBy(0.9);
    m_hostView->update();
}

void QVDeviceInfoDataBoardViewController::xZoomIn()
{
    m_hostView->canvas().editScene().space.xZoomIn();
    m_hostView->update();
}

void QVDeviceInfoDataBoardViewController::xZoomOut()
{
    m_hostView->canvas().editScene().space.xZoomOut();
    m_hostView->update();
}

void QVDeviceInfoDataBoardViewController::sizeFit()
{
    GraphScene &scene = m_hostView->canvas().editScene();
    scene.space.fit(scene.plots);
    m_hostView->update();
}

void QVDeviceInfoDataBoardViewController::axisTypeChange(QAbstractButton *sender)
{
    if (sender == m_snRadio) {
        m_snRadio->setChecked(true);
        m_model.setAxisType(GraphAxisType::RecordNumber);
    } else {
        m_timeRadio->setChecked(true);
        m_model.setAxisType(GraphAxisType::Time);
    }
    reloadPlotView();
}

void QVDeviceInfoDataBoardViewController::plotTypeChange(QAbstractButton *sender)
{
    if (sender == m_tempRadio || sender == m_humiRadio || sender == m_tempAndHumiRadio)
        sender->setChecked(true);
    // The offset that puts the second channel beside the first depends on the choice.
    refilter();
}

void QVDeviceInfoDataBoardViewController::alertEdit()
{
    const DevicePtr shown = device();
    if (!shown)
        return;
    QVAlertEditWndController::showWithDevice(shown, [](DevicePtr edited) {
        if (!edited)
            edited = std::make_shared<Device>();
        NotificationCenter::sharedInstance().post(NotificationName::ReloadDeviceInfo, {},
                                                  {{QStringLiteral("device"), QVariant::fromValue(edited)}});
    });
}

void QVDeviceInfoDataBoardViewController::pointingDeviceDown(const QPointF &position)
{
    if (drawnDevices().size() != 1)
        return;
    const GraphScene &scene = m_hostView->scene();
    if (!scene.model)
        return;
    const double x = m_hostView->plotXAt(position.x());
    m_hostView->canvas().setMarker(markerAt(*scene.model, x, scene.space.x.location, scene.space.x.length));
    m_hostView->update();
}

QSize QVDeviceInfoDataBoardViewController::pictureSize() const
{
    QSize host = m_hostView->size();
    if (host.width() < 300 || host.height() < 200)
        host = kFallbackHostSize;
    // The chips wrap in the picture as they do on screen: it grows by the rows they take.
    const int chips = int(std::ceil(GraphRenderer::chipStripHeight(host.width(), m_markMArray)));
    return {host.width(), host.height() + std::max(chips, QVMarkView::kHeight) + 2 * kPictureMargin};
}

GraphScene QVDeviceInfoDataBoardViewController::pictureScene()
{
    // The picture shows what was asked for last, also while its build is still running.
    finishBuilding();
    sizeFit();
    // The marker of a press is no part of the picture, and stays hidden once it was taken.
    m_hostView->canvas().setMarker(std::nullopt);
    m_hostView->update();
    GraphScene picture = m_hostView->scene();
    picture.chips = m_markMArray;
    return picture;
}

bool QVDeviceInfoDataBoardViewController::saveToFile(const QString &path, QString *error)
{
    QString why;
    // The scene first: it brings in the chips that the size depends on.
    const GraphScene picture = pictureScene();
    const bool written = GraphPicture::saveToFile(picture, path, pictureSize(), &why);
    if (!written)
        qCWarning(lcGraphView) << "graph picture not written:" << why;
    if (error)
        *error = why;
    return written;
}

std::unique_ptr<QTemporaryFile> QVDeviceInfoDataBoardViewController::savePNG()
{
    m_pictureError.clear();
    // QTemporaryFile creates the file readable by the user only, under a name of its own.
    const QString pattern = QDir(QDir::tempPath()).filePath(QStringLiteral("corvane-graph-XXXXXX.jpg"));
    auto file = std::make_unique<QTemporaryFile>(pattern);
    if (!file->open()) {
        m_pictureError = QStringLiteral("%1: %2").arg(file->fileTemplate(), fileErrorText(*file));
        qCWarning(lcGraphView) << "graph picture not written:" << m_pictureError;
        return nullptr;
    }
    const GraphScene picture = pictureScene();
    const QImage image = GraphPicture::render(picture, pictureSize());
    if (!image.save(file.get(), "JPEG", 90) || !file->flush()) {
        m_pictureError =
            localizedFormat(QStringLiteral("%1$@：无法写入图片（%2$@）"), {file->fileName(), fileErrorText(*file)});
        qCWarning(lcGraphView) << "graph picture not written:" << m_pictureError;
        return nullptr;
    }
    file->close();
    return file;
}

void QVDeviceInfoDataBoardViewController::savePNG(QObject *)
{
    const SavePathChooser &chooser = boardSavePathChooser();
    const std::optional<QString> chosen = chooser ? chooser(window()) : askForPicturePath(window());
    if (!chosen)
        return;
    QString path = *chosen;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".jpg");
    QString why;
    if (!saveToFile(path, &why))
        OrvHud::showError(localizedString(QStringLiteral("图片保存失败")) + QStringLiteral("\n") + why, m_hostView,
                          3);
}
