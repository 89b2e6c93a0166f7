#include "foundation/logging/SecretMasker.h"

#include "foundation/logging/SecretAutomaton.h"
#include "foundation/logging/SecretForms.h"

#include <algorithm>
#include <vector>

// Every form of every secret kept, read in one pass over a line.
struct SecretMasker::Reader
{
    SecretAutomaton forms;
};

namespace {

// The characters [from, to) of a line that hold a secret.
struct MaskedSpan
{
    qsizetype from;
    qsizetype to;
};

// A base64 form takes the characters that also hold its first and last bits, and the padding.
constexpr int kBase64Edge = 3;
constexpr int kBase64Padding = 2;

void findSpans(const SecretAutomaton &automaton, const SecretForms::Units &units, std::vector<MaskedSpan> &spans)
{
    if (automaton.isEmpty())
        return;
    int state = SecretAutomaton::kStart;
    for (size_t i = 0; i < units.size(); ++i) {
        state = automaton.step(state, units[i].byte);
        const SecretAutomaton::Longest longest = automaton.longestAt(state);
        if (longest.plain > 0)
            spans.push_back({units[i + 1 - size_t(longest.plain)].from, units[i].to});
        if (longest.base64 > 0) {
            size_t first = i + 1 - size_t(longest.base64);
            size_t last = i;
            for (int k = 0; k < kBase64Edge && first > 0 && SecretForms::isBase64Character(units[first - 1].byte); ++k)
                --first;
            for (int k = 0; k < kBase64Edge && last + 1 < units.size() && SecretForms::isBase64Character(units[last + 1].byte); ++k)
                ++last;
            for (int k = 0; k < kBase64Padding && last + 1 < units.size() && units[last + 1].byte == '='; ++k)
                ++last;
            spans.push_back({units[first].from, units[last].to});
        }
    }
}

} // namespace

SecretMasker::SecretMasker() = default;
SecretMasker::~SecretMasker() = default;

void SecretMasker::keep(const QString &value)
{
    if (value.isEmpty())
        return;
    const QMutexLocker keeping(&m_keeping);
    if (m_secrets.contains(value))
        return;
    m_secrets.insert(value);
    auto reader = std::make_shared<Reader>();
    for (const QString &secret : std::as_const(m_secrets)) {
        const SecretForms::Forms forms = SecretForms::formsOf(secret);
        for (const QByteArray &bytes : forms.plain)
            reader->forms.add(bytes, SecretAutomaton::Kind::Plain);
        for (const QByteArray &bytes : forms.base64)
            reader->forms.add(bytes, SecretAutomaton::Kind::Base64);
    }
    reader->forms.build();
    std::shared_ptr<const Reader> built = std::move(reader);
    const QMutexLocker current(&m_current);
    // The reader replaced is freed with the last line that still reads with it.
    m_reader.swap(built);
}

qsizetype SecretMasker::count() const
{
    const QMutexLocker keeping(&m_keeping);
    return m_secrets.size();
}

QString SecretMasker::masked(const QString &text) const
{
    std::shared_ptr<const Reader> reader;
    {
        const QMutexLocker current(&m_current);
        reader = m_reader;
    }
    if (!reader || text.isEmpty())
        return text;
    // The line as it stands (a plain secret beside what reads as an escape), then each way of
    // decoding it (a secret in any encoded form), each reading searched on its own.
    std::vector<MaskedSpan> spans;
    SecretForms::forEachReading(text, [&](const SecretForms::Units &units) { findSpans(reader->forms, units, spans); });
    if (spans.empty())
        return text;
    std::sort(spans.begin(), spans.end(), [](const MaskedSpan &a, const MaskedSpan &b) { return a.from < b.from; });
    QString clean;
    clean.reserve(text.size());
    qsizetype written = 0;
    size_t i = 0;
    while (i < spans.size()) {
        const qsizetype from = spans[i].from;
        qsizetype to = spans[i].to;
        for (++i; i < spans.size() && spans[i].from < to; ++i)
            to = std::max(to, spans[i].to);
        clean += QStringView(text).mid(written, from - written);
        clean += u'…';
        written = to;
    }
    clean += QStringView(text).mid(written);
    return clean;
}
