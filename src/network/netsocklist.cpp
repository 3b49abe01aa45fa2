/*
 * Keeps handle and owner pairs in a singly linked list and searches it from the front, holding the
 * global lock for each operation.
 */
#include "network/netsocklist.h"

#include "foundation/globallock.h"

#include <algorithm>

netsocklist::~netsocklist() { clear(); }

void netsocklist::add(int socket, netsock* owner) {
    global_lock_guard guard;
    // Added at the front, so find meets the newest entry first if a handle number is listed twice.
    m_entries.push_front(entry{socket, owner});
}

netsock* netsocklist::find(int socket) const {
    global_lock_guard guard;
    auto found = std::find_if(m_entries.begin(), m_entries.end(), [socket](const entry& e) { return e.socket == socket; });
    return found == m_entries.end() ? nullptr : found->owner;
}

bool netsocklist::change_entry(const netsock* owner, int socket) {
    global_lock_guard guard;
    auto found = std::find_if(m_entries.begin(), m_entries.end(), [owner](const entry& e) { return e.owner == owner; });
    if (found == m_entries.end())
        return false;
    found->socket = socket;
    return true;
}

bool netsocklist::remove(const netsock* owner) {
    global_lock_guard guard;
    // Drops all the owner's entries, and succeeds even when there were none.
    m_entries.remove_if([owner](const entry& e) { return e.owner == owner; });
    return true;
}

void netsocklist::clear() {
    global_lock_guard guard;
    m_entries.clear();
}
