#pragma once

#include "devices/Device.h"

#include <QList>
#include <QString>
#include <QWidget>

// The base of pages, panels and tabs: the widget is its own root view. It carries the
// logger a page shows (device) and the loggers it shows side by side (deviceList), and it
// translates its title and its widget tree every time it is about to appear (the page walk
// of LocalizedSubView.h: views tagged kLocalizationSkipTag stay as they are, disabled
// buttons keep their text in grey until they are enabled and the page shows again).
//
// viewDidLoad runs once, when the widget is first shown (or loadViewIfNeeded is called);
// viewWillAppear on every show that is not the window system's own (a page or tab switch,
// the window shown again). Subclasses that override either call the base first.
class QVBaseViewController : public QWidget
{
    Q_OBJECT
public:
    explicit QVBaseViewController(QWidget *parent = nullptr);

    DevicePtr device() const { return m_device; }
    // Subclasses override it and call this one first.
    virtual void setDevice(DevicePtr device) { m_device = std::move(device); }
    QList<DevicePtr> deviceList() const { return m_deviceList; }
    virtual void setDeviceList(QList<DevicePtr> devices) { m_deviceList = std::move(devices); }

    bool isDidLoad() const { return m_isDidLoad; }
    void setIsDidLoad(bool loaded) { m_isDidLoad = loaded; }

    // The controller's caption (tab labels, window titles); a null title stays null.
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

    void loadViewIfNeeded();
    // Translates the title, then the widgets inside this one.
    void localized();
    // The page walk over the widgets inside view (view itself is not examined).
    void localizedSubView(QWidget *view);

    // The information alert with one "确定" button; returns when it has closed.
    void showAlert(const QString &title, const QString &message);

protected:
    virtual void viewDidLoad();
    virtual void viewWillAppear();
    void showEvent(QShowEvent *event) override;

private:
    DevicePtr m_device;
    QList<DevicePtr> m_deviceList;
    QString m_title;
    bool m_isDidLoad = false;
    bool m_viewLoaded = false;
};
