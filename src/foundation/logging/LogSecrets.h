#pragma once

#include <QString>
#include <QtGlobal>

// The secrets of the session (the cloud token and session id, the cloud password and its
// digest, the compliance users' password digests), known by value so that no log line carries
// them, wherever they stand and however they are written (SecretForms). Each is kept under the
// name of what holds it: keeping a new value under the same holder replaces the old one, and a
// holder forgets its value at logout. Any thread.
namespace LogSecrets {

// `value` becomes the secret `holder` holds; an empty value forgets it.
void keep(const QString &holder, const QString &value);
void forget(const QString &holder);

// The text with every secret kept now, in every form SecretForms knows, replaced by "…".
QString masked(const QString &text);

// Installs the one message handler of the program: every message, of every category and
// level, is masked and then handed to the handler installed before (answered, so that a test
// can put it back). Messages Qt raises while the secrets are being masked or changed are
// dropped.
QtMessageHandler installMaskingHandler();

} // namespace LogSecrets
