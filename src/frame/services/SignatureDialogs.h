#pragma once

#include "foundation/store/StoreEntities.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QVBaseViewController;
class QWidget;

// The electronic-signature windows the device page opens: the authorisation in which the
// signer logs in again, the dialog that signs a stored data set, and the signatures tab.
class SignatureDialogs
{
public:
    // (signer, success, tries exceeded). A failed authorisation that used up the tries
    // reports success false and exceeded true; a cancelled one reports nothing.
    using GrantCallback = std::function<void(const SystemUser &signer, bool success, bool triesExceeded)>;

    virtual ~SignatureDialogs() = default;

    // Runs the authorisation modally.
    virtual void showGrant(GrantCallback callback) = 0;
    // Runs the signing of the stored data set `logid` by `user` modally; `readingDigest` is
    // the reading as the page shows it (ReadingFingerprint::signedDigest).
    virtual void showSignSelect(const SystemUser &user, const QString &logid, const QByteArray &readingDigest) = 0;
    // A new signatures tab for the device page, owned by `parent`; it is handed the data set
    // shown through setDevice and setDeviceList.
    virtual QVBaseViewController *makeSignList(QWidget *parent) = 0;
};
