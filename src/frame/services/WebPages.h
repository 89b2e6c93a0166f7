#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

// A web page shown inside the program (the cloud platform's account pages). The engine
// behind it is the shell's business; pages only load an address and listen.
class WebPageView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual void load(const QUrl &url) = 0;

signals:
    // The title the page gives itself.
    void titleChanged(const QString &title);
    // A load ended; error is empty when it succeeded, else the engine's reason. A load the
    // engine gave up for another (stopped, replaced by a newer navigation) does not end here.
    void loadFinished(bool ok, const QString &error);
    // A page shown over HTTPS tried to go to an address that is not (a redirect, a link, a
    // script) and was kept from it: nothing was sent there. `address` is where it wanted to
    // go, without its query, which may carry the session's token.
    void insecureNavigationRefused(const QString &address);
    // The engine's page process went away (crashed, killed, failed to start): the view
    // stays empty from now on.
    void engineStopped(const QString &reason);
};

class WebPages
{
public:
    virtual ~WebPages() = default;
    // Why pages cannot be shown inside the program on this machine (untranslated, for the
    // user and the log); nothing when they can.
    virtual std::optional<QString> unavailableReason() const = 0;
    // A new, empty view owned by parent; only called when unavailableReason() is nothing.
    virtual WebPageView *makeView(QWidget *parent) = 0;
};
