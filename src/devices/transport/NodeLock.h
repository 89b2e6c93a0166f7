#pragma once

#include <QString>

// An exclusive advisory lock (flock) on a device node, held from take() until release() or
// the end of the object. Every copy of this program takes it before it talks to a logger,
// so two programs (two users' sessions, say) never write to one logger at once and take
// each other's replies. The lock belongs to a descriptor of its own: a second lock on the
// same node is refused in this process as in any other.
class NodeLock
{
public:
    NodeLock() = default;
    ~NodeLock();
    NodeLock(const NodeLock &) = delete;
    NodeLock &operator=(const NodeLock &) = delete;

    // 0 when the lock is held now (a lock held before is let go first); otherwise the
    // errno that says why not: EWOULDBLOCK when another holder has it, or why the node
    // could not be opened.
    int take(const QString &path);
    void release();
    bool isHeld() const { return m_fd >= 0; }

    // Whether a refused open's errno means that another program holds the node (this lock,
    // or a terminal's exclusive mode).
    static bool meansHeldElsewhere(int error);

private:
    int m_fd = -1;
};
