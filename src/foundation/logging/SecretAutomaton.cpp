#include "foundation/logging/SecretAutomaton.h"

#include <algorithm>
#include <deque>

SecretAutomaton::SecretAutomaton(bool foldCase)
    : m_foldCase(foldCase)
    , m_states(1)
    , m_building(1)
{
}

uchar SecretAutomaton::symbolOf(uchar byte) const
{
    if (byte == '+')
        return ' ';
    if (m_foldCase && byte >= 'A' && byte <= 'Z')
        return uchar(byte - 'A' + 'a');
    return byte;
}

void SecretAutomaton::add(const QByteArray &bytes, Kind kind)
{
    if (bytes.isEmpty())
        return;
    int state = kStart;
    for (const char byte : bytes) {
        const uchar symbol = symbolOf(uchar(byte));
        std::vector<Edge> &edges = m_building[size_t(state)];
        const auto it = std::find_if(edges.begin(), edges.end(), [symbol](const Edge &edge) { return edge.symbol == symbol; });
        if (it != edges.end()) {
            state = it->target;
            continue;
        }
        const int next = int(m_states.size());
        m_states.emplace_back();
        m_building.emplace_back();
        m_building[size_t(state)].push_back({symbol, next});
        state = next;
    }
    int &longest = kind == Kind::Plain ? m_states[size_t(state)].longest.plain : m_states[size_t(state)].longest.base64;
    longest = std::max<int>(longest, int(bytes.size()));
}

void SecretAutomaton::build()
{
    // The edges laid out together, each state's sorted by symbol.
    m_edges.clear();
    for (size_t s = 0; s < m_states.size(); ++s) {
        std::vector<Edge> &edges = m_building[s];
        std::sort(edges.begin(), edges.end(), [](const Edge &a, const Edge &b) { return a.symbol < b.symbol; });
        m_states[s].firstEdge = int(m_edges.size());
        m_states[s].edgeCount = int(edges.size());
        m_edges.insert(m_edges.end(), edges.begin(), edges.end());
    }
    m_building.clear();
    m_building.shrink_to_fit();
    m_startNext.fill(kStart);
    for (int e = 0; e < m_states[0].edgeCount; ++e)
        m_startNext[m_edges[size_t(e)].symbol] = m_edges[size_t(e)].target;

    // Breadth first, so that a state's fallback is linked before the state's children.
    std::deque<int> queue;
    for (int e = 0; e < m_states[0].edgeCount; ++e) {
        const int target = m_edges[size_t(e)].target;
        m_states[size_t(target)].fallback = kStart;
        queue.push_back(target);
    }
    while (!queue.empty()) {
        const int state = queue.front();
        queue.pop_front();
        const State &from = m_states[size_t(state)];
        for (int e = from.firstEdge; e < from.firstEdge + from.edgeCount; ++e) {
            const Edge edge = m_edges[size_t(e)];
            int fallback = m_states[size_t(state)].fallback;
            int next = child(fallback, edge.symbol);
            while (next < 0) {
                fallback = m_states[size_t(fallback)].fallback;
                next = child(fallback, edge.symbol);
            }
            State &target = m_states[size_t(edge.target)];
            target.fallback = next;
            // A string that ends at the fallback ends here too.
            const Longest inherited = m_states[size_t(next)].longest;
            target.longest.plain = std::max(target.longest.plain, inherited.plain);
            target.longest.base64 = std::max(target.longest.base64, inherited.base64);
            queue.push_back(edge.target);
        }
    }
}

// The state reached from `state` by `symbol` along an edge of its own; the start state has one
// for every symbol. -1 when there is none.
int SecretAutomaton::child(int state, uchar symbol) const
{
    if (state == kStart)
        return m_startNext[symbol];
    const State &from = m_states[size_t(state)];
    const Edge *first = m_edges.data() + from.firstEdge;
    const Edge *last = first + from.edgeCount;
    // Most states have one edge; the few with many are near the start.
    if (from.edgeCount <= 8) {
        for (const Edge *edge = first; edge != last; ++edge) {
            if (edge->symbol == symbol)
                return edge->target;
        }
        return -1;
    }
    const Edge *found = std::lower_bound(first, last, symbol, [](const Edge &edge, uchar s) { return edge.symbol < s; });
    return found != last && found->symbol == symbol ? found->target : -1;
}

int SecretAutomaton::step(int state, uchar byte) const
{
    const uchar symbol = symbolOf(byte);
    int next = child(state, symbol);
    while (next < 0) {
        state = m_states[size_t(state)].fallback;
        next = child(state, symbol);
    }
    return next;
}
