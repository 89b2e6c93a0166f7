#pragma once

#include <QMutex>
#include <QSet>
#include <QString>

#include <memory>

// Secrets known by value, and lines with every form of each (SecretForms) replaced by "…".
// The run's one masker is LogSecrets'; one of its own serves a benchmark or a test.
//
// Masking a line costs the same however many secrets are kept: every form of every secret is
// found in one reading of the line (SecretAutomaton). Keeping a new secret builds that reader
// afresh on the keeping thread; lines masked meanwhile use the one before and never wait for
// the build. Nothing kept is ever forgotten. Any thread.
class SecretMasker
{
public:
    SecretMasker();
    ~SecretMasker();
    SecretMasker(const SecretMasker &) = delete;
    SecretMasker &operator=(const SecretMasker &) = delete;

    // `value` is masked from the moment this returns; an empty value is ignored, and a value
    // already kept costs a look-up.
    void keep(const QString &value);
    // The text with every secret kept so far replaced by "…". Secrets that overlap are one
    // "…"; two side by side stay two.
    QString masked(const QString &text) const;
    qsizetype count() const;

private:
    struct Reader;

    // One build at a time; held by keeping threads only, never while a line is masked.
    mutable QMutex m_keeping;
    QSet<QString> m_secrets;
    // Held only to take or replace the reader: masking threads share it for an instant.
    mutable QMutex m_current;
    std::shared_ptr<const Reader> m_reader;
};
