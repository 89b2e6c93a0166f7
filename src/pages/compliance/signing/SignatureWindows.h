#pragma once

#include "frame/services/SignatureDialogs.h"

// The electronic-signature windows of the compliance area, as the device page reaches them.
class SignatureWindows : public SignatureDialogs
{
public:
    void showGrant(GrantCallback callback) override;
    void showSignSelect(const SystemUser &user, const QString &logid, const QByteArray &readingDigest) override;
    QVBaseViewController *makeSignList(QWidget *parent) override;
};
