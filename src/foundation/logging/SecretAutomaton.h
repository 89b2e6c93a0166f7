#pragma once

#include <QByteArray>

#include <array>
#include <vector>

// Finds many byte strings at once (an Aho–Corasick automaton): a line is read once, byte by
// byte, and each step costs the same however many strings the automaton holds. Each string is
// either plain or a base64 form (whose match the caller widens by the characters around it).
// Built once, then only read: any number of threads may step through one automaton.
class SecretAutomaton
{
public:
    enum class Kind { Plain, Base64 };

    // The longest string of each kind that ends at a state (0: none).
    struct Longest
    {
        int plain = 0;
        int base64 = 0;
    };

    // "+" and a space are one character: "+" is a space in a query.
    SecretAutomaton();

    void add(const QByteArray &bytes, Kind kind);
    // Links the states once every string is added; add() is not called after it.
    void build();

    bool isEmpty() const { return m_states.size() <= 1; }
    static constexpr int kStart = 0;
    int step(int state, uchar byte) const;
    Longest longestAt(int state) const { return m_states[size_t(state)].longest; }

private:
    struct State
    {
        int fallback = 0; // the longest proper suffix that is a state
        Longest longest;
        // Most states have one edge, kept here (`next` is its target) so that a step reads
        // one place; with more, `next` is where they start in m_edges.
        int next = 0;
        int edgeCount = 0;
        // The states one byte from the start, which a line passes through most, take a step
        // from a table of every byte (m_dense, from this row on); -1 for the others.
        int denseRow = -1;
        uchar symbol = 0;
    };
    struct Edge
    {
        uchar symbol;
        int target;
    };

    static uchar symbolOf(uchar byte) { return byte == '+' ? uchar(' ') : byte; }
    int child(int state, uchar symbol) const;

    std::vector<State> m_states;
    std::vector<Edge> m_edges;          // each state's edges together, by symbol
    std::array<int, 256> m_startNext{}; // the start state's edges, every symbol
    std::vector<int> m_dense;           // 256 steps for each state with a dense row
    // While adding: each state's edges, before build() lays them out.
    std::vector<std::vector<Edge>> m_building;
};
