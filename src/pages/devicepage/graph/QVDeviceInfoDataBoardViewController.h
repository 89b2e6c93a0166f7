#pragma once

#include "toolkit/QVBaseViewController.h"
#include "graph/GraphAxes.h"
#include "graph/GraphModel.h"
#include "graph/GraphRenderer.h"
#include "graph/GraphSceneBuilder.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class GraphHostView;
class QAbstractButton;
class QButtonGroup;
class QPushButton;
class QRadioButton;
class QTemporaryFile;
class QToolButton;
class QVCustomButton;
class QVMarkView;

// The graph tab of the device page: the curves of one logger, or of the stored recordings
// opened together, with the radios for the x axis (time or record number) and the channels,
// the zoom tool bar, the row of legend chips, the press marker, the entry to the threshold
// editor and the picture of the graph.
//
// The page hands it the logger (setDevice), the recordings to draw (setDeviceList), the
// history mode (setFromHistoryPage) and the date filter (filterData, cancelFilter). Every
// change rebuilds the graph, whichever order the page calls them in: a long recording on a
// worker (GraphSceneBuilder), so the window goes on answering, and the newest build is shown
// when it is done. The curves come from GraphModel and are drawn by GraphRenderer through
// the host view's canvas.
class QVDeviceInfoDataBoardViewController : public QVBaseViewController
{
    Q_OBJECT
public:
    explicit QVDeviceInfoDataBoardViewController(QWidget *parent = nullptr);
    ~QVDeviceInfoDataBoardViewController() override;

    void setDevice(DevicePtr device) override;
    void setDeviceList(QList<DevicePtr> devices) override;
    // The live page's logger drawn alone: the list is set with it, so the graph is built
    // once, of this logger, and never of the one shown before.
    void setLiveDevice(const DevicePtr &device);
    bool fromHistoryPage() const { return m_fromHistoryPage; }
    // History mode hides the threshold edit button.
    void setFromHistoryPage(bool fromHistory);

    // Re-applies the radio rules and the current filter ("system_setting_change" enters here,
    // so a changed date format is redrawn with the filter kept).
    void settingChange();
    void setupView();

    // Keeps the records whose time lies within [start, end], both inclusive; an absent
    // bound is open.
    void filterData(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end);
    // Shows every record again; without `force` nothing happens while no filter is set.
    void cancelFilter(bool force);
    std::optional<QDateTime> startTime() const { return m_model.startTime(); }
    std::optional<QDateTime> endTime() const { return m_model.endTime(); }

    // Builds the graph of the current state: series, axes, chips, legend, fitted. A long
    // recording is shown once its build on the worker is done (isBuilding() until then).
    void reloadPlotView();
    bool isBuilding() const { return m_builder.isBuilding(); }
    // Shows the build in flight now, waiting for it: for whoever must see the graph as last
    // asked for (the picture, the fault queries, tests).
    void finishBuilding() { m_builder.finish(); }
    void markviewReload();

    // Tool bar. A factor above 1 magnifies; the horizontal steps keep the left edge.
    void zoomOut();  // "放大": magnifies by 1.1
    void zoomIn();   // "缩小": shows more, 0.9
    void xZoomIn();  // "横轴压缩": 10 % more of the x axis
    void xZoomOut(); // "横轴拉伸": 10 % less of the x axis
    void sizeFit();
    void axisTypeChange(QAbstractButton *sender);
    void plotTypeChange(QAbstractButton *sender);
    // Opens the threshold editor; a save posts "reloadDeviceInfo" with the edited display
    // copy, which the page shows in place of the logger it had.
    void alertEdit();

    // A press in the graph at a position of the host view: the marker and label of the
    // record nearest in x (one logger only), hidden for a press beside the data.
    void pointingDeviceDown(const QPointF &position);

    bool hasFaultData(const Device &device, bool isTemp);
    static bool hasPauseFaultData(const Device &device, bool isTemp)
    {
        return GraphModel::hasPauseFaultData(device, isTemp);
    }

    // ---- the picture ---------------------------------------------------------------------
    // Fits the graph to its curves, hides the press marker (it stays hidden), and writes the
    // chips and the graph in the format the name says (JPEG for ".jpg"), atomically: a
    // failed write leaves an earlier file as it was. False with the reason when it failed.
    bool saveToFile(const QString &path, QString *error = nullptr);
    // The picture in a private file of its own (readable by the user only), for one export
    // or upload: it is removed when the returned object is destroyed. Null when it could not
    // be written (pictureError() says why).
    std::unique_ptr<QTemporaryFile> savePNG();
    QString pictureError() const { return m_pictureError; }
    // The save-picture button: asks where to save ("保存图片", JPEG), then writes there; a
    // failed write is reported over the graph.
    void savePNG(QObject *sender);
    // The picture's size: the host view plus the chips' rows (at least one) and a margin of
    // 20 above and below.
    QSize pictureSize() const;

