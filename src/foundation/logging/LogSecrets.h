#pragma once

#include <QString>
#include <QtGlobal>

// The secrets the run has held (the cloud tokens and session ids, the cloud passwords and their
// digests, the compliance users' password digests), known by value so that no log line carries
// them, wherever they stand and however they are written (SecretForms). A secret stays known
// until the program exits: a logout, a second login or a refreshed session ends its use, not
// its worth (a page's storage, a settings file left behind or a server's echo may still print
// it). None is ever forgotten, so that none can show again while it is still good. Masking a
// line costs the same however many secrets the run has held (SecretMasker). Any thread.
namespace LogSecrets {

// `value` is masked from the moment this returns until the program exits; an empty value is
// ignored, and a value already kept costs a look-up.
void keep(const QString &value);

// The text with every secret kept so far, in every form SecretForms knows, replaced by "…".
QString masked(const QString &text);

// Installs the one message handler of the program: every message, of every category and
// level, is masked and then handed to the handler installed before (answered, so that a test
// can put it back).
QtMessageHandler installMaskingHandler();

} // namespace LogSecrets
