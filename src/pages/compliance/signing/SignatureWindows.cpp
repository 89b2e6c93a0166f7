/*
 * Opens the grant and signature-selection windows through their controllers' static calls and
 * creates the signature list view. It keeps no state of its own: the grant callback is moved on,
 * and the new list gets the caller's widget as parent.
 */
#include "pages/compliance/signing/SignatureWindows.h"

#include "pages/compliance/signing/QVGrantWndController.h"
#include "pages/compliance/signing/QVSignListSelectWndController.h"
#include "pages/compliance/signing/QVSignListViewController.h"

void SignatureWindows::showGrant(GrantCallback callback)
{
    QVGrantWndController::showWithDefineCallback(std::move(callback));
}

void SignatureWindows::showSignSelect(const SystemUser &user, const QString &logid, const QByteArray &readingDigest)
{
    QVSignListSelectWndController::showWithUser(user, logid, readingDigest);
}

QVBaseViewController *SignatureWindows::makeSignList(QWidget *parent)
{
    return new QVSignListViewController(parent);
}
