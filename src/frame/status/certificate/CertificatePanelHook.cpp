/*
 * Passes the status panel's events on to the panel's own CalibrationCertificateLookup and copies
 * the lookup's state back to the panel and its button. The lookup is found among the panel's
 * children, or created there on first need, so the hook itself stores nothing per panel. Changes
 * that come later, such as a server reply, reach the panel through buttonChanged().
 */
#include "frame/status/certificate/CertificatePanelHook.h"

#include "foundation/NotificationCenter.h"
#include "frame/status/QVDeviceInfoLeftViewController.h"
#include "frame/status/certificate/CalibrationCertificateLookup.h"
#include "toolkit/QVCustomButton.h"

#include <QPointer>

namespace {

void applyTo(QVDeviceInfoLeftViewController &panel, const CalibrationCertificateLookup &lookup)
{
    QVCustomButton *button = panel.viewCalibraCerButton();
    // The flags are set before the null test, so they follow the lookup even while the panel has
    // no button.
    panel.setShowViewCalibraCerButton(lookup.showViewCalibraCerButton());
    panel.setHasClickViewCalibraCerButton(lookup.hasClickViewCalibraCerButton());
    if (!button)
        return;
    button->setCustomState(lookup.buttonEnabled() ? QVCustomButton::kSecondary : QVCustomButton::kInactive);
    // The panel may by now show a different logger from the one looked up, and a certificate for
    // one must not bring up the button for the other. The separate null test is needed because two
    // null devices would compare equal.
    button->setVisible(lookup.buttonVisible() && panel.device() && panel.device() == lookup.device());
}

} // namespace

CalibrationCertificateLookup &CertificatePanelHook::lookupOf(QVDeviceInfoLeftViewController &panel)
{
    // Direct children only, so a lookup that belongs to a panel nested inside this one is not
    // taken by mistake.
    if (auto *lookup = panel.findChild<CalibrationCertificateLookup *>(QString(), Qt::FindDirectChildrenOnly))
        return *lookup;
    auto *lookup = new CalibrationCertificateLookup(&panel, &panel);
    QPointer<QVDeviceInfoLeftViewController> guarded(&panel);
    QObject::connect(lookup, &CalibrationCertificateLookup::buttonChanged, &panel, [guarded, lookup] {
        if (guarded)
            applyTo(*guarded, *lookup);
    });
    return *lookup;
}

void CertificatePanelHook::showCalibrationButton(QVDeviceInfoLeftViewController &panel)
{
    applyTo(panel, lookupOf(panel));
}

void CertificatePanelHook::showCalibrationButtonAction(QVDeviceInfoLeftViewController &panel, const Notification &note)
{
    // A connect is followed by a read, whose end starts the lookup.
    if (!note.userInfo.value(QStringLiteral("connect")).toBool())
        lookupOf(panel).deviceDisconnected();
}

void CertificatePanelHook::deviceDataLoaded(QVDeviceInfoLeftViewController &panel)
{
    CalibrationCertificateLookup &lookup = lookupOf(panel);
    // History panels show stored data sets: only a connected logger is looked up.
    if (panel.showHistory() || !panel.device() || !panel.device()->isConnecting)
        return;
    lookup.deviceConnect(panel.device());
}

void CertificatePanelHook::buttonClicked(QVDeviceInfoLeftViewController &panel)
{
    lookupOf(panel).buttonClicked();
    // A click sets the lookup's flag without emitting buttonChanged(), so the panel is updated
    // here.
    applyTo(panel, lookupOf(panel));
}
