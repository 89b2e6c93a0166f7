#pragma once

#include "foundation/store/StoreEntities.h"
#include "toolkit/QVDialogWindowController.h"

#include <QList>

class QLabel;
class QStringListModel;
class QVTableView;

// The signing of one stored data set by an authorised signer, who picks one of the
// meanings assigned to them. Closing it by any means ends the signer's authorisation
// (unless the signer is the user logged in). The authorisation is checked again when the
// signature is made: the dialog may have waited through an idle re-login by somebody else.
class QVSignListSelectWndController : public QVDialogWindowController
{
    Q_OBJECT
public:
    // `readingDigest`: the reading as the signer sees it (ReadingFingerprint::signedDigest),
    // which must be the stored reading's.
    QVSignListSelectWndController(const SystemUser &user, const QString &logid, const QByteArray &readingDigest,
                                  QWidget *parent = nullptr);

    // Runs the dialog modally; once it has closed after signing, says so and tells the
    // signature lists. Answers whether the data set was signed.
    static bool showWithUser(const SystemUser &user, const QString &logid, const QByteArray &readingDigest);

    QVTableView *signTableView() const { return m_signTableView; }
    QLabel *userNameLabel() const { return m_userNameLabel; }
    const QList<SignLabel> &labelList() const { return m_labelList; }
    bool hasSigned() const { return m_signed; }

    void signData();
    void cancelSign();
    void windowModelClose() override;

protected:
    void windowDidLoad() override;

private:
    void loadMeanings();

    SystemUser m_user;
    QString m_logid;
    QByteArray m_readingDigest;
    QString m_sessionUser; // logged in when the signer was authorised
    QList<SignLabel> m_labelList;
    QVTableView *m_signTableView = nullptr;
    QStringListModel *m_model = nullptr;
    QLabel *m_userNameLabel = nullptr;
    bool m_signed = false;
    bool m_closed = false;
};
