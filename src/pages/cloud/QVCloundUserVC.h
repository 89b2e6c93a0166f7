#pragma once

#include "frame/services/WebPages.h"
#include "toolkit/QVBaseWindowController.h"

#include <QDateTime>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QVCustomButton;

// A page of the cloud platform (user centre, advert detail) shown inside the program, in a
// window of its own. Where the web engine cannot start, or the page cannot be loaded, the
// window says why and offers the browser instead of standing empty; where the page tried to
// leave HTTPS, it says so and offers nothing. Addresses shown or logged carry no query (the
// platform's pages carry the session token there). The visit is timed from the window being built (it is
// built when first shown) to its being hidden; cTimer hears of visits of more than 5 s.
class QVCloundUserVC : public QVBaseWindowController
{
    Q_OBJECT
public:
    static constexpr double kLongVisitSeconds = 5.0;
    static constexpr int kOpenWebWidth = 100;
    static constexpr int kOpenWebHeight = 27;
    static constexpr int kOpenWebRightInset = 30;
    static constexpr int kOpenWebBottomInset = 80;

    explicit QVCloundUserVC(QWidget *parent = nullptr);

    // Set before the window is shown.
    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url) { m_url = url; }
    // Take the window title from the page's own title.
    bool noTitle() const { return m_noTitle; }
    void setNoTitle(bool noTitle) { m_noTitle = noTitle; }
    // Lay the "浏览器打开" button over the page.
    bool showOpenWeb() const { return m_showOpenWeb; }
    void setShowOpenWeb(bool show) { m_showOpenWeb = show; }
    // Gets the visit's length in seconds when it exceeds kLongVisitSeconds.
    void setCTimer(std::function<void(double seconds)> callback) { m_cTimer = std::move(callback); }
    // The clock the visit is timed with (tests set their own).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Nothing where the engine could not start (see unavailableLabel()).
    WebPageView *webV() const { return m_webV; }
    QVCustomButton *openWebButton() const { return m_openWebButton; }
    // The notice shown in place of the page (engine missing or stopped, load failed, HTTPS
    // left); nothing while the page shows.
    QLabel *unavailableLabel() const { return m_unavailableLabel; }
    std::optional<QDateTime> startT() const { return m_startT; }
    std::optional<QDateTime> endT() const { return m_endT; }

    // Shows the window application-modal without waiting for it; it deletes itself when
    // closed.
    void present();

protected:
    void windowDidLoad() override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showUnavailable(const QString &reason);
    void showNotice(const QString &text, bool offerBrowser);
    static QString shownAddress(const QUrl &url);
    void placeOpenWebButton();
    void openInBrowser();

    QUrl m_url;
    bool m_noTitle = false;
    bool m_showOpenWeb = false;
    std::function<void(double)> m_cTimer;
    std::function<QDateTime()> m_clock;
    QPointer<WebPageView> m_webV;
    QVCustomButton *m_openWebButton = nullptr;
    QLabel *m_unavailableLabel = nullptr;
    std::optional<QDateTime> m_startT;
    std::optional<QDateTime> m_endT;
};