    // Asks the user for the file of the save-picture button; tests replace it.
    using SavePathChooser = std::function<std::optional<QString>(QWidget *parent)>;
    static void setSavePathChooser(SavePathChooser chooser);

    // ---- state, for the page and tests ---------------------------------------------------
    // The model of the graph shown (its loggers may be snapshots of those handed in).
    const GraphModel &model() const;
    GraphAxisType xType() const { return m_model.axisType(); }
    const QString &tempUnits() const { return m_tempUnits; }
    const QList<GraphChip> &markMArray() const { return m_markMArray; }
    const QList<GraphSeries> &plotArr() const;
    const GraphScene &scene() const;
    const std::optional<GraphMarkerHit> &marker() const;

    GraphHostView *hostView() const { return m_hostView; }
    QWidget *markView() const { return m_markView; }
    // The legend chips in sight, in their order in the row.
    QList<QVMarkView *> chipViews() const;
    QRadioButton *snRadio() const { return m_snRadio; }
    QRadioButton *timeRadio() const { return m_timeRadio; }
    QRadioButton *tempRadio() const { return m_tempRadio; }
    QRadioButton *humiRadio() const { return m_humiRadio; }
    QRadioButton *tempAndHumiRadio() const { return m_tempAndHumiRadio; }
    QToolButton *xZoomOutButton() const { return m_xZoomOutButton; }
    QToolButton *xZoomInButton() const { return m_xZoomInButton; }
    QToolButton *zoomOutButton() const { return m_zoomOutButton; }
    QToolButton *zoomInButton() const { return m_zoomInButton; }
    QToolButton *zoomFitButton() const { return m_zoomFitButton; }
    QToolButton *editButton() const { return m_editButton; }
    QToolButton *saveImageButton() const { return m_saveImageButton; }
    // The page's export, filter and sign buttons placed in this view; the page sets their
    // states and click callbacks.
    QVCustomButton *exportButton() const { return m_exportButton; }
    QVCustomButton *filterButton() const { return m_filterButton; }
    QVCustomButton *signButton() const { return m_signButton; }
    QVCustomButton *cancelFilterButton() const { return m_cancelFilterButton; }
    // Plain companions of the three buttons, hidden until the page uses them.
    QPushButton *tempExportBtn() const { return m_tempExportBtn; }
    QPushButton *tempFilterBtn() const { return m_tempFilterBtn; }
    QPushButton *tempSignBtn() const { return m_tempSignBtn; }

protected:
    void viewDidLoad() override;

private:
    void buildView();
    QList<DevicePtr> drawnDevices() const;
    GraphChannels channelsFromRadios() const;
    void setSecondChannelTitles(bool secondIsTemperature);
    void refilter();
    void showScene(GraphScene scene, QImage curves);
    GraphScene pictureScene();

    // What the graph is asked to show: loggers, channels, axis, units and filter. Its shown
    // records are never computed here; every build works on a copy.
    GraphModel m_model;
    GraphSceneBuilder m_builder;
    QString m_tempUnits;
    QList<GraphChip> m_markMArray;
    bool m_fromHistoryPage = false;
    QString m_pictureError;

    GraphHostView *m_hostView = nullptr;
    QWidget *m_markView = nullptr;
    // Every chip widget made so far, in the row's order; those past the chips shown are
    // hidden.
    QList<QVMarkView *> m_chipViews;
    QButtonGroup *m_axisGroup = nullptr;
    QButtonGroup *m_plotGroup = nullptr;
    QRadioButton *m_snRadio = nullptr;
    QRadioButton *m_timeRadio = nullptr;
    QRadioButton *m_tempRadio = nullptr;
    QRadioButton *m_humiRadio = nullptr;
    QRadioButton *m_tempAndHumiRadio = nullptr;
    QToolButton *m_xZoomOutButton = nullptr;
    QToolButton *m_xZoomInButton = nullptr;
    QToolButton *m_zoomOutButton = nullptr;
    QToolButton *m_zoomInButton = nullptr;
    QToolButton *m_zoomFitButton = nullptr;
    QToolButton *m_editButton = nullptr;
    QToolButton *m_saveImageButton = nullptr;
    QVCustomButton *m_exportButton = nullptr;
    QVCustomButton *m_filterButton = nullptr;
    QVCustomButton *m_signButton = nullptr;
    QVCustomButton *m_cancelFilterButton = nullptr;
    QPushButton *m_tempExportBtn = nullptr;
    QPushButton *m_tempFilterBtn = nullptr;
    QPushButton *m_tempSignBtn = nullptr;
};
