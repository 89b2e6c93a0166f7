#include "foundation/logging/SecretAutomaton.h"

#include <algorithm>
#include <deque>

SecretAutomaton::SecretAutomaton()
    : m_states(1)
    , m_building(1)
{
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
    // The edges laid out together, each state's sorted by symbol; a single one in its state.
    m_edges.clear();
    std::vector<std::vector<Edge>> edgesOf = std::move(m_building);
    m_building = {};
    for (size_t s = 0; s < m_states.size(); ++s) {
        std::vector<Edge> &edges = edgesOf[s];
        std::sort(edges.begin(), edges.end(), [](const Edge &a, const Edge &b) { return a.symbol < b.symbol; });
        State &state = m_states[s];
        state.edgeCount = int(edges.size());
        if (edges.size() == 1) {
            state.symbol = edges.front().symbol;
            state.next = edges.front().target;
        } else {
            state.next = int(m_edges.size());
            m_edges.insert(m_edges.end(), edges.begin(), edges.end());
        }
    }
    m_startNext.fill(kStart);
    for (const Edge &edge : edgesOf[0])
        m_startNext[edge.symbol] = edge.target;

    // Breadth first, so that a state's fallback is linked before the state's children.
    std::deque<int> queue;
    for (const Edge &edge : edgesOf[0]) {
        m_states[size_t(edge.target)].fallback = kStart;
        queue.push_back(edge.target);
    }
    while (!queue.empty()) {
        const int state = queue.front();
        queue.pop_front();
        for (const Edge &edge : edgesOf[size_t(state)]) {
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
    // A step from a state one byte from the start: its own edge, or else the start's.
    m_dense.clear();
    for (const Edge &edge : edgesOf[0]) {
        State &state = m_states[size_t(edge.target)];
        state.denseRow = int(m_dense.size());
        m_dense.insert(m_dense.end(), m_startNext.cbegin(), m_startNext.cend());
        for (const Edge &own : edgesOf[size_t(edge.target)])
            m_dense[size_t(state.denseRow) + own.symbol] = own.target;
    }
}

// The state reached from `state` by `symbol` along an edge of its own; the start state has one
// for every symbol. -1 when there is none.
int SecretAutomaton::child(int state, uchar symbol) const
{
    if (state == kStart)
        return m_startNext[symbol];
    const State &from = m_states[size_t(state)];
    if (from.edgeCount == 1)
        return from.symbol == symbol ? from.next : -1;
    const Edge *first = m_edges.data() + from.next;
    const Edge *last = first + from.edgeCount;
    // The states with many edges are few, and near the start.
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
    for (;;) {
        if (state == kStart)
            return m_startNext[symbol];
        const State &from = m_states[size_t(state)];
        if (from.denseRow >= 0)
            return m_dense[size_t(from.denseRow) + symbol];
        const int next = child(state, symbol);
        if (next >= 0)
            return next;
        state = from.fallback;
    }
}
