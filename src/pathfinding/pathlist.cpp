/*
 * Appends cells at the tail and deletes them on removal or clearing, keeping the end pointers, the
 * neighbours' links and the count in step.
 */
#include "pathfinding/pathlist.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "pathfinding/pathnode.h"
#include "pathfinding/pooled.h"

void* pathlist::operator new(std::size_t size) noexcept {
    return pooled_new(theGlobals.thePathListPool, size, "pathlist");
}

void pathlist::operator delete(void* list) noexcept { pooled_delete(theGlobals.thePathListPool, list); }

pathlist::~pathlist() { clear(); }

bool pathlist::add(pathnode* node) {
    if (node == nullptr) {
        write_log("pathlist::add() NULL pointer passed in.\n");
        return false;
    }
    // Both links are overwritten, so the node must not still be linked in another list.
    node->prev = m_last;
    node->next = nullptr;
    (m_last != nullptr ? m_last->next : m_first) = node;
    m_last = node;
    ++m_count;
    return true;
}

bool pathlist::add(std::int32_t x, std::int32_t y) {
    pathnode* node = new pathnode(x, y);
    if (node == nullptr) {
        write_log("pathlist::add() Failed to add the node to the list.\n");
        return false;
    }
    return add(node);
}

bool pathlist::add_rev(const pathlist& other) {
    if (other.m_last == nullptr) {
        write_log("pathlist::add_rev() Error: No list elements in passed in list.\n");
        return false;
    }
    // Following prev from the tail appends A, B, C as C, B, A; if a copy fails, those already
    // appended stay.
    for (const pathnode* node = other.m_last; node != nullptr; node = node->prev)
        if (!add(node->x, node->y))
            return false;
    return true;
}

// The node must be in this list, which is not checked: a missing neighbour marks an end, so
// removing the sole cell leaves both ends null.
bool pathlist::remove(pathnode* node) {
    if (node == nullptr) {
        write_log("pathlist::remove() NULL pointer passed in.\n");
        return false;
    }
    (node->prev != nullptr ? node->prev->next : m_first) = node->next;
    (node->next != nullptr ? node->next->prev : m_last) = node->prev;
    delete node;
    --m_count;
    return true;
}

void pathlist::clear() {
    while (m_first != nullptr) {
        // Read before the delete gives up the node's memory.
        pathnode* next = m_first->next;
        delete m_first;
        m_first = next;
    }
    m_last = nullptr;
    m_count = 0;
}
